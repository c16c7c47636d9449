/*
 * Pins down the arithmetic and the wording of the benchmark figures: the fitted growth exponent,
 * the median, and the texts for counts, durations, run ranges and goals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bench/Figures.h"

namespace {

TEST(Figures, TheFittedExponentIsThePowerOfAnExactPowerLaw) {
  const std::vector<double> n{10, 100, 1000, 10000};
  for (const double power : {1.0, 2.0, 0.5}) {
    std::vector<double> t;
    t.reserve(n.size());
    // The factor 3e-6 scales all times alike, so it must not show in the exponent.
    for (const double x : n) t.push_back(3e-6 * std::pow(x, power));
    EXPECT_NEAR(bench::FittedExponent(n, t), power, 1e-12);
  }
  // Noise around a line: the fit goes through it, not through the end points.
  EXPECT_NEAR(bench::FittedExponent({1, 10, 100}, {1.0, 12.0, 100.0}), 1.0, 0.05);
  // One point fixes no slope, so the fit refuses it instead of returning a number.
  EXPECT_THROW((void)bench::FittedExponent({1}, {1}), std::invalid_argument);
}

TEST(Figures, MedianOfOddAndEvenCounts) {
  EXPECT_EQ(bench::Median({5, 1, 3}), 3);
  // Sorted, the values are 1, 2, 3, 4; the middle two average to 2.5.
  EXPECT_EQ(bench::Median({4, 1, 3, 2}), 2.5);
  EXPECT_THROW((void)bench::Median({}), std::invalid_argument);
}

TEST(Figures, TextOfFigures) {
  EXPECT_EQ(bench::Count(206004), "206,004");
  EXPECT_EQ(bench::Count(999), "999");
  EXPECT_EQ(bench::Count(-1000000), "-1,000,000");
  EXPECT_EQ(bench::Duration(1.234e-6), "1.23 µs");
  EXPECT_EQ(bench::Duration(0.0456), "45.6 ms");
  EXPECT_EQ(bench::Duration(196.4), "196 s");
  EXPECT_EQ(bench::Duration(5e-10), "0.50 ns");
  EXPECT_EQ(bench::RunRange({1.5, 1.2, 1.35}), "runs 1.20 s to 1.50 s");
  EXPECT_EQ(bench::AgainstGoal(1.04, 1.15), "**1.04 ×** (goal ≤ 1.15: met)");
  // The raw ratio lies just above the goal, but both read 1.15 at two decimals, and that reading
  // decides.
  EXPECT_EQ(bench::AgainstGoal(1.1500004, 1.15), "**1.15 ×** (goal ≤ 1.15: met)") << "judged as it reads";
  EXPECT_EQ(bench::AgainstGoal(1.3149, 1.3), "**1.31 ×** (goal ≤ 1.30: **missed**)");
}

}  // namespace
