#pragma once
// Number formats shared by level files and the call log.

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace simulator {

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

// A number written with a full stop ("1.56") as the user writes it: the full stop replaced by their
// decimal separator ("1,56" where it is a comma). Only what a person reads goes through it, never a file.
std::string InDecimalStyle(std::string number, std::string_view separator);

// "1 vertex", "8 vertices": the count and the noun that goes with it.
std::string Counted(size_t count, const char* one, const char* many);

}  // namespace simulator
