#pragma once
// Timing and the table the benchmark programs print: one Markdown row per figure, so that scripts/bench
// can put the rows of every program under one heading.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// How long `work` takes, on the steady clock.
double Seconds(const std::function<void()>& work);

double Median(std::vector<double> values);

// The slope of the least-squares line through (log x, log y): how y grows as a power of x.
double FittedExponent(const std::vector<double>& x, const std::vector<double>& y);

// "12.3 µs", "4.56 ms", "1.23 s": three significant figures in a unit that suits.
std::string Duration(double seconds);
// The fastest and the slowest of several timings: "runs 1.20 s to 1.35 s".
std::string RunRange(const std::vector<double>& seconds);
// A fixed number of decimals: Fixed(1.2345, 2) == "1.23".
std::string Fixed(double value, int decimals);
// Thousands grouped: Count(206004) == "206,004".
std::string Count(long long value);
// A ratio in bold beside its goal and whether it meets it: "**1.04 ×** (goal ≤ 1.15: met)".
std::string AgainstGoal(double ratio, double goal);

// Prints one row of the shared table: which benchmark, the case, the figure, what it stands beside.
void Row(const std::string& benchmark, const std::string& measured, const std::string& figure,
         const std::string& beside);

}  // namespace bench
