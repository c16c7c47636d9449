// Variants read from text, as edsim's --version and staged answers give them, and written as the call log
// writes them.

#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "automation/DispatchText.h"
#include "automation/OleVariant.h"
#include "simulator/dispatch/CallLog.h"
#include "simulator/dispatch/VariantText.h"

namespace simulator {
namespace {

using automation::OleVariant;
using testing::ErrorOf;

// Reads variants from text of the form "kind:value" and checks the type and the logged text of
// each, then the messages for texts that are refused. A number without a prefix is read as r8. The
// kind is compared apart from the text because r8 and i4 values are both logged without a prefix.
TEST(VariantText, ReadsEveryKind) {
  const struct {
    const char* text;
    VARTYPE kind;
    std::string logged;  // as the call log writes the value
  } cases[] = {
      {"0.85", VT_R8, "0.85"},
      {"r8:-1e-12", VT_R8, "-1e-12"},
      {"r8:nan", VT_R8, "nan"},
      {"r4:0.85", VT_R4, "r4 0.85"},
      {"cy:0.85", VT_CY, "cy 0.85"},
      {"cy:-12.0001", VT_CY, "cy -12.0001"},
      {"cy:-922337203685477.5808", VT_CY, "cy -922337203685477.5808"},
      {"i2:-7", VT_I2, "i2 -7"},
      {"i4:2147483647", VT_I4, "2147483647"},
      {"ui1:255", VT_UI1, "ui1 255"},
      {"date:1.5", VT_DATE, "date 1.5"},
      {"bool:true", VT_BOOL, "true"},
      {"bool:false", VT_BOOL, "false"},
      {"str:0,85 x", VT_BSTR, "\"0,85 x\""},
      {"str:", VT_BSTR, "\"\""},
      {"null", VT_NULL, "null"},
      {"empty", VT_EMPTY, "empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const OleVariant v = ParseVariant(c.text);
    EXPECT_EQ(v.Type(), c.kind);
    EXPECT_EQ(automation::DescribeVariant(v.Value()), c.logged);
  }
  // Each text breaks one rule. 40000 is past the 32767 an i2 can hold. A cy is a 64-bit count of
  // ten-thousandths, so -922337203685477.5808 is its lowest value, while the same number without
  // the sign is one step past the highest, which ends in .5807.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"0,85", "\"0,85\" is not a valid r8 value"},
      {"i2:40000", "\"40000\" is not a valid i2 value"},
      {"cy:0.00001", "a cy value has at most four decimal places"},
      {"cy:--5", "\"--5\" is not a valid cy value"},
      {"cy:922337203685477.5808", "\"922337203685477.5808\" is not a valid cy value"},
      {"bool:yes", "a bool value is true or false"},
      {"word:1", "unknown kind \"word\" (r8, r4, cy, i2, i4, ui1, date, bool, str, null, empty)"},
  };
  // The message is compared whole; for a range or syntax error it quotes the value without its
  // prefix, "40000" and not "i2:40000".
  for (const auto& c : bad) EXPECT_EQ(ErrorOf([&] { ParseVariant(c.text); }), c.message) << c.text;
}

}  // namespace
}  // namespace simulator
