/*
 * Turns numbers into text that shows whether they are floating-point, and puts numbers into
 * readable phrases.
 */
#include "simulator/model/NumberText.h"

#include <charconv>
#include <cmath>

namespace simulator {

namespace {

// A template so that a float gets its own shortest digits, not those of the double it widens to.
template <typename Real>
std::string Format(Real value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  // 2 becomes 2.0, while 1e+30 already shows its kind and stays.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string FormatDouble(double value) { return Format(value); }
std::string FormatSingle(float value) { return Format(value); }

std::string InDecimalStyle(std::string number, std::string_view separator) {
  if (const size_t point = number.find('.'); point != std::string::npos) number.replace(point, 1, separator);
  return number;
}

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace simulator
