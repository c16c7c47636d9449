#pragma once
// Recorded values and calls for the recorder's tests, each in a line.

#include <optional>
#include <string>

#include "recorder/core/Recording.h"

namespace recorder {

inline Value Integer(VARTYPE kind, int64_t n) {
  Value v;
  v.kind = kind;
  v.integer = n;
  return v;
}
inline Value Real(VARTYPE kind, double x) {
  Value v;
  v.kind = kind;
  v.real = x;
  return v;
}
inline Value I4(int32_t n) { return Integer(VT_I4, n); }
inline Value R8(double x) { return Real(VT_R8, x); }

// An Invoke after the lookup of its name, S_OK, without arguments.
inline Call Invoked(uint32_t object, std::string member, DISPID dispid, WORD flags = DISPATCH_METHOD) {
  Call call;
  call.object = object;
  call.member = std::move(member);
  call.dispid = dispid;
  call.invoked = true;
  call.flags = flags;
  return call;
}

}  // namespace recorder
