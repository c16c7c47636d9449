/*
 * Renders the parts of a dispatch call as short text. DescribeVariant passes a plain value
 * straight to ValueText; a by-reference one is first read through its pointer into a local
 * VARIANT, so both forms share one wording. FlagsText works apart from these, on Invoke's flag
 * word.
 */
#include "automation/DispatchText.h"

#include "automation/OleText.h"
#include "rtl/NumberText.h"

namespace automation {

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Escaping both characters keeps the closing quote unambiguous: a"b is written as "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The value of a variant of kind `kind` whose data is at `v` (the union of a VARIANT, or what a
// by-reference pointer points at, copied into one).
std::string ValueText(VARTYPE kind, const VARIANT& v) {
  switch (kind) {
    case VT_EMPTY: return "empty";
    case VT_NULL: return "null";
    case VT_I2: return "i2 " + std::to_string(v.iVal);
    case VT_I4: return std::to_string(v.lVal);
    case VT_R4: return "r4 " + rtl::FormatSingle(v.fltVal);
    case VT_R8: return rtl::FormatDouble(v.dblVal);
    case VT_CY: return "cy " + rtl::CurrencyText(v.cyVal.int64);
    case VT_DATE: return "date " + rtl::FormatDouble(v.date);
    case VT_BSTR: return Quoted(automation::Utf8FromBstr(v.bstrVal));
    case VT_DISPATCH: return v.pdispVal ? "dispatch" : "nothing";
    case VT_ERROR: return "error " + rtl::HexText(static_cast<uint32_t>(v.scode));
    case VT_BOOL: return v.boolVal ? "true" : "false";
    case VT_UNKNOWN: return v.punkVal ? "unknown" : "nothing";
    case VT_UI1: return "ui1 " + std::to_string(v.bVal);
    default: return "vt " + rtl::HexText(kind);
  }
}

}  // namespace

std::string FlagsText(WORD flags) {
  std::string text;
  if (flags & DISPATCH_METHOD) text += 'M';
  if (flags & DISPATCH_PROPERTYGET) text += 'G';
  if (flags & DISPATCH_PROPERTYPUT) text += 'P';
  if (flags & DISPATCH_PROPERTYPUTREF) text += 'R';
  const WORD other = flags & ~(DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (other || text.empty()) text += (text.empty() ? "" : "+") + rtl::HexText(other);
  return text;
}

std::string DescribeVariant(const VARIANT& value) {
  if (!(value.vt & VT_BYREF)) return ValueText(value.vt, value);
  const VARTYPE kind = value.vt & VT_TYPEMASK;
  // Checked once here for all the pointer members below, which share the union's storage. A null
  // reference reads the same as a reference to a null object.
  if (!value.byref) return "&nothing";
  // A shallow copy that owns nothing: strings and interface pointers still belong to the caller,
  // so it must not be passed to VariantClear. Its vt stays VT_EMPTY, which does no harm because
  // ValueText goes by the kind passed to it.
  VARIANT target{};
  switch (kind) {
    case VT_I2: target.iVal = *value.piVal; break;
    case VT_I4: target.lVal = *value.plVal; break;
    case VT_R4: target.fltVal = *value.pfltVal; break;
    case VT_R8: target.dblVal = *value.pdblVal; break;
    case VT_CY: target.cyVal = *value.pcyVal; break;
    case VT_DATE: target.date = *value.pdate; break;
    case VT_BSTR: target.bstrVal = *value.pbstrVal; break;
    case VT_DISPATCH: target.pdispVal = *value.ppdispVal; break;
    case VT_ERROR: target.scode = *value.pscode; break;
    case VT_BOOL: target.boolVal = *value.pboolVal; break;
    case VT_UNKNOWN: target.punkVal = *value.ppunkVal; break;
    case VT_UI1: target.bVal = *value.pbVal; break;
    // Recurses because the inner variant may itself be a reference: onto an I4 of 5 this gives
    // "&5", onto a reference to that I4 "&&5".
    case VT_VARIANT: return "&" + DescribeVariant(*value.pvarVal);
    default: return "&vt " + rtl::HexText(kind);
  }
  return "&" + ValueText(kind, target);
}

}  // namespace automation
