#include "rtl/TextToFloat.h"

#include <cstdint>
#include <string>

#include "rtl/NearestDouble.h"

namespace rtl {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Large enough that any exponent beyond it over- or underflows whatever the digits are, small enough
// that the arithmetic on it cannot overflow.
constexpr int64_t kExponentLimit = 100'000'000;

}  // namespace

std::optional<double> TextToFloat(std::string_view text, std::string_view decimalSeparator) {
  size_t i = 0;
  const auto at = [&](char c) { return i < text.size() && text[i] == c; };
  const auto atDigit = [&] { return i < text.size() && IsDigit(text[i]); };

  while (at(' ')) ++i;

  bool negative = false;
  if (at('+') || at('-')) negative = text[i++] == '-';

  std::string digits;  // integer and fraction digits, the separator dropped
  int64_t fractionDigits = 0;
  bool numberSeen = false;
  for (; atDigit(); ++i, numberSeen = true) digits += text[i];
  if (text.substr(i).starts_with(decimalSeparator)) {
    i += decimalSeparator.size();
    numberSeen = true;
    for (; atDigit(); ++i, ++fractionDigits) digits += text[i];
  }
  if (!numberSeen) return std::nullopt;

  int64_t exponent = 0;
  if (at('E') || at('e')) {
    ++i;
    bool negativeExponent = false;
    if (at('+') || at('-')) negativeExponent = text[i++] == '-';
    for (; atDigit(); ++i) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }

  while (at(' ')) ++i;
  if (i != text.size()) return std::nullopt;

  const size_t firstSignificant = digits.find_first_not_of('0');
  if (firstSignificant == std::string::npos) return negative ? -0.0 : 0.0;
  digits.erase(0, firstSignificant);
  return NearestDouble(negative, digits, exponent - fractionDigits);
}

}  // namespace rtl
