/*
 * Converts text both ways through single code points: NextCodePoint decodes UTF-8 for AppendUtf16
 * to write, while Utf8FromOle joins surrogate pairs itself and hands the result to AppendUtf8.
 * Malformed input does not fail a conversion; it yields a replacement character and reading goes
 * on.
 */
#include "automation/OleText.h"

namespace automation {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(OleString& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<OLECHAR>(c);
  } else {
    // The 20 bits left after the subtraction split into two tens: U+1F600 leaves 0xF600, giving
    // 0xD83D and 0xDE00.
    c -= 0x10000;
    out += static_cast<OLECHAR>(0xD800 + (c >> 10));
    out += static_cast<OLECHAR>(0xDC00 + (c & 0x3FF));
  }
}

// The code point starting at utf8[i], advancing i; kReplacement for a malformed sequence.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(utf8[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t c;
  char32_t least;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so it starts the next code point: the bytes C3 41 give
    // U+FFFD and then "A".
    if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
  }
  // The minimum rejects overlong forms, such as C0 80 for U+0000. Surrogates are refused too, so
  // AppendUtf16 cannot write half a pair.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  return c;
}

}  // namespace

OleString OleFromUtf8(std::string_view utf8) {
  OleString out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) AppendUtf16(out, NextCodePoint(utf8, i));
  return out;
}

std::string Utf8FromOle(OleStringView ole) {
  std::string out;
  out.reserve(ole.size());
  for (std::size_t i = 0; i < ole.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(ole[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < ole.size()) {
      const char32_t low = static_cast<char16_t>(ole[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate that gets here has no partner. Only its own unit is replaced; the next one is
    // still read by itself.
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  return out;
}

std::string Utf8FromBstr(BSTR bstr) { return Utf8FromOle(OleStringView(bstr, SysStringLen(bstr))); }

}  // namespace automation
