/*
 * Turns number text into a sign, digits and a power of ten, then scales that to an integer without
 * passing through floating point. ParseDecimal takes its separators from NumberSeparators, reads
 * the text in one forward pass and refuses it if anything is left over. ScaledInteger works on the
 * resulting digits and does the only rounding.
 */
#include "platform/com/Decimal.h"

#include <algorithm>
#include <limits>

#include "platform/com/StandInInternal.h"

namespace standin {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool StartsWith(std::u16string_view text, std::size_t at, const std::u16string& part) {
  // An empty separator never matches; otherwise the grouping loop in ParseDecimal would advance by
  // nothing and never end.
  return !part.empty() && text.substr(at, part.size()) == part;
}

}  // namespace

std::optional<Decimal> ParseDecimal(std::u16string_view text, LCID lcid) {
  std::u16string decimalSeparator, thousandSeparator;
  if (!NumberSeparators(lcid, decimalSeparator, thousandSeparator)) return std::nullopt;

  Decimal number;
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  auto isSign = [&] { return i < text.size() && (text[i] == u'+' || text[i] == u'-'); };
  const bool parenthesised = i < text.size() && text[i] == u'(';
  const bool leadingSign = !parenthesised && isSign();
  if (parenthesised || leadingSign) number.negative = text[i++] != u'+';

  bool anyDigit = false;
  auto takeDigit = [&](char16_t c, bool fraction) {
    anyDigit = true;
    // Counted before the zero test below, so zeros after the point keep their weight: 0.05 gives
    // digits 5 and exponent -2.
    if (fraction) --number.exponent;
    if (c == u'0' && number.digits.empty()) return;
    number.digits.push_back(static_cast<char>(c));
  };
  while (i < text.size()) {
    if (text[i] >= u'0' && text[i] <= u'9') {
      takeDigit(text[i++], false);
    } else if (anyDigit && StartsWith(text, i, thousandSeparator)) {
      i += thousandSeparator.size();
    } else {
      break;
    }
  }
  if (StartsWith(text, i, decimalSeparator)) {
    i += decimalSeparator.size();
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') takeDigit(text[i++], true);
  }
  if (!anyDigit) return std::nullopt;

  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negativeExponent = text[i++] == u'-';
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return std::nullopt;
    long exponent = 0;
    constexpr long kCap = 1'000'000;  // far beyond any double or currency; keeps the sum in range
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
      exponent = std::min(kCap, exponent * 10 + (text[i] - u'0'));
    number.exponent += negativeExponent ? -exponent : exponent;
  }
  if (parenthesised) {
    if (i >= text.size() || text[i] != u')') return std::nullopt;
    ++i;
  } else if (!leadingSign && isSign()) {
    number.negative = text[i++] == u'-';
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return std::nullopt;

  // Trailing zeros move into the exponent, so 1500 becomes 15 with exponent 2.
  while (!number.digits.empty() && number.digits.back() == '0') {
    number.digits.pop_back();
    ++number.exponent;
  }
  return number;
}

std::optional<std::int64_t> ScaledInteger(const Decimal& number, int scale) {
  if (number.digits.empty()) return 0;
  const long shift = number.exponent + scale;
  const long length = static_cast<long>(number.digits.size());
  const long kept = length + shift;  // digits left of the point after scaling
  // The largest int64 has 19 digits, so a longer number can't fit; the bound also keeps the
  // 128-bit magnitude from overflowing. For 1.25 at scale 4, shift is 2 and kept is 5, and 125
  // gains two zeros to make 12500.
  if (kept > 19) return std::nullopt;
  unsigned __int128 magnitude = 0;
  for (long k = 0; k < std::min(kept, length); ++k) magnitude = magnitude * 10 + (number.digits[k] - '0');
  for (long k = length; k < kept; ++k) magnitude *= 10;
  if (kept < length) {
    // Round on the dropped digits.
    const long first = std::max(kept, 0L);
    const int head = kept >= 0 ? number.digits[first] - '0' : 0;
    const bool restNonZero = number.digits.find_first_not_of('0', first + 1) != std::string::npos;
    // At scale 4, 0.00015 keeps 1 and drops a lone 5, and the odd 1 rounds up to 2; 0.00005 keeps
    // 0, which is even and stays. A negative kept means less than a tenth of a unit, hence zero.
    const bool roundUp = kept < 0 ? false : head > 5 || (head == 5 && (restNonZero || (magnitude & 1)));
    if (roundUp) ++magnitude;
  }
  // The negative side reaches one further, to -2^63; negating in 128 bits lets that value through
  // without overflow.
  const unsigned __int128 limit =
      static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + (number.negative ? 1 : 0);
  if (magnitude > limit) return std::nullopt;
  return number.negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude))
                         : static_cast<std::int64_t>(magnitude);
}

}  // namespace standin
