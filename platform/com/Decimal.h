#pragma once
// Numbers in text, as the stand-ins' variant conversions read them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com.h"

namespace standin {

// sign × digits × 10^exponent, digits without leading zeros (empty for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

// Blanks; digits in which the thousands separator may appear anywhere after the first digit, an optional
// decimal separator with more digits, an optional exponent; blanks. A sign may lead or trail the number,
// or parentheses enclose it to make it negative. Not taken, though Windows takes them: the currency
// symbol and the &H and &O forms.
std::optional<Decimal> ParseDecimal(std::u16string_view text, LCID lcid);

// The number in units of 10^-scale, rounded to the nearest with ties to even, when it fits in int64.
std::optional<std::int64_t> ScaledInteger(const Decimal& number, int scale);

}  // namespace standin
