#include "rtl/NearestDouble.h"

#include <charconv>
#include <string>

namespace rtl {

std::optional<double> NearestDouble(bool negative, std::string_view digits, std::int64_t exponent) {
  const std::string text = (negative ? "-" : "") + std::string(digits) + "e" + std::to_string(exponent);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // The first digit stands at 10^(exponent + digits - 1): beyond the largest double above 10^0, below
    // the smallest one under it.
    if (exponent + static_cast<std::int64_t>(digits.size()) - 1 > 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace rtl
