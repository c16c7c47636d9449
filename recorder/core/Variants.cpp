/*
 * Converts in two directions between COM variants and recorded Values. ValueOf first flattens a
 * by-reference variant with Dereferenced, then copies out the data and turns an object into its
 * number. Store and StoreThrough both build a fresh variant with Plain, which turns numbers back
 * into objects, and then hand what it owns to the target. A kind whose data is not understood is
 * kept as a kind alone, marked other, and throws ValueError when it has to be given back.
 */
#include "recorder/core/Variants.h"

#include "automation/OleText.h"

namespace recorder {

namespace {

// A plain (not by-reference) variant of `kind` whose data is `source`'s union, or what a by-reference
// variant points at, copied into one: a view that owns nothing.
VARIANT Dereferenced(const VARIANT& variant) {
  // A bitwise copy shares the string or object pointer with the original, so the view must not be
  // passed to VariantClear.
  VARIANT view = variant;
  if (!(variant.vt & VT_BYREF)) return view;
  view.vt = variant.vt & VT_TYPEMASK;
  // A reference that points nowhere reads as VT_EMPTY.
  if (!variant.byref) {
    view.vt = VT_EMPTY;
    return view;
  }
  switch (view.vt) {
    case VT_I2: view.iVal = *variant.piVal; break;
    case VT_I4: view.lVal = *variant.plVal; break;
    case VT_R4: view.fltVal = *variant.pfltVal; break;
    case VT_R8: view.dblVal = *variant.pdblVal; break;
    case VT_CY: view.cyVal = *variant.pcyVal; break;
    case VT_DATE: view.date = *variant.pdate; break;
    case VT_BSTR: view.bstrVal = *variant.pbstrVal; break;
    case VT_DISPATCH: view.pdispVal = *variant.ppdispVal; break;
    case VT_ERROR: view.scode = *variant.pscode; break;
    case VT_BOOL: view.boolVal = *variant.pboolVal; break;
    case VT_UNKNOWN: view.punkVal = *variant.ppunkVal; break;
    case VT_UI1: view.bVal = *variant.pbVal; break;
    // Puts VT_BYREF back, so ValueOf finds no case for it and marks the value other: a VT_BYREF |
    // VT_VARIANT argument keeps kind 0x400C.
    default: view.vt = variant.vt; break;  // kept as a kind of its own
  }
  return view;
}

// The union of a plain variant holding the value; strings and objects with a reference of their own.
VARIANT Plain(const Value& value, const ObjectFor& objectFor) {
  VARIANT v;
  VariantInit(&v);
  // Thrown before a string or an object is made, so there is nothing to release.
  if (value.other) throw ValueError("a value of kind " + KindName(value.kind) + " cannot be given back");
  v.vt = value.kind;
  switch (value.kind) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_I2: v.iVal = static_cast<SHORT>(value.integer); break;
    case VT_I4: v.lVal = static_cast<LONG>(value.integer); break;
    case VT_UI1: v.bVal = static_cast<BYTE>(value.integer); break;
    case VT_BOOL: v.boolVal = static_cast<VARIANT_BOOL>(value.integer); break;
    case VT_ERROR: v.scode = static_cast<SCODE>(value.integer); break;
    // A currency is carried as its scaled integer, without rounding: 12.5 is 125000.
    case VT_CY: v.cyVal.int64 = value.integer; break;
    case VT_R4: v.fltVal = value.single; break;
    case VT_R8: v.dblVal = value.real; break;
    case VT_DATE: v.date = value.real; break;
    case VT_BSTR: {
      const automation::OleString text = automation::OleFromUtf8(value.text);
      // The length is passed, so a text with null characters inside is not cut at the first one.
      v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      break;
    }
    // Release hands the ComPtr's reference over to the variant, which now owns it.
    case VT_DISPATCH: v.pdispVal = value.object ? objectFor(*value.object).Release() : nullptr; break;
    // The value holds no identity for an IUnknown, so it comes back as a null pointer of the same
    // kind.
    case VT_UNKNOWN: v.punkVal = nullptr; break;
    default: throw ValueError("a value of kind " + KindName(value.kind) + " cannot be given back");
  }
  return v;
}

}  // namespace

Value ValueOf(const VARIANT& variant, const NumberOf& numberOf) {
  const VARIANT v = Dereferenced(variant);
  Value value;
  value.kind = v.vt;
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_UNKNOWN: break;
    case VT_I2: value.integer = v.iVal; break;
    case VT_I4: value.integer = v.lVal; break;
    case VT_UI1: value.integer = v.bVal; break;
    // VARIANT_TRUE is -1, so a true value is held as -1, not 1.
    case VT_BOOL: value.integer = v.boolVal; break;
    case VT_ERROR: value.integer = v.scode; break;
    case VT_CY: value.integer = v.cyVal.int64; break;
    // Kept in its own float field rather than widened into real, so that it goes back unchanged.
    case VT_R4: value.single = v.fltVal; break;
    case VT_R8: value.real = v.dblVal; break;
    case VT_DATE: value.real = v.date; break;
    case VT_BSTR: value.text = automation::Utf8FromBstr(v.bstrVal); break;
    // A null object and one that numberOf does not know both end up without a number, and Plain
    // gives both back as null.
    case VT_DISPATCH: value.object = v.pdispVal ? numberOf(v.pdispVal) : std::nullopt; break;
    default: value.other = true; break;
  }
  return value;
}

// The target's old contents are overwritten, not released, so it must own nothing. If Plain
// throws, the target is unchanged.
void Store(const Value& value, VARIANT& target, const ObjectFor& objectFor) { target = Plain(value, objectFor); }

void StoreThrough(const Value& value, const VARIANT& byRef, const ObjectFor& objectFor) {
  VARIANT v = Plain(value, objectFor);
  // The kinds must be equal, as nothing is converted: a VT_I2 value is refused by a VT_I4
  // variable. The clear releases the string or object that Plain made, which nobody else owns yet.
  if (!byRef.byref || (byRef.vt & VT_TYPEMASK) != v.vt) {
    VariantClear(&v);
    throw ValueError("a by-reference argument of kind " + KindName(byRef.vt & VT_TYPEMASK) +
                     " cannot take a value of kind " + KindName(value.kind));
  }
  switch (v.vt) {
    case VT_I2: *byRef.piVal = v.iVal; break;
    case VT_I4: *byRef.plVal = v.lVal; break;
    case VT_UI1: *byRef.pbVal = v.bVal; break;
    case VT_BOOL: *byRef.pboolVal = v.boolVal; break;
    case VT_ERROR: *byRef.pscode = v.scode; break;
    case VT_CY: *byRef.pcyVal = v.cyVal; break;
    case VT_R4: *byRef.pfltVal = v.fltVal; break;
    case VT_R8: *byRef.pdblVal = v.dblVal; break;
    case VT_DATE: *byRef.pdate = v.date; break;
    case VT_BSTR:
      // SysFreeString accepts null. The new string then belongs to the caller's variable, so v is
      // not cleared afterwards.
      SysFreeString(*byRef.pbstrVal);
      *byRef.pbstrVal = v.bstrVal;
      break;
    case VT_DISPATCH:
      // Plain took the new reference before this release, so an object stored over itself stays
      // alive.
      if (*byRef.ppdispVal) (*byRef.ppdispVal)->Release();
      *byRef.ppdispVal = v.pdispVal;
      break;
    // Reached by matching kinds that have no case here, such as VT_UNKNOWN.
    default:
      VariantClear(&v);
      throw ValueError("a by-reference argument of kind " + KindName(v.vt) + " cannot be written");
  }
}

}  // namespace recorder
