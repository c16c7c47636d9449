#pragma once
// Number formats shared by level files and the call log.

#include <string>

namespace simulator {

// The shortest text that reads back as the same double, always marked as a floating-point number
// ("2.0", not "2"); "nan", "inf" and "-inf" for values that are not finite.
std::string FormatDouble(double value);

}  // namespace simulator
