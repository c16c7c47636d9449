#pragma once
// Sums of doubles that the tool hands back to the editor as coordinates: two finite values whose sum
// does not fit a double raise "Floating point overflow" instead of giving an infinity.

#include <cmath>

#include "rtl/Errors.h"

namespace rtl {

inline double CheckedSum(double a, double b) {
  const double sum = a + b;
  if (std::isinf(sum) && std::isfinite(a) && std::isfinite(b)) throw FloatOverflow();
  return sum;
}

}  // namespace rtl
