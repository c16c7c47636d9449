#pragma once
// A steady clock for the programs we ship. On Windows it reads the performance counter itself:
// std::chrono::steady_clock would pull in the threads library's clock functions, whose clock_settime
// comes along with them and makes the program import SetSystemTime, a function it never calls and that
// scanners flag. Elsewhere it is std::chrono::steady_clock.

#include <chrono>

namespace rtl {

#ifdef _WIN32
struct SteadyClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<SteadyClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept;
};
#else
using SteadyClock = std::chrono::steady_clock;
#endif

}  // namespace rtl
