/*
 * Writes numbers as text and reads currency back, through conversions that ignore the locale.
 * Doubles and singles share one template, so each gets the shortest digits of its own type.
 * Currency stays in integers both ways, so no rounding enters.
 */
#include "rtl/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rtl {

namespace {

template <typename Real>
std::string Format(Real value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  // The shortest text of 2.0 is "2", which gets ".0"; "1e+20" is marked by its exponent already.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

constexpr std::uint64_t kCurrencyScale = 10000;
constexpr std::size_t kCurrencyPlaces = 4;

bool AllDigits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace

std::string FormatDouble(double value) { return Format(value); }
std::string FormatSingle(float value) { return Format(value); }

std::string CurrencyText(std::int64_t units) {
  const bool negative = units < 0;
  // Negated as unsigned, because the lowest int64 has no positive counterpart.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string text = std::to_string(magnitude / kCurrencyScale);
  // Adding the scale keeps the leading zeros: 500 units give "10500", then "0500", trimmed to
  // "05".
  std::string fraction = std::to_string(kCurrencyScale + magnitude % kCurrencyScale).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return (negative ? "-" : "") + text;
}

std::optional<std::int64_t> ReadCurrency(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // AllDigits accepts an empty part, so ".5" and "3." pass; the sum of sizes turns away "", "-"
  // and ".".
  if (whole.size() + fraction.size() == 0 || fraction.size() > kCurrencyPlaces || !AllDigits(whole) ||
      !AllDigits(fraction))
    return std::nullopt;
  std::string digits = std::string(whole) + std::string(fraction);
  // Padded to four places, the digits count units: ".5" becomes "5000", "3" becomes "30000".
  digits.append(kCurrencyPlaces - fraction.size(), '0');
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // The negative side reaches one unit further, so "-922337203685477.5808" is read and the same
  // text without its minus is not.
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  if (error != std::errc() || end != digits.data() + digits.size() || magnitude > limit) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::string HexText(std::uint32_t bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(bits));
  return text;
}

std::string InDecimalStyle(std::string number, std::string_view separator) {
  if (const size_t point = number.find('.'); point != std::string::npos) number.replace(point, 1, separator);
  return number;
}

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace rtl
