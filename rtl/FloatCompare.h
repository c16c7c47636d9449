#pragma once
// Comparisons of doubles that refuse a value that is not a number, instead of answering false as the
// built-in operators do. Values are compared exactly; +0.0 and -0.0 are equal.

#include <cmath>

#include "rtl/Errors.h"

namespace rtl {

namespace detail {
inline void RequireNumbers(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) throw InvalidOperation();
}
}  // namespace detail

inline bool Greater(double a, double b) {
  detail::RequireNumbers(a, b);
  return a > b;
}

inline bool Less(double a, double b) {
  detail::RequireNumbers(a, b);
  return a < b;
}

inline bool Unequal(double a, double b) {
  detail::RequireNumbers(a, b);
  return a != b;
}

}  // namespace rtl
