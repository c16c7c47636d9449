#pragma once
// Integer arithmetic on values that come from outside (counts and indices an automation server
// reports): a result that does not fit raises "Integer overflow" instead of wrapping.

#include <cstdint>
#include <limits>

#include "rtl/Errors.h"

namespace rtl {

// Summed in 64 bits, where two 32-bit values cannot overflow; portable to every compiler we build with.
inline int32_t CheckedAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + int64_t{b};
  using Limits = std::numeric_limits<int32_t>;
  if (sum < Limits::min() || sum > Limits::max()) throw IntOverflow();
  return static_cast<int32_t>(sum);
}

}  // namespace rtl
