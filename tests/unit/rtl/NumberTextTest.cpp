// The numbers' text that level files, the call log and the recordings share: currency both ways over its
// whole range, and the hexadecimal of a code.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "rtl/NumberText.h"

namespace rtl {
namespace {

// Checks currency text against tables of 64-bit counts of ten-thousandths, so 8500 stands for
// 0.85, first in both directions and then for reading alone, and ends with the fixed-width
// hexadecimal form.
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

// Written text drops trailing zeros and a bare point: 10000 gives 1, and -120001 gives -12.0001.
// The lowest value's magnitude is one more than the highest, so it has no positive 64-bit
// counterpart.
TEST(CurrencyText, WritesAndReadsBackEveryKindOfValue) {
  const struct {
    std::int64_t units;
    const char* text;
  } cases[] = {
      {0, "0"},
      {8500, "0.85"},
      {-8500, "-0.85"},
      {10000, "1"},
      {-120001, "-12.0001"},
      {1, "0.0001"},
      {kHighest, "922337203685477.5807"},
      {kLowest, "-922337203685477.5808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CurrencyText(c.units), c.text);
    EXPECT_EQ(ReadCurrency(c.text), c.units) << c.text;
  }
}

// A fifth decimal is refused rather than rounded, and the two limit cases lie one unit beyond
// either end of the range.
TEST(CurrencyText, ReadsShortFormsAndRefusesAnythingElse) {
  const struct {
    const char* text;
    std::optional<std::int64_t> units;
  } cases[] = {
      {"3", 30000},
      {"3.", 30000},
      {".5", 5000},
      {"-0", 0},
      {"0.8500", 8500},
      {"--5", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1.23456", std::nullopt},
      {"1e2", std::nullopt},
      {" 1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"0,85", std::nullopt},
      {"922337203685477.5808", std::nullopt},
      {"-922337203685477.5809", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadCurrency(c.text), c.units) << '"' << c.text << '"';
}

TEST(HexText, WritesEightSmallDigits) {
  EXPECT_EQ(HexText(0x80020009u), "0x80020009");
  // Short codes are padded with zeros to eight digits.
  EXPECT_EQ(HexText(0x20u), "0x00000020");
}

}  // namespace
}  // namespace rtl
