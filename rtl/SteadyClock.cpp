#include "rtl/SteadyClock.h"

#include <windows.h>

namespace rtl {

SteadyClock::time_point SteadyClock::now() noexcept {
  // Both calls always succeed from Windows XP on; the frequency is fixed at boot.
  static const long long frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  // Whole seconds and the rest apart, so that ticks times 10^9 cannot overflow.
  const long long seconds = ticks.QuadPart / frequency;
  const long long rest = ticks.QuadPart % frequency;
  return time_point(duration(seconds * 1'000'000'000 + rest * 1'000'000'000 / frequency));
}

}  // namespace rtl
