// The owning variant's life cycle and the integer conversion of results.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "automation/OleText.h"
#include "automation/OleVariant.h"
#include "rtl/Errors.h"
#include "tests/support/ScriptedDispatch.h"
#include "tests/support/Variants.h"

namespace {

using automation::OleVariant;
using automation::ToInt32;
using namespace testing_support;

TEST(OleVariantTest, StartsEmptyAndOwnsWhatItHolds) {
  ScriptedDispatch object;
  {
    OleVariant empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Dispatch(), nullptr);

    OleVariant held(&object);
    EXPECT_EQ(held.Type(), VT_DISPATCH);
    // The object starts with one reference of its own, so the count is one more than the number of
    // owning variants: 2 for held alone.
    EXPECT_EQ(object.References(), 2u);

    OleVariant copy = held;
    EXPECT_EQ(object.References(), 3u);
    OleVariant moved = std::move(copy);
    EXPECT_EQ(object.References(), 3u);
    EXPECT_TRUE(copy.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from variant is empty

    moved = I4Variant(3);  // replacing the object releases it
    EXPECT_EQ(object.References(), 2u);
    held.Receive();  // handing out the variant for a result clears it first
    EXPECT_TRUE(held.IsEmpty());
    EXPECT_EQ(object.References(), 1u);

    // AddRefTo takes the new reference and the variant adopts it without a second AddRef, hence 2
    // and not 3.
    OleVariant adopted(automation::AddRefTo<IDispatch>(&object));
    EXPECT_EQ(object.References(), 2u);
    const OleVariant& same = adopted;
    adopted = same;  // self-assignment keeps the object
    EXPECT_EQ(adopted.Dispatch(), &object);
  }
  // Back to the object's own reference: the variants in the block have given up exactly what they
  // took.
  EXPECT_EQ(object.References(), 1u);
}

TEST(OleVariantTest, CopiesOwnTheirOwnText) {
  OleVariant original = TextVariant("JED");
  OleVariant copy = original;
  ASSERT_EQ(copy.Type(), VT_BSTR);
  // Two variants sharing one BSTR would both free it, so the copy must sit at another address and
  // still read JED after the original is cleared.
  EXPECT_NE(copy.Value().bstrVal, original.Value().bstrVal);
  original.Clear();
  EXPECT_EQ(automation::Utf8FromBstr(copy.Value().bstrVal), "JED");
}

struct IntegerRow {
  const char* label;
  OleVariant value;
  std::optional<int32_t> expected;  // nothing: "Invalid variant type conversion"
};

TEST(ToInt32Test, ConvertsAsThePlatformDoes) {
  // The variant stores only the address of referenced, so that local has to stay alive as long as
  // the rows that read through it.
  VARIANT byRef;
  VariantInit(&byRef);
  LONG referenced = -17;
  byRef.vt = VT_BYREF | VT_I4;
  byRef.plVal = &referenced;

  // Halves go to the even neighbour: 2147483647.5 would become 2147483648, one past the largest
  // int32_t, and is an error. Currency counts ten-thousandths, so 25000 is 2.5 and gives 2, while
  // the text 7.5 gives 8. COM stores a true boolean as -1.
  const std::vector<IntegerRow> rows = {
      {"integer", I4Variant(-5), -5},
      {"empty reads as zero", OleVariant(), 0},
      {"integer by reference", OleVariant::Adopt(byRef), -17},
      {"fraction below a half", R8Variant(2.4999), 2},
      {"half rounds to even, down", R8Variant(2.5), 2},
      {"half rounds to even, up", R8Variant(3.5), 4},
      {"negative half rounds to even", R8Variant(-2.5), -2},
      {"largest integer", R8Variant(2147483647.0), std::numeric_limits<int32_t>::max()},
      {"smallest integer", R8Variant(-2147483648.0), std::numeric_limits<int32_t>::min()},
      {"rounds up out of range", R8Variant(2147483647.5), std::nullopt},
      {"far out of range", R8Variant(1e10), std::nullopt},
      {"not a number", R8Variant(std::nan("")), std::nullopt},
      {"boolean true", BoolVariant(true), -1},
      {"currency rounds half to even", CyVariant(25000), 2},
      {"text", TextVariant(" 12 "), 12},
      {"text with a fraction", TextVariant("7.5"), 8},
      {"text that is no number", TextVariant("twelve"), std::nullopt},
      {"null", NullVariant(), std::nullopt},
  };
  for (const IntegerRow& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.expected) {
      EXPECT_EQ(ToInt32(row.value), *row.expected);
    } else {
      // Caught by hand because the message is checked as well as the type.
      try {
        (void)ToInt32(row.value);
        ADD_FAILURE() << "no error raised";
      } catch (const rtl::VariantError& error) {
        EXPECT_EQ(error.Message(), "Invalid variant type conversion");
      }
    }
  }
}

}  // namespace
