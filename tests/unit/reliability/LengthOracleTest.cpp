// The extension length typed into the window, against the oracle of LengthOracle.h: seeded strings near
// the grammar's edges (blanks, signs, separators, exponents, the ends of the double range, near-ties
// between neighbouring doubles) go through the real CREATE handler under both decimal separators; the two
// must agree on accepting, on the message and on the exact double stored.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/Choices.h"
#include "tests/support/LengthOracle.h"
#include "tests/support/ToolFixture.h"
#include "tests/unit/reliability/Scale.h"

namespace reliability {
namespace {

// Drives one generated string per case seed through two judges under each decimal separator: the
// oracle, which only computes, and the tool, whose window and simulated editor serve a whole
// shard. Strings come from three sources, printed doubles, a fixed list and pieces put together at
// random, and some are then damaged by small edits. Disagreements are collected and reported
// together after the loop. A tally of the oracle's verdicts then shows whether the strings reached
// each outcome that matters.
constexpr uint64_t kBaseSeed = 0x1E9C7A11ull;

// --- Strings near the grammar's edges ------------------------------------------------------------------

class LengthGenerator : private SeededChoices {
public:
  explicit LengthGenerator(uint64_t seed) : SeededChoices(seed) {}

  // Half the strings are composed, a quarter printed and a quarter taken from the fixed list. One
  // in four of the results then gets one to three edits, which can turn a valid text into a nearly
  // valid one.
  std::string Next() {
    std::string text;
    switch (Below(4)) {
      case 0: text = Printed(); break;
      case 1: text = Special(); break;
      default: text = Composed(); break;
    }
    for (size_t edits = Chance(0.25) ? 1 + Below(3) : 0; edits > 0; --edits) Mutate(text);
    return text;
  }

private:
  std::string Digits(size_t count) {
    std::string digits;
    for (; count > 0; --count) digits += static_cast<char>('0' + Below(10));
    return digits;
  }

  // The bytes C2 A0 are the UTF-8 form of the no-break space, a blank that a check for ASCII
  // spaces alone would miss.
  std::string Blanks() { return Pick<const char*>({"", "", " ", "   ", "\t", " \t", "\xC2\xA0", "\n"}); }
  std::string Separator() { return Pick<const char*>({".", ".", ",", ",", "", "..", ".,", ",,"}); }

  // Sign, digits, separator, digits, exponent, each drawn from its edge cases, between blanks.
  std::string Composed() {
    // The long runs cross both ends of the double range. A 1 with 309 zeros is 1e309, above the
    // greatest double of about 1.8e308; after a separator, 323 zeros and a 5 make 5e-324, next to
    // the smallest subnormal. An empty run leaves a bare separator, sign or exponent.
    const auto run = [&]() -> std::string {
      switch (Below(7)) {
        case 0: return "";
        case 1: return Pick<const char*>({"0", "00", "1", "5", "9"});
        case 2: return Digits(1 + Below(20));
        case 3: return "1" + std::string(Below(340), '0');
        case 4: return std::string(1 + Below(340), '0') + Digits(1 + Below(3));
        case 5: return Digits(300 + Below(100));
        default: return Digits(1 + Below(4));
      }
    };
    // The digits may be missing, leaving a bare e or a sign with nothing after it. Twenty nines
    // overflow a 64-bit integer, while the long run of zeros ending in 1 is merely the exponent 1.
    const std::string exponent =
        Chance(0.5) ? ""
                    : std::string(Pick<const char*>({"e", "E"})) + Pick<const char*>({"", "", "+", "-", "+-"}) +
                          Pick<std::string>({"", "0", "1", "5", "308", "309", "323", "324", "325", "400",
                                             "99999999999999999999", "000000000000000000001", "1000000000",
                                             Digits(1 + Below(4))});
    return Blanks() + Pick<const char*>({"", "", "+", "-", "+-", "--", "- ", "+ "}) + run() +
           (Chance(0.6) ? Separator() + run() : "") + exponent + Blanks();
  }

  // A double near an interesting place, or the point half-way to its neighbour (a near-tie), printed
  // in one of the C library's forms with the separator of either locale.
  std::string Printed() {
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Some of these literals have no exact double: 9007199254740993 is 2^53 + 1 and is stored as
    // 9007199254740992.
    double base = Pick<double>({max, tiny, std::numeric_limits<double>::min(), 0.2, 1.0, 0.1, 1e22, 1e23,
                                9007199254740993.0, 2.2250738585072011e-308, 1e-320});
    if (Chance(0.3)) {
      // The upper bound is the bit pattern of the greatest finite double, so a draw is never
      // negative, infinite or NaN. Drawing bits rather than values spreads the cases over all
      // magnitudes instead of crowding them near the top.
      uint64_t bits = std::uniform_int_distribution<uint64_t>(0, 0x7FEFFFFFFFFFFFFFull)(Engine());
      std::memcpy(&base, &bits, sizeof base);
    }
    // Stepping up aims at max, not infinity, so base stays finite here.
    for (size_t steps = Below(3); steps > 0; --steps) base = std::nextafter(base, Chance(0.5) ? 0.0 : max);
    long double value = base;
    // The midpoint needs a long double wider than double; rounded back to double it would fall on
    // one of the neighbours. Above the greatest double the neighbour is infinity, so this can also
    // print as inf.
    if (Chance(0.4)) value = (static_cast<long double>(base) + std::nextafter(base, Chance(0.5) ? 0.0 : HUGE_VAL)) / 2;
    // The greatest double is 2^1024 - 2^971, so adding 2^970, half its spacing, gives the exact
    // point from which rounding to nearest overflows.
    if (base == max && Chance(0.3))
      value = static_cast<long double>(max) + std::ldexp(1.0L, 970);  // the tie at the top
    if (Chance(0.5)) value = -value;
    // The longest text is the fixed form of a value near -1.8e308: a sign, 309 digits, a point and
    // four decimals, 315 characters.
    char text[800];
    switch (Below(4)) {
      case 0: std::snprintf(text, sizeof text, "%.*Lg", static_cast<int>(1 + Below(25)), value); break;
      case 1: std::snprintf(text, sizeof text, "%.*LE", static_cast<int>(Below(60)), value); break;
      case 2: std::snprintf(text, sizeof text, "%.*Le", static_cast<int>(15 + Below(50)), value); break;
      default: std::snprintf(text, sizeof text, "%.*Lf", static_cast<int>(Below(5)), value); break;
    }
    std::string printed = text;
    if (Chance(0.5)) {
      const size_t point = printed.find('.');
      // A form printed without decimals, or as inf, has no point to replace.
      if (point != std::string::npos) printed[point] = ',';
    }
    return printed;
  }

  // The long decimals sit close to rounding limits. Half the smallest subnormal is about
  // 2.47032822920623272e-324, so the entry ending in 327 rounds to zero and the one ending in 328
  // rounds up to the subnormal.
  std::string Special() {
    return Pick<const char*>({"",
                              " ",
                              ".",
                              ",",
                              "+.",
                              "-.",
                              "+,",
                              "e5",
                              ".e5",
                              ",e5",
                              "1e",
                              "2E",
                              "1e+",
                              "1e-",
                              "inf",
                              "nan",
                              "infinity",
                              "0x1p3",
                              "1e400",
                              "-1e400",
                              "1e-400",
                              "-1e-400",
                              "0.2",
                              "0,2",
                              "1,000",
                              "1.000,5",
                              "2,5",
                              "- 1",
                              "\t1",
                              "1\t",
                              " +.5 ",
                              "5.",
                              "-0",
                              "0e0",
                              "4.9406564584124654e-324",
                              "2.4703282292062327e-324",
                              "2.4703282292062328e-324",
                              "1.7976931348623157e308",
                              "1.7976931348623158e308",
                              "1.797693134862315807e308"});
  }

  // Inserts, removes or doubles one byte. A position at the end appends on insertion and otherwise
  // changes nothing, which also covers empty text. Edits work on bytes, so one can split a
  // no-break space and leave invalid UTF-8.
  void Mutate(std::string& text) {
    static const char kAlphabet[] = " \t+-.,eE0123456789x";
    // The range includes the position after the last character.
    const size_t at = Below(text.size() + 1);
    switch (Below(3)) {
      // The size less one keeps the terminating null out of the draw.
      case 0: text.insert(at, 1, kAlphabet[Below(sizeof kAlphabet - 1)]); break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        if (at < text.size()) text.insert(at, 1, text[at]);
        break;
    }
  }
};

// --- The tool, as the user meets it --------------------------------------------------------------------

class LengthGrammar : public tooltest::ToolTest, public ::testing::WithParamInterface<int> {
protected:
  LengthGrammar() : form(ConnectedWindow(editor)) {
    // One sector with nothing in it: a run that starts makes a few calls and builds nothing.
    tooltest::AddSector(editor.GetLevel(), {}, {});
    editor.GetDocument().currentSector = 0;
  }

  // The qualified name is needed because this member hides the namespace's function of the same
  // name.
  Judgement ToolJudges(const std::string& text) { return reliability::ToolJudges(form, editor, text); }

  // Must stay declared before form: members are initialized in this order, and form's initializer
  // uses the editor.
  simulator::Editor editor;
  TForm1& form;
};

TEST_P(LengthGrammar, TheToolAgreesWithTheOracleOnEveryString) {
  const std::optional<uint64_t> rerun = SeedToRerun();
  if (rerun && GetParam() != 0) GTEST_SKIP() << "rerunning one seed, in the first shard";
  const uint64_t strings = BySize<uint64_t>(100'000, 1'000'000);
  // Oracles, separators and the first index of the tally share one locale order, point then comma.
  const LengthOracle oracles[] = {LengthOracle("."), LengthOracle(",")};
  const char16_t* const separators[] = {u".", u","};

  std::vector<std::string> disagreements;
  uint64_t judged[2][4] = {};
  // Shard 2 takes cases 2, 8, 14 and so on, so the six shards cover each case once.
  for (uint64_t i = static_cast<uint64_t>(GetParam()); i < strings; i += kShards) {
    const uint64_t seed = rerun ? *rerun : CaseSeed(kBaseSeed, i);
    const std::string text = LengthGenerator(seed).Next();
    for (int locale = 0; locale < 2; ++locale) {
      // Has to be alive while the tool judges, so it is set anew for each locale.
      const standin::ScopedDecimalSeparator separator(separators[locale]);
      const Judgement expected = oracles[locale].Judge(text);
      const Judgement actual = ToolJudges(text);
      // Counted before the comparison, so agreements count towards the coverage check too.
      ++judged[locale][static_cast<int>(expected.verdict)];
      // A verdict of Other is reported even when both sides give it.
      if (expected == actual && expected.verdict != Verdict::Other) continue;
      // The cap only limits the report's length; a single entry already fails the test.
      if (disagreements.size() < 20) {
        char seedText[24];
        std::snprintf(seedText, sizeof seedText, "0x%llx", static_cast<unsigned long long>(seed));
        disagreements.push_back(std::string("seed ") + seedText + ", separator " + (locale == 0 ? "\".\"" : "\",\"") +
                                ": " + Visible(text) + ": oracle " + Describe(expected) + ", tool " + Describe(actual));
      }
    }
    if (rerun) break;
  }
  std::string report;
  for (const std::string& line : disagreements) report += line + "\n";
  EXPECT_TRUE(disagreements.empty()) << report << "(rerun one alone with VORLANE_RELIABILITY_SEED=<seed>)";
  // One string cannot reach all three verdicts, so a rerun skips the coverage check.
  if (rerun) return;
  // The strings have to reach every verdict in both locales, or agreeing proves little.
  for (int locale = 0; locale < 2; ++locale) {
    for (const Verdict verdict : {Verdict::Invalid, Verdict::NotPositive, Verdict::Runs}) {
      EXPECT_GT(judged[locale][static_cast<int>(verdict)], 0u)
          << "locale " << locale << ", " << Describe({verdict, kUntouched, {}});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Reliability, LengthGrammar, ::testing::Range(0, kShards));

}  // namespace
}  // namespace reliability
