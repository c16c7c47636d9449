/*
 * Counts and prints failed checks, flushing every line so that it is out even if the run later
 * hangs.
 */
#include "Check.h"

#include <cstdio>

namespace e2e {

bool Checks::That(bool ok, const std::string& what) {
  if (!ok) {
    ++failures_;
    std::printf("FAIL: %s\n", what.c_str());
    std::fflush(stdout);
  }
  return ok;
}

void Checks::Note(const std::string& text) {
  std::printf("  %s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace e2e
