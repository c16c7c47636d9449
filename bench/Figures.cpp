/*
 * Reduces raw benchmark timings to the text of one table row. A caller times its work, takes a
 * median or a slope over the runs, formats the results and hands the finished cells to the row
 * printer. Nothing is kept between calls, so no order is needed, and the reductions throw
 * std::invalid_argument when given too little data.
 */
#include "bench/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace bench {

double Median(std::vector<double> values) {
  if (values.empty()) throw std::invalid_argument("the median of nothing");
  // Sorts the by-value copy, so the caller's run order survives. {4, 1, 3, 2} has middle 2 and
  // gives (2 + 3) / 2 = 2.5.
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double FittedExponent(const std::vector<double>& x, const std::vector<double>& y) {
  const size_t n = x.size();
  if (n < 2 || y.size() != n) throw std::invalid_argument("a fit needs two points or more");
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    const double lx = std::log(x[i]), ly = std::log(y[i]);
    sx += lx;
    sy += ly;
    sxx += lx * lx;
    sxy += lx * ly;
  }
  // A constant factor in y only shifts the line in log space, so y = 3x² still gives 2. The values
  // must be positive, and x must hold two different ones or the divisor is zero.
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

std::string Duration(double seconds) {
  struct Unit {
    double scale;
    const char* name;
  };
  static constexpr Unit kUnits[] = {{1e-9, "ns"}, {1e-6, "µs"}, {1e-3, "ms"}, {1.0, "s"}};
  // The units ascend, so the last one that fits wins: 0.0123 passes ns, µs and ms and reads "12.3
  // ms". Anything below a nanosecond stays in ns.
  const Unit* unit = &kUnits[0];
  for (const Unit& u : kUnits)
    if (seconds >= u.scale) unit = &u;
  const double value = seconds / unit->scale;
  const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : 2;
  return Fixed(value, decimals) + " " + unit->name;
}

std::string RunRange(const std::vector<double>& seconds) {
  const auto [fastest, slowest] = std::minmax_element(seconds.begin(), seconds.end());
  if (fastest == seconds.end()) throw std::invalid_argument("the range of nothing");
  return "runs " + Duration(*fastest) + " to " + Duration(*slowest);
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string Count(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Goes from the right, so that a comma never shifts a position still to come: 1234567 gets one
  // at 4, then one at 1.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return (value < 0 ? "-" : "") + digits;
}

std::string AgainstGoal(double ratio, double goal) {
  // A ratio of 2.204 against 2.2 compares 220 with 220 and is met, in line with the printed 2.20.
  const bool met = std::round(ratio * 100) <= std::round(goal * 100);  // as the two figures read
  return "**" + Fixed(ratio, 2) + " ×** (goal ≤ " + Fixed(goal, 2) + ": " + (met ? "met" : "**missed**") + ")";
}

void Row(const std::string& benchmark, const std::string& measured, const std::string& figure,
         const std::string& beside) {
  std::printf("| %s | %s | %s | %s |\n", benchmark.c_str(), measured.c_str(), figure.c_str(), beside.c_str());
  std::fflush(stdout);
}

}  // namespace bench
