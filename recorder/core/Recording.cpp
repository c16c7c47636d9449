/*
 * Gives recorded values their equality and turns VARIANT kinds into names and back. Both
 * directions walk the same table, so a kind added there is known to each; a kind outside it goes
 * by its number in hex, and the way back takes that form for a listed kind too.
 */
#include "recorder/core/Recording.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <utility>

namespace recorder {

namespace {

constexpr std::pair<VARTYPE, const char*> kKinds[] = {
    {VT_EMPTY, "empty"}, {VT_NULL, "null"}, {VT_I2, "i2"},           {VT_I4, "i4"},    {VT_R4, "r4"},
    {VT_R8, "r8"},       {VT_CY, "cy"},     {VT_DATE, "date"},       {VT_BSTR, "str"}, {VT_DISPATCH, "dispatch"},
    {VT_ERROR, "error"}, {VT_BOOL, "bool"}, {VT_UNKNOWN, "unknown"}, {VT_UI1, "ui1"},
};

constexpr std::string_view kOtherPrefix = "vt 0x";

}  // namespace

bool operator==(const Value& a, const Value& b) {
  return a.kind == b.kind && a.other == b.other && a.integer == b.integer &&
         std::bit_cast<uint64_t>(a.real) == std::bit_cast<uint64_t>(b.real) &&
         std::bit_cast<uint32_t>(a.single) == std::bit_cast<uint32_t>(b.single) && a.text == b.text &&
         a.object == b.object;
}

std::string KindName(VARTYPE kind) {
  for (const auto& [known, name] : kKinds)
    if (known == kind) return name;
  char text[16];
  std::snprintf(text, sizeof text, "vt 0x%04x", static_cast<unsigned>(kind));
  return text;
}

std::optional<VARTYPE> KindFromName(const std::string& name) {
  for (const auto& [kind, known] : kKinds)
    if (name == known) return kind;
  // "vt 0x0014" leaves the digits 0014, which give 20. A missing digit, a stray character at the
  // end or a number too large for the 16-bit VARTYPE gives none.
  if (!name.starts_with(kOtherPrefix)) return std::nullopt;
  VARTYPE kind = 0;
  const char* first = name.data() + kOtherPrefix.size();
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(first, last, kind, 16);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return kind;
}

}  // namespace recorder
