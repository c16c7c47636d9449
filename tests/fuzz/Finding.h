#pragma once
// How a fuzz target reports what it found: it says what went wrong and stops, so that libFuzzer keeps the
// input that did it.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
