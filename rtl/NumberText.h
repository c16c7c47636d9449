#pragma once
// The numbers' text that level files, the editor's call log and the recordings share: whatever the
// locale, with a full stop.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// The shortest text that reads back as the same double, always marked as a floating-point number
// ("2.0", not "2"); "nan", "inf" and "-inf" for values that are not finite.
std::string FormatDouble(double value);
// The same for a single-precision value, by its own shortest text ("0.85", not 0.8500000238418579).
std::string FormatSingle(float value);

// Reads the whole text as a number of that type (digits with a full stop, whatever the locale).
template <typename T>
bool ReadNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// A currency, counted in ten-thousandths, as an exact decimal without trailing zeros: 8500 is "0.85",
// -10000 is "-1", the lowest value "-922337203685477.5808".
std::string CurrencyText(std::int64_t units);
// The reverse, over the whole range of a currency: an optional minus, digits, and a full stop with up to
// four more digits, at least one digit in all ("0.85", "-12.0001", "3", ".5"). Nothing for any other
// text ("--5", "+5", "1.23456", "1e2") or a value out of range.
std::optional<std::int64_t> ReadCurrency(std::string_view text);

// "0x" and eight hexadecimal digits in small letters, as an HRESULT or other 32 bits are written:
// "0x80020009".
std::string HexText(std::uint32_t bits);

// A number written with a full stop ("1.56") as the user writes it: the full stop replaced by their
// decimal separator ("1,56" where it is a comma). Only what a person reads goes through it, never a file.
std::string InDecimalStyle(std::string number, std::string_view separator);

// "1 vertex", "8 vertices": the count and the noun that goes with it.
std::string Counted(size_t count, const char* one, const char* many);

}  // namespace rtl
