// BSTR, VARIANT and VariantChangeTypeEx. The same cases run against the stand-ins natively and against
// the system's OLE Automation on Windows, so the stand-ins are held to what the platform does.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "automation/OleText.h"
#include "automation/OleVariant.h"
#include "tests/support/Variants.h"

namespace {

using automation::OleVariant;
using automation::Utf8FromBstr;
using namespace testing_support;

// A counted object for watching AddRef and Release.
class Counted final : public IUnknown {
public:
  // COM asks that the out pointer be null whenever QueryInterface fails, so it is cleared before
  // the refusal.
  STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Counting is all these two do: the tests keep the object on the stack, so a count of zero must
  // not delete it.
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  // Starts at 1 for the test's own hold, so an expected count is 1 plus the number of variants
  // that own a reference.
  ULONG references = 1;
};

// ---- BSTR ---------------------------------------------------------------------------------------------

TEST(BstrTest, KeepsLengthAndEmbeddedNulls) {
  const OLECHAR withNull[] = {u'a', u'\0', u'b'};
  // The length is given because SysAllocString would stop at the embedded null and make a string
  // of length 1.
  automation::Bstr text(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(withNull), 3));
  ASSERT_TRUE(text);
  EXPECT_EQ(SysStringLen(text.Get()), 3u);
  EXPECT_EQ(text.Get()[1], u'\0');
  // Index 3 lies just past the counted length. Reading it is allowed because a BSTR is allocated
  // with a terminator that SysStringLen does not count.
  EXPECT_EQ(text.Get()[3], u'\0') << "terminated after its length";

  automation::Bstr copy(SysAllocString(OLESTR("JED.App")));
  EXPECT_EQ(SysStringLen(copy.Get()), 7u);
  EXPECT_EQ(Utf8FromBstr(copy.Get()), "JED.App");

  // With no source text the four characters are allocated but not filled in, so only the length
  // can be checked.
  automation::Bstr blank(SysAllocStringLen(nullptr, 4));
  EXPECT_EQ(SysStringLen(blank.Get()), 4u);
}

// A null BSTR and an allocated empty one are different pointers with the same length, 0. Code that
// reads a BSTR has to accept both, and freeing null does nothing.
TEST(BstrTest, NullIsTheEmptyString) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  automation::Bstr empty(SysAllocString(OLESTR("")));
  ASSERT_TRUE(empty);
  EXPECT_EQ(SysStringLen(empty.Get()), 0u);
}

// ---- VariantCopy and VariantClear ---------------------------------------------------------------------

TEST(VariantLifeTest, CopyAndClearManageReferencesAndStrings) {
  Counted object;
  VARIANT source, copy;
  VariantInit(&source);
  VariantInit(&copy);
  source.vt = VT_UNKNOWN;
  source.punkVal = &object;
  // The variant is filled by hand, so the reference it owns must be added by hand too. Clearing
  // `source` at the end releases it; without this call the count would fall below the test's own
  // 1.
  object.AddRef();

  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_UNKNOWN);
  EXPECT_EQ(object.references, 3u);
  // Copying onto itself must change nothing. Clearing the destination first, as an ordinary copy
  // does, would release the very value about to be copied.
  EXPECT_EQ(VariantCopy(&copy, &copy), S_OK);
  EXPECT_EQ(object.references, 3u);

  // Copying a string over the object releases the object and owns a new string.
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = NewBstr("abc");
  ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
  EXPECT_EQ(object.references, 2u);
  // The pointers must differ because both variants are cleared below, and a shared string would be
  // freed twice.
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(Utf8FromBstr(copy.bstrVal), "abc");

  // `copy` holds the string by now, so clearing it leaves the object's count at 2. Clearing
  // `source` then brings it back to 1.
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&text), S_OK);
  EXPECT_EQ(VariantClear(&source), S_OK);
  EXPECT_EQ(object.references, 1u);
}

TEST(VariantLifeTest, ReferencesAreNotOwned) {
  Counted object;
  IUnknown* pointer = &object;
  VARIANT byRef;
  VariantInit(&byRef);
  // With VT_BYREF the variant holds the address of the local `pointer`. Copying duplicates that
  // address without AddRef, and clearing does not Release, so the count stays at 1 throughout.
  byRef.vt = VT_BYREF | VT_UNKNOWN;
  byRef.ppunkVal = &pointer;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &byRef), S_OK);
  EXPECT_EQ(copy.ppunkVal, &pointer);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&byRef), S_OK);
  EXPECT_EQ(object.references, 1u);
}

TEST(VariantLifeTest, UnknownKindIsRefused) {
  VARIANT odd;
  VariantInit(&odd);
  // Set by hand after VariantInit, so the variant owns nothing and the refused VariantClear leaves
  // nothing to free.
  odd.vt = 0x0FFF;
  EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
  VARIANT copy;
  VariantInit(&copy);
  EXPECT_EQ(VariantCopy(&copy, &odd), DISP_E_BADVARTYPE);
}

// ---- VariantChangeTypeEx ------------------------------------------------------------------------------

// The value a conversion must give: a number of the target kind, a text, or a failure code.
struct Failure {
  // Wrapped in a type of its own because HRESULT is the same type as LONG on Windows, and the
  // variant could not tell a failure code from an expected integer.
  HRESULT code;
};
// The alternative held decides which member of the result is compared, so a row's expected value
// must be made by the helper that fits its target: I4 for VT_I4, Cy for VT_CY, R8 for VT_R8, Text
// for VT_BSTR.
struct Expected {
  std::variant<LONG, LONGLONG, double, std::string, Failure> value;
};
Expected I4(LONG v) { return {v}; }
// Currency is a 64-bit integer counting ten-thousandths, so 0.85 is written 8500.
Expected Cy(LONGLONG tenThousandths) { return {tenThousandths}; }
Expected R8(double v) { return {v}; }
Expected Text(std::string v) { return {std::move(v)}; }
Expected Fails(HRESULT hr) { return {Failure{hr}}; }

struct ConversionRow {
  std::string label;
  OleVariant source;
  VARTYPE target;
  Expected expected;
};

// Text is read and written by the rules of `lcid`. The rows expect a point before decimals and a
// comma between thousands.
void ExpectConversion(const ConversionRow& row, LCID lcid = LOCALE_USER_DEFAULT) {
  SCOPED_TRACE(row.label);
  VARIANT out;
  VariantInit(&out);
  const HRESULT hr = VariantChangeTypeEx(&out, const_cast<VARIANT*>(&row.source.Value()), lcid, 0, row.target);
  // Adopted before any check, so that a converted string is freed on the early return and when an
  // assertion ends the function.
  const OleVariant result = OleVariant::Adopt(out);
  if (const Failure* failure = std::get_if<Failure>(&row.expected.value)) {
    EXPECT_EQ(hr, failure->code);
    // `out` began empty, and a failed conversion must leave it so.
    EXPECT_TRUE(result.IsEmpty());
    return;
  }
  ASSERT_EQ(hr, S_OK);
  // Asserted rather than expected, because the comparison below reads a union member that is
  // meaningful only for this type.
  ASSERT_EQ(result.Type(), row.target);
  std::visit(
      [&](const auto& expected) {
        using T = std::decay_t<decltype(expected)>;
        // The visitor is instantiated for Failure as well. That type matches no branch and
        // compiles to nothing, having returned above.
        if constexpr (std::is_same_v<T, LONG>) {
          EXPECT_EQ(result.Value().lVal, expected);
        } else if constexpr (std::is_same_v<T, LONGLONG>) {
          EXPECT_EQ(result.Value().cyVal.int64, expected);
        } else if constexpr (std::is_same_v<T, double>) {
          // Compared exactly: currency 8500 must give the very double that the literal 0.85
          // denotes.
          EXPECT_EQ(result.Value().dblVal, expected);
        } else if constexpr (std::is_same_v<T, std::string>) {
          EXPECT_EQ(Utf8FromBstr(result.Value().bstrVal), expected);
        }
      },
      row.expected.value);
}

TEST(ChangeTypeTest, ToInteger) {
  // Halves go to the even neighbour, which also settles the limits: 2147483647.5 lies between an
  // odd and an even integer and goes to 2147483648, out of range, while -2147483648.5 goes to
  // -2147483648, which still fits. 0.49999999999999994 catches rounding done by adding 0.5 and
  // truncating, since that sum becomes 1. The lowest value is spelt as a subtraction because
  // 2147483648 does not fit a 32-bit signed integer.
  const ConversionRow rows[] = {
      {"I2", I2Variant(-3), VT_I4, I4(-3)},
      {"UI1", UI1Variant(200), VT_I4, I4(200)},
      {"empty", OleVariant(), VT_I4, I4(0)},
      {"true", BoolVariant(true), VT_I4, I4(-1)},
      {"2.5 to even", R8Variant(2.5), VT_I4, I4(2)},
      {"3.5 to even", R8Variant(3.5), VT_I4, I4(4)},
      {"-0.5 to even", R8Variant(-0.5), VT_I4, I4(0)},
      {"-1.5 to even", R8Variant(-1.5), VT_I4, I4(-2)},
      {"just below a half", R8Variant(0.49999999999999994), VT_I4, I4(0)},
      {"single 1.5", R4Variant(1.5f), VT_I4, I4(2)},
      {"date 2.5", DateVariant(2.5), VT_I4, I4(2)},
      {"top of the range", R8Variant(2147483647.49), VT_I4, I4(2147483647)},
      {"rounds past the top", R8Variant(2147483647.5), VT_I4, Fails(DISP_E_OVERFLOW)},
      {"bottom half rounds to even inside", R8Variant(-2147483648.5), VT_I4, I4(-2147483647 - 1)},
      {"below the bottom", R8Variant(-2147483648.51), VT_I4, Fails(DISP_E_OVERFLOW)},
      {"currency 1.5", CyVariant(15000), VT_I4, I4(2)},
      {"currency 2.5", CyVariant(25000), VT_I4, I4(2)},
      {"currency -1.5", CyVariant(-15000), VT_I4, I4(-2)},
      {"currency too large", CyVariant(30000000000000), VT_I4, Fails(DISP_E_OVERFLOW)},
      {"text", TextVariant("-42"), VT_I4, I4(-42)},
      {"text with thousands", TextVariant("1,234"), VT_I4, I4(1234)},
      {"text 2.5 to even", TextVariant("2.5"), VT_I4, I4(2)},
      {"text too large", TextVariant("3000000000"), VT_I4, Fails(DISP_E_OVERFLOW)},
      {"text no number", TextVariant("x1"), VT_I4, Fails(DISP_E_TYPEMISMATCH)},
      {"null", NullVariant(), VT_I4, Fails(DISP_E_TYPEMISMATCH)},
      {"error value", ErrorVariant(E_FAIL), VT_I4, Fails(DISP_E_TYPEMISMATCH)},
  };
  for (const auto& row : rows) ExpectConversion(row);
}

TEST(ChangeTypeTest, ToCurrency) {
  // Results are scaled by 10000 and rounded: 1.23456 becomes 12345.6 and then 12346, and the
  // excess in 0.85f vanishes the same way. A comma is skipped wherever it stands, so "0,85" reads
  // as 85, or 850000. 922337203685478 scales to 9223372036854780000, just above the 64-bit limit
  // of 9223372036854775807. An empty variant converts to 0, but an empty text is a type mismatch.
  const ConversionRow rows[] = {
      {"I2", I2Variant(3), VT_CY, Cy(30000)},
      {"I4", I4Variant(-2), VT_CY, Cy(-20000)},
      {"UI1", UI1Variant(1), VT_CY, Cy(10000)},
      {"single 0.85 is a little above", R4Variant(0.85f), VT_CY, Cy(8500)},
      {"double 0.85", R8Variant(0.85), VT_CY, Cy(8500)},
      {"double 0.8499", R8Variant(0.8499), VT_CY, Cy(8499)},
      {"double 8.5", R8Variant(8.5), VT_CY, Cy(85000)},
      {"double too large", R8Variant(1e20), VT_CY, Fails(DISP_E_OVERFLOW)},
      {"date", DateVariant(0.86), VT_CY, Cy(8600)},
      {"true", BoolVariant(true), VT_CY, Cy(-10000)},
      {"false", BoolVariant(false), VT_CY, Cy(0)},
      {"empty", OleVariant(), VT_CY, Cy(0)},
      {"text 0.85", TextVariant("0.85"), VT_CY, Cy(8500)},
      {"text with blanks and sign", TextVariant("  -1.5  "), VT_CY, Cy(-15000)},
      {"comma is the thousands separator", TextVariant("0,85"), VT_CY, Cy(850000)},
      {"text with an exponent", TextVariant("1e2"), VT_CY, Cy(1000000)},
      {"trailing minus", TextVariant("1.5-"), VT_CY, Cy(-15000)},
      {"parentheses make it negative", TextVariant("(2)"), VT_CY, Cy(-20000)},
      {"unclosed parenthesis", TextVariant("(2"), VT_CY, Fails(DISP_E_TYPEMISMATCH)},
      {"two signs at one end", TextVariant("--1"), VT_CY, Fails(DISP_E_TYPEMISMATCH)},
      {"text rounded to four places", TextVariant("1.23456"), VT_CY, Cy(12346)},
      {"text too large", TextVariant("922337203685478"), VT_CY, Fails(DISP_E_OVERFLOW)},
      {"text no number", TextVariant("abc"), VT_CY, Fails(DISP_E_TYPEMISMATCH)},
      {"empty text", TextVariant(""), VT_CY, Fails(DISP_E_TYPEMISMATCH)},
      {"two decimal separators", TextVariant("0.8.5"), VT_CY, Fails(DISP_E_TYPEMISMATCH)},
      {"null", NullVariant(), VT_CY, Fails(DISP_E_TYPEMISMATCH)},
  };
  for (const auto& row : rows) ExpectConversion(row);
}

TEST(ChangeTypeTest, ToDoubleAndText) {
  // Doubles are written with at most 15 significant digits, hence fifteen threes for a third, and
  // 1e20, which needs more places than that, takes the exponent form.
  const ConversionRow rows[] = {
      {"text to double", TextVariant("0.85"), VT_R8, R8(0.85)},
      {"currency to double", CyVariant(8500), VT_R8, R8(0.85)},
      {"integer to double", I4Variant(-7), VT_R8, R8(-7.0)},
      {"text too large for a double", TextVariant("1e400"), VT_R8, Fails(DISP_E_OVERFLOW)},
      {"integer to text", I4Variant(-12), VT_BSTR, Text("-12")},
      {"double to text", R8Variant(0.85), VT_BSTR, Text("0.85")},
      {"third to text", R8Variant(1.0 / 3.0), VT_BSTR, Text("0.333333333333333")},
      {"large double to text", R8Variant(1e20), VT_BSTR, Text("1E+20")},
      {"currency to text", CyVariant(8500), VT_BSTR, Text("0.85")},
      {"text to text", TextVariant("same"), VT_BSTR, Text("same")},
  };
  for (const auto& row : rows) ExpectConversion(row);
}

TEST(ChangeTypeTest, ReadsThroughReferencesAndConvertsInPlace) {
  double number = 6.5;
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_R8;
  byRef.pdblVal = &number;
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(VariantChangeTypeEx(&out, &byRef, LOCALE_USER_DEFAULT, 0, VT_I4), S_OK);
  EXPECT_EQ(out.vt, VT_I4);
  // 6.5 goes to the even 6, and the result is a plain VT_I4 without the reference flag.
  EXPECT_EQ(out.lVal, 6);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = NewBstr("17");
  // Source and destination are one variant, so the text must be read before it is released.
  // Afterwards the variant holds a number and needs no clearing.
  ASSERT_EQ(VariantChangeTypeEx(&text, &text, LOCALE_USER_DEFAULT, 0, VT_I4), S_OK);  // frees the text
  EXPECT_EQ(text.vt, VT_I4);
  EXPECT_EQ(text.lVal, 17);
}

TEST(ChangeTypeTest, FailureLeavesTheDestinationAlone) {
  VARIANT out;
  VariantInit(&out);
  // A value is put in first because an empty destination, as in ExpectConversion, would look the
  // same whether the failed call left it alone or cleared it.
  out.vt = VT_I4;
  out.lVal = 99;
  OleVariant bad = TextVariant("nope");
  EXPECT_EQ(VariantChangeTypeEx(&out, const_cast<VARIANT*>(&bad.Value()), LOCALE_USER_DEFAULT, 0, VT_I4),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 99);
}

}  // namespace
