// The number helpers: the extension-length grammar, comparisons that refuse NaN, checked addition.

#include "rtl/CheckedFloat.h"
#include "rtl/CheckedInt.h"
#include "rtl/Errors.h"
#include "rtl/FloatCompare.h"
#include "rtl/TextToFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// One row of the table: `text` and `separator` are what TextToFloat is given, and `expected` is
// the exact double it must return, or empty where it must return nothing.
struct GrammarCase {
  std::string text;
  std::string separator;
  std::optional<double> expected;  // nothing: refused
};

// The quotes keep empty text and leading or trailing blanks visible in a failure's trace.
std::string Describe(const GrammarCase& c) { return "\"" + c.text + "\" with separator \"" + c.separator + "\""; }

// An empty optional, so a refusal stays distinct from an accepted zero: "." must give 0.0, while
// "" must give nothing.
const std::optional<double> kRefused;

// Overflow and underflow differ: "1E400" is refused, but "-1E-400" gives a zero that keeps its
// sign. An exponent mark without digits is dropped, so "2e-" is 2.0, yet anything else left over,
// as in "1e5x", refuses the whole text.
const GrammarCase kCases[] = {
    // Full stop as the separator.
    {"0.2", ".", 0.2},
    {"0", ".", 0.0},
    {"-0", ".", -0.0},
    {"-1", ".", -1.0},
    {".", ".", 0.0},
    {"+.", ".", 0.0},
    {"", ".", kRefused},
    {"   ", ".", kRefused},
    {"a", ".", kRefused},
    {"2,5", ".", kRefused},
    {"1,000", ".", kRefused},
    {"\t1", ".", kRefused},
    {"1\t", ".", kRefused},
    {"- 1", ".", kRefused},
    {"+", ".", kRefused},
    {"-", ".", kRefused},
    {"--1", ".", kRefused},
    {"1.2.3", ".", kRefused},
    {"1 2", ".", kRefused},
    {"E5", ".", kRefused},
    {"1e 5", ".", kRefused},
    {"1e5x", ".", kRefused},
    {"0x10", ".", kRefused},
    {"  1.5  ", ".", 1.5},
    {"+.5", ".", 0.5},
    {"5.", ".", 5.0},
    {"2E1", ".", 20.0},
    {"2e", ".", 2.0},
    {"2e-", ".", 2.0},
    {"2E-1", ".", 0.2},
    {"2.5e+2", ".", 250.0},
    {".e3", ".", 0.0},
    {"1E400", ".", kRefused},
    {"-1E400", ".", kRefused},
    {"1E-400", ".", 0.0},
    {"-1E-400", ".", -0.0},
    {"1.7976931348623157E308", ".", 1.7976931348623157e308},
    {"1.8E308", ".", kRefused},
    {"4.9E-324", ".", 4.9e-324},
    {"0.30000000000000000000000000001", ".", 0.3},
    {"000000000000000000000000000000012.5", ".", 12.5},
    {"1E99999999999999999999999999", ".", kRefused},
    {"1E-99999999999999999999999999", ".", 0.0},
    {"0E99999999999999999999999999", ".", 0.0},
    // Many leading fraction zeros, brought back by the exponent: the digits' position counts.
    {"0." + std::string(399, '0') + "1E400", ".", 1.0},
    // Comma as the separator.
    {"0,2", ",", 0.2},
    {"0.2", ",", kRefused},
    {",", ",", 0.0},
    {"2,5", ",", 2.5},
    {"1,000", ",", 1.0},
    {"-1,5E1", ",", -15.0},
    {"1,2,3", ",", kRefused},
    {"1E400", ",", kRefused},
    {"-1E400", ",", kRefused},
    {"1E-400", ",", 0.0},
    // A separator of more than one byte in UTF-8.
    {"3\xD9\xAB"
     "25",
     "\xD9\xAB", 3.25},
    {"3\xD9"
     "25",
     "\xD9\xAB", kRefused},
};

TEST(TextToFloat, AcceptsExactlyTheGrammarAndGivesTheNearestDouble) {
  for (const GrammarCase& c : kCases) {
    SCOPED_TRACE(Describe(c));
    const std::optional<double> actual = rtl::TextToFloat(c.text, c.separator);
    // Fatal on purpose of what follows: once both sides agree on having a value, `*c.expected`
    // below can be read whenever `actual` holds one. A mismatch ends the whole test, so later rows
    // are not tried.
    ASSERT_EQ(actual.has_value(), c.expected.has_value());
    if (actual) {
      // Bit for bit, so that -0.0 and +0.0 are told apart.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*actual), std::bit_cast<std::uint64_t>(*c.expected))
          << *actual << " instead of " << *c.expected;
    }
  }
}

TEST(FloatCompare, RefusesNotANumberOnEitherSide) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The braced list compiles only while the three comparisons share one type, parameters and
  // result included.
  for (const auto& compare : {rtl::Greater, rtl::Less, rtl::Unequal}) {
    // The built-in operators would not throw here: with a NaN operand, > and < give false and !=
    // gives true.
    EXPECT_THROW(compare(nan, 0.0), rtl::InvalidOperation);
    EXPECT_THROW(compare(1.0, nan), rtl::InvalidOperation);
  }
  // EXPECT_THROW checks only the type, so the message needs a catch of its own. FAIL returns from
  // the test, which skips the checks below it.
  try {
    rtl::Less(nan, nan);
    FAIL() << "no error";
  } catch (const rtl::InvalidOperation& error) {
    EXPECT_EQ(error.Message(), "Invalid floating point operation");
  }
  // Zeros of either sign compare equal here, unlike the bitwise check in the TextToFloat test.
  EXPECT_FALSE(rtl::Unequal(-0.0, 0.0));
  EXPECT_FALSE(rtl::Greater(-0.0, 0.0));
  // No tolerance is applied: even a difference of 1e-300 counts as unequal.
  EXPECT_TRUE(rtl::Unequal(1e-300, 0.0));
}

TEST(CheckedAdd, RaisesIntegerOverflowInsteadOfWrapping) {
  constexpr int32_t max = std::numeric_limits<int32_t>::max(), min = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(rtl::CheckedAdd(max - 1, 1), max);
  // Operands of opposite sign cannot overflow: -2147483648 + 2147483647 is -1.
  EXPECT_EQ(rtl::CheckedAdd(min, max), -1);
  EXPECT_THROW(rtl::CheckedAdd(max, 1), rtl::IntOverflow);
  // Each operand fits, but the sum is 2147483648, one past the largest int32_t.
  EXPECT_THROW(rtl::CheckedAdd(1 << 30, 1 << 30), rtl::IntOverflow);
  EXPECT_THROW(rtl::CheckedAdd(min, -1), rtl::IntOverflow);
  try {
    rtl::CheckedAdd(max, max);
    FAIL() << "no error";
  } catch (const rtl::IntOverflow& error) {
    EXPECT_EQ(error.Message(), "Integer overflow");
  }
}

TEST(CheckedSum, RaisesFloatingPointOverflowOnlyWhenFiniteValuesSumPastTheRange) {
  constexpr double max = std::numeric_limits<double>::max(), inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(rtl::CheckedSum(1e308, 7e307), 1.7e308);
  // Neighbouring doubles at this size lie far more than 1 apart, so the sum is no overflow.
  EXPECT_EQ(rtl::CheckedSum(max, 1.0), max) << "rounds back to the largest double";
  EXPECT_THROW(rtl::CheckedSum(max, max), rtl::FloatOverflow);
  // The range is checked at its negative end too: -2.5e308 lies below the lowest double, about
  // -1.8e308.
  EXPECT_THROW(rtl::CheckedSum(-1.5e308, -1e308), rtl::FloatOverflow);
  // An infinity the editor itself reported passes on as it is.
  EXPECT_EQ(rtl::CheckedSum(inf, 0.5), inf);
  EXPECT_EQ(rtl::CheckedSum(-inf, -0.5), -inf);
  try {
    rtl::CheckedSum(1e308, 1e308);
    FAIL() << "no error";
  } catch (const rtl::FloatOverflow& error) {
    EXPECT_EQ(error.Message(), "Floating point overflow");
  }
}

}  // namespace
