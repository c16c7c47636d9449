// UTF-8 to UTF-16 and back, for every length of sequence.

#include <gtest/gtest.h>

#include <string>

#include "win32/Utf16.h"

namespace {

TEST(Utf16, WidenAndNarrowAreInverses) {
  const struct {
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"", L""},
      {"JED.App", L"JED.App"},
      {"caf\xC3\xA9", L"caf\u00E9"},                       // two bytes
      {"\xE2\x82\xAC 5", L"\u20AC 5"},                     // three bytes
      {"\xF0\x9D\x84\x9E", std::wstring{0xD834, 0xDD1E}},  // four bytes, a surrogate pair
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},  // an embedded null is a character like any other
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(win32::Widen(c.utf8), c.utf16);
    EXPECT_EQ(win32::Narrow(c.utf16), c.utf8);
  }
}

}  // namespace
