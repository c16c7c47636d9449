/*
 * Folds only A to Z, whatever the locale; bytes beyond ASCII must match exactly.
 */
#include "rtl/Names.h"

#include <algorithm>

namespace rtl {

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Sizes first, since std::equal would read past a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace rtl
