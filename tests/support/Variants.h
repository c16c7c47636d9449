/*
 * Builds owned variants from plain values by giving MakeVariant the kind and a small function that
 * writes the matching union field. The kind and the field must agree, since readers pick the field
 * by the kind.
 */
#pragma once
// Owned variants of each kind, for tables of cases: the plain kinds edsim answers with, and the rest.

#include "automation/OleText.h"
#include "automation/OleVariant.h"
#include "simulator/dispatch/VariantText.h"

namespace testing_support {

using simulator::I4Variant;
using simulator::MakeVariant;
using simulator::R8Variant;

// clang-format off
inline automation::OleVariant I2Variant(SHORT x) { return MakeVariant(VT_I2, [&](VARIANT& v) { v.iVal = x; }); }
inline automation::OleVariant UI1Variant(BYTE x) { return MakeVariant(VT_UI1, [&](VARIANT& v) { v.bVal = x; }); }
inline automation::OleVariant R4Variant(float x) { return MakeVariant(VT_R4, [&](VARIANT& v) { v.fltVal = x; }); }
inline automation::OleVariant DateVariant(double x) { return MakeVariant(VT_DATE, [&](VARIANT& v) { v.date = x; }); }
// The value is the raw scaled integer, in ten-thousandths: 15000 stands for 1.5.
inline automation::OleVariant CyVariant(LONGLONG x) { return MakeVariant(VT_CY, [&](VARIANT& v) { v.cyVal.int64 = x; }); }
// VARIANT_TRUE is -1, not 1, so the bool is mapped rather than assigned.
inline automation::OleVariant BoolVariant(bool x) {
  return MakeVariant(VT_BOOL, [&](VARIANT& v) { v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; });
}
inline automation::OleVariant NullVariant() { return MakeVariant(VT_NULL, [](VARIANT&) {}); }
inline automation::OleVariant ErrorVariant(SCODE x) { return MakeVariant(VT_ERROR, [&](VARIANT& v) { v.scode = x; }); }
// clang-format on

inline BSTR NewBstr(const char* utf8) {
  const auto text = automation::OleFromUtf8(utf8);
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

inline automation::OleVariant TextVariant(const char* utf8) {
  return MakeVariant(VT_BSTR, [&](VARIANT& v) { v.bstrVal = NewBstr(utf8); });
}

}  // namespace testing_support
