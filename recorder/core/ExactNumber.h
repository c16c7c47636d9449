#pragma once
// Text for doubles and singles that reads back to the same bits. A finite value is its shortest text that
// reads back the same, always with a point or an exponent ("2.0", "-0.0", "5e-324"); infinities are "inf"
// and "-inf"; a NaN is "nan" when it is the quiet NaN that the C++ library makes
// (std::numeric_limits::quiet_NaN), and otherwise "nan:0x" and every bit of it in hex, sign and payload
// included ("nan:0xfff8000000000000" for the NaN an x86 processor makes of 0/0).

#include <string>
#include <string_view>

namespace recorder {

std::string ExactText(double value);
std::string ExactText(float value);

// Reads such a text (and any number text std::from_chars reads); false when it is none.
bool ReadExact(std::string_view text, double& value);
bool ReadExact(std::string_view text, float& value);

}  // namespace recorder
