#pragma once
// The last step of reading a decimal number, which every reader of numbers in text shares.

#include <cstdint>
#include <optional>
#include <string_view>

namespace rtl {

// The double nearest to ±digits × 10^exponent, `digits` being decimal digits that start with a non-zero
// one. Nothing when the number is too large in magnitude for a double; zero, keeping its sign, when it
// is too small for one.
std::optional<double> NearestDouble(bool negative, std::string_view digits, std::int64_t exponent);

}  // namespace rtl
