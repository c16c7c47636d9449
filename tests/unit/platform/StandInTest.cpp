// The test controls of the COM stand-ins: activation table, CoInitialize depth, number separators.

#include <gtest/gtest.h>

#include <string>

#include "automation/OleText.h"
#include "automation/OleVariant.h"
#include "platform/com/StandIn.h"

namespace {

using automation::ComPtr;
using automation::OleVariant;

const CLSID kClass = {0x1b2d3f40, 0x5a6b, 0x4c7d, {0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}};

// Keeps COM initialised exactly once around each activation test. CoInitializeTest asserts a depth
// of 0 at its start, so the two calls here must stay balanced.
class ActivationTest : public ::testing::Test {
protected:
  void SetUp() override { CoInitialize(nullptr); }
  // googletest runs this after a failed assertion too, so neither a registration nor the depth
  // leaks into the next test.
  void TearDown() override {
    standin::ClearRegistrations();
    CoUninitialize();
  }
};

TEST_F(ActivationTest, ProgIdLookupIgnoresCaseAndFailsAsWindowsDoes) {
  standin::RegisterFailingServer(u"Test.Server", kClass, E_FAIL);
  CLSID found = CLSID_NULL;
  // Looking up a ProgID starts no server, so it succeeds even for one registered to fail with
  // E_FAIL.
  EXPECT_EQ(CLSIDFromProgID(u"test.SERVER", &found), S_OK);
  EXPECT_EQ(found, kClass);
  EXPECT_EQ(CLSIDFromProgID(u"Test.Other", &found), CO_E_CLASSSTRING);

  // Removal must ignore case as the lookup does: the registration made as Test.Server is taken out
  // under another spelling.
  standin::UnregisterServer(u"TEST.server");
  EXPECT_EQ(CLSIDFromProgID(u"Test.Server", &found), CO_E_CLASSSTRING);
}

TEST_F(ActivationTest, CreationFailuresComeBackWithANullPointer) {
  standin::RegisterFailingServer(u"Test.Failing", kClass, CO_E_SERVER_EXEC_FAILURE);
  const CLSID other = {0x2, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  standin::RegisterServerWithoutDispatch(u"Test.NoDispatch", other);

  IDispatch* dispatch = reinterpret_cast<IDispatch*>(&dispatch);  // garbage that must be overwritten
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch)),
            CO_E_SERVER_EXEC_FAILURE);
  EXPECT_EQ(dispatch, nullptr);
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch)),
            E_NOINTERFACE);
  EXPECT_EQ(dispatch, nullptr);

  ComPtr<IUnknown> unknown;
  // The class that refused IDispatch hands out IUnknown, so the E_NOINTERFACE above came from the
  // interface asked for and not from a failed creation. The ComPtr lets go when the test body
  // ends, before TearDown uninitialises COM.
  EXPECT_EQ(
      CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(unknown.Put())),
      S_OK);
  EXPECT_TRUE(unknown);

  const CLSID missing = {0x3, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(CoCreateInstance(missing, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch)),
            REGDB_E_CLASSNOTREG);
}

// Runs without the fixture because it counts from depth 0. S_FALSE is still a success that adds a
// level: two calls make 2 and need two CoUninitialize calls to get back to 0.
TEST(CoInitializeTest, CountsNestedCallsAndActivationNeedsOne) {
  const int start = standin::CoInitializeDepth();
  ASSERT_EQ(start, 0);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(standin::CoInitializeDepth(), 2);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(standin::CoInitializeDepth(), 0);

  standin::RegisterServerWithoutDispatch(u"Test.Any", kClass);
  void* object = nullptr;
  // The class is registered, so the error comes from the depth of 0 and not from a missing class.
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
  standin::ClearRegistrations();
}

std::u16string LocaleText(LCID lcid, LCTYPE type) {
  OLECHAR buffer[8];
  // The count includes the terminating null: for a full stop it is 2, and the string takes 1
  // character. A failed call returns 0, which becomes a text that equals no separator.
  const int written = GetLocaleInfoW(lcid, type, buffer, 8);
  return written > 0 ? std::u16string(buffer, written - 1) : u"<failed>";
}

TEST(SeparatorTest, GetLocaleInfoReportsTheUserSetting) {
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u".");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 2) << "size asked for";
  {
    standin::ScopedDecimalSeparator comma(u",");
    EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u",");
    // Setting the comma as decimal separator also turns the thousands separator into the full
    // stop, so the two stay distinct; the invariant locale keeps its own.
    EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND), u".");
    EXPECT_EQ(LocaleText(LOCALE_INVARIANT, LOCALE_SDECIMAL), u".");
    OLECHAR tiny[1];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, tiny, 1), 0) << "too small a buffer";
  }
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u".");
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND), u",");
}

// Gives the text converted to VT_CY as its raw integer, which is the amount times 10,000. Any
// result but S_OK comes back as the HRESULT itself, so a failed conversion shows its code in the
// test's output.
LONGLONG Currency(const char* number) {
  const auto ole = automation::OleFromUtf8(number);
  VARIANT text, out;
  VariantInit(&text);
  VariantInit(&out);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocStringLen(ole.data(), static_cast<UINT>(ole.size()));
  // Takes over the BSTR, so it is freed on return; out needs no clearing, since a currency value
  // owns nothing.
  const OleVariant source = OleVariant::Adopt(text);
  const HRESULT hr = VariantChangeTypeEx(&out, const_cast<VARIANT*>(&source.Value()), LOCALE_USER_DEFAULT, 0, VT_CY);
  return hr == S_OK ? out.cyVal.int64 : hr;
}

TEST(SeparatorTest, ConversionsFollowTheUserSetting) {
  standin::ScopedDecimalSeparator comma(u",");
  // 0,85 times 10,000 is 8500. In the next line the stop is dropped as a thousands separator,
  // leaving 85 and so 850,000; 1.234,5 is 1234.5 and gives 12,345,000.
  EXPECT_EQ(Currency("0,85"), 8500);
  EXPECT_EQ(Currency("0.85"), 850000) << "the full stop is now the thousands separator";
  EXPECT_EQ(Currency("1.234,5"), 12345000);

  VARIANT number, text;
  VariantInit(&number);
  VariantInit(&text);
  number.vt = VT_R8;
  number.dblVal = 0.85;
  ASSERT_EQ(VariantChangeTypeEx(&text, &number, LOCALE_USER_DEFAULT, 0, VT_BSTR), S_OK);
  const OleVariant owner = OleVariant::Adopt(text);
  EXPECT_EQ(automation::Utf8FromBstr(owner.Value().bstrVal), "0,85");
}

// ---- System message texts -----------------------------------------------------------------------------

// Windows' own texts; the call layer trims their ends.
TEST(SystemMessageTest, TextsAreThoseOfWindows) {
  const struct {
    HRESULT code;
    const char* text;
  } rows[] = {
      {E_FAIL, "Unspecified error\r\n"},
      {E_NOINTERFACE, "No such interface supported\r\n"},
      {E_POINTER, "Invalid pointer\r\n"},
      {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\r\n"},
      {E_INVALIDARG, "The parameter is incorrect.\r\n"},
      {DISP_E_MEMBERNOTFOUND, "Member not found.\r\n"},
      {DISP_E_UNKNOWNNAME, "Unknown name.\r\n"},
      {DISP_E_EXCEPTION, "Exception occurred.\r\n"},
      {DISP_E_TYPEMISMATCH, "Type mismatch.\r\n"},
      {DISP_E_BADPARAMCOUNT, "Invalid number of parameters.\r\n"},
      {DISP_E_PARAMNOTFOUND, "Parameter not found.\r\n"},
      {DISP_E_OVERFLOW, "Out of present range.\r\n"},
      {CO_E_CLASSSTRING, "Invalid class string\r\n"},
      {REGDB_E_CLASSNOTREG, "Class not registered\r\n"},
      {CO_E_SERVER_EXEC_FAILURE, "Server execution failed\r\n"},
      {RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients.\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    OLECHAR buffer[256];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(row.code), 0, buffer, 256, nullptr);
    // The returned length leaves out the terminating null but counts the closing line break, so
    // the view compares the whole text.
    EXPECT_EQ(automation::Utf8FromOle(automation::OleStringView(buffer, length)), row.text);
  }
  OLECHAR buffer[256];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 0x80041234, 0, buffer,
                           256, nullptr),
            0u);
}

}  // namespace
