#pragma once
// Integer arithmetic on values that come from outside (counts and indices an automation server
// reports): a result that does not fit raises "Integer overflow" instead of wrapping.

#include <cstdint>

#include "rtl/Errors.h"

namespace rtl {

inline int32_t CheckedAdd(int32_t a, int32_t b) {
  int32_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw IntOverflow();
  return sum;
}

}  // namespace rtl
