// UTF-8 and UTF-16 conversions of names and server texts.

#include <gtest/gtest.h>

#include <string>

#include "automation/OleText.h"

namespace {

using automation::OleFromUtf8;
using automation::OleString;
using automation::Utf8FromOle;

TEST(OleTextTest, RoundTripsEveryPlane) {
  // The expected UTF-16 is written as code units. U+1D11E less 0x10000 is 0xD11E; its upper bits
  // 0x34 go onto 0xD800 and its lower ten bits 0x11E onto 0xDC00, which gives D834 DD1E.
  const struct {
    const char* label;
    // Carries its own length, which the embedded-null row needs: a plain char pointer would end
    // after the first letter.
    std::string utf8;
    OleString ole;
  } rows[] = {
      {"ASCII", "GetVertex", OleString(OLESTR("GetVertex"))},
      {"two-byte", "ung\xC3\xBCltig", OleString(OLESTR("ung")) + OLECHAR(0x00FC) + OLESTR("ltig")},
      {"three-byte", "\xE2\x82\xAC", OleString(1, OLECHAR(0x20AC))},
      {"surrogate pair", "\xF0\x9D\x84\x9E", OleString{OLECHAR(0xD834), OLECHAR(0xDD1E)}},
      {"embedded null", std::string("a\0b", 3), OleString{OLECHAR('a'), OLECHAR(0), OLECHAR('b')}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(OleFromUtf8(row.utf8), row.ole);
    EXPECT_EQ(Utf8FromOle(row.ole), row.utf8);
  }
}

TEST(OleTextTest, MalformedInputBecomesReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(Utf8FromOle(OleString{OLECHAR('x'), OLECHAR(0xD834)}), "x" + replacement) << "lone high surrogate";
  EXPECT_EQ(Utf8FromOle(OleString{OLECHAR(0xDD1E), OLECHAR('y')}), replacement + "y") << "lone low surrogate";

  const OleString fffd(1, OLECHAR(0xFFFD));
  EXPECT_EQ(OleFromUtf8("\xC3"), fffd) << "truncated sequence";
  // Two bytes in, one U+FFFD out: the sequence is replaced as a whole, not byte by byte, and so
  // are the three bytes below.
  EXPECT_EQ(OleFromUtf8("\xC0\xAF"), fffd) << "overlong form";
  EXPECT_EQ(OleFromUtf8("\xED\xA0\x80"), fffd) << "encoded surrogate";
  // The literal is split because a hex escape swallows the hex digits that follow it, and the
  // letter a is one.
  EXPECT_EQ(OleFromUtf8("\xFF"
                        "a"),
            fffd + OLECHAR('a'))
      << "invalid lead byte, then the next character";
}

TEST(OleTextTest, NullBstrIsEmpty) { EXPECT_EQ(automation::Utf8FromBstr(nullptr), ""); }

}  // namespace
