#pragma once
// Number formats shared by level files and the call log.

#include <cstddef>
#include <string>

namespace simulator {

// The shortest text that reads back as the same double, always marked as a floating-point number
// ("2.0", not "2"); "nan", "inf" and "-inf" for values that are not finite.
std::string FormatDouble(double value);
// The same for a single-precision value, by its own shortest text ("0.85", not 0.8500000238418579).
std::string FormatSingle(float value);

// "1 vertex", "8 vertices": the count and the noun that goes with it.
std::string Counted(size_t count, const char* one, const char* many);

}  // namespace simulator
