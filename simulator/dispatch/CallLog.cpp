#include "simulator/dispatch/CallLog.h"

#include <cstdio>
#include <cstdlib>

#include "automation/OleText.h"
#include "simulator/model/NumberText.h"

namespace simulator {

namespace {

std::string Hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08x", static_cast<unsigned>(value));
  return buffer;
}

// Ten-thousandths as an exact decimal: 8500 → "0.85".
std::string Currency(int64_t units) {
  const bool negative = units < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  std::string text = std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(10000 + magnitude % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return (negative ? "-" : "") + text;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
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
    case VT_R4: return "r4 " + FormatSingle(v.fltVal);
    case VT_R8: return FormatDouble(v.dblVal);
    case VT_CY: return "cy " + Currency(v.cyVal.int64);
    case VT_DATE: return "date " + FormatDouble(v.date);
    case VT_BSTR: return Quoted(automation::Utf8FromBstr(v.bstrVal));
    case VT_DISPATCH: return v.pdispVal ? "dispatch" : "nothing";
    case VT_ERROR: return "error " + Hex(static_cast<uint32_t>(v.scode));
    case VT_BOOL: return v.boolVal ? "true" : "false";
    case VT_UNKNOWN: return v.punkVal ? "unknown" : "nothing";
    case VT_UI1: return "ui1 " + std::to_string(v.bVal);
    default: return "vt " + Hex(kind);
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
  if (other || text.empty()) text += (text.empty() ? "" : "+") + Hex(other);
  return text;
}

std::string DescribeVariant(const VARIANT& value) {
  if (!(value.vt & VT_BYREF)) return ValueText(value.vt, value);
  const VARTYPE kind = value.vt & VT_TYPEMASK;
  if (!value.byref) return "&nothing";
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
    case VT_VARIANT: return "&" + DescribeVariant(*value.pvarVal);
    default: return "&vt " + Hex(kind);
  }
  return "&" + ValueText(kind, target);
}

std::string ObjectId::Text() const {
  switch (kind) {
    case ObjectKind::Application: return "app";
    case ObjectKind::Level: return "level";
    case ObjectKind::Sector: return "sector[" + std::to_string(sector) + "]";
    case ObjectKind::Surface: return "surface[" + std::to_string(sector) + ":" + std::to_string(surface) + "]";
  }
  return "?";
}

std::string LoggedArg::Text() const { return (byRef ? "&" : "") + value; }

std::string LoggedCall::Text() const {
  if (step == Step::Lookup)
    return "lookup " + object.Text() + "." + member +
           (outcome == S_OK                 ? ""
            : outcome == DISP_E_UNKNOWNNAME ? " -> unknown"
                                            : " -> error " + Hex(static_cast<uint32_t>(outcome)));
  std::string text = FlagsText(flags) + " " + object.Text() + "." + member;
  // A property write's value is its last argument; the others, if any, are indices.
  const size_t listed = propertyPut && !args.empty() ? args.size() - 1 : args.size();
  if (listed > 0) {
    text += "(";
    for (size_t i = 0; i < listed; ++i) text += (i ? ", " : "") + args[i].Text();
    text += ")";
  }
  if (listed < args.size()) text += " = " + args.back().Text();
  if (outcome != S_OK) return text + " -> error " + Hex(static_cast<uint32_t>(outcome));
  if (resultWanted) text += " -> " + result;
  return text;
}

std::vector<std::string> CallLog::Invokes() const {
  std::vector<std::string> lines;
  for (const LoggedCall& call : calls_)
    if (call.step == LoggedCall::Step::Invoke) lines.push_back(call.Text());
  return lines;
}

std::string CallLog::Text() const {
  std::string text;
  for (const LoggedCall& call : calls_) text += call.Text() + "\n";
  return text;
}

}  // namespace simulator
