#pragma once
// A call's parts as text, the same in the simulated editor's call log and in jedrec's recordings: a
// variant's value and Invoke's flags.
//
// An I4 is written as a whole number and an R8 always with a point or an exponent (2.0, 1e-12, nan);
// other kinds carry their name: i2 3, r4 0.5, cy 0.85, date 1.5, "text", true, empty, null, dispatch
// (nothing for a null object), error 0x80020009, and vt 0x… for a kind without a name.

#include <string>

#include "platform/com.h"

namespace automation {

// The value's text (by-reference kinds dereferenced, with a leading "&").
std::string DescribeVariant(const VARIANT& value);
// Invoke's flags: M method, G property get, P property put, R property put by reference ("MG"), and other
// bits after a "+" ("M+0x00000020"), or in hex alone when none of the four is set ("0x00000000").
std::string FlagsText(WORD flags);

}  // namespace automation
