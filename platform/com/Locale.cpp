// The user's number separators, read by GetLocaleInfoW and by the stand-in VariantChangeTypeEx.

#include <string>

#include "platform/com.h"
#include "platform/com/StandIn.h"
#include "platform/com/StandInInternal.h"

namespace {

// Keeps the decimal and thousands separators that number parsing and GetLocaleInfoW read. The user
// and system locales share one changeable pair, the invariant locale has a fixed one, and other
// locale identifiers are refused. The standin setters change the shared pair for the whole
// process, and ScopedDecimalSeparator puts it back when it goes out of scope.
struct Separators {
  std::u16string decimal = u".";
  std::u16string thousand = u",";
};

Separators& User() {
  static Separators separators;
  return separators;
}

const Separators& Invariant() {
  static const Separators separators;
  return separators;
}

const Separators* SeparatorsOf(LCID lcid) {
  switch (lcid) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT: return &User();
    case LOCALE_INVARIANT: return &Invariant();
    default: return nullptr;
  }
}

}  // namespace

namespace standin {

void SetDecimalSeparator(std::u16string_view decimal) {
  User().decimal = decimal;
  // The two must differ: after a digit ParseDecimal tries the thousands separator first, so with a
  // comma for both, 1,5 would read as 15.
  User().thousand = decimal == u"," ? u"." : u",";
}

void SetThousandSeparator(std::u16string_view thousand) { User().thousand = thousand; }

std::u16string DecimalSeparator() { return User().decimal; }
std::u16string ThousandSeparator() { return User().thousand; }

ScopedDecimalSeparator::ScopedDecimalSeparator(std::u16string_view decimal)
    : decimal_(User().decimal), thousand_(User().thousand) {
  SetDecimalSeparator(decimal);
}

ScopedDecimalSeparator::~ScopedDecimalSeparator() {
  // Both are restored directly, since SetDecimalSeparator would derive the thousands separator
  // anew and lose a custom one.
  User().decimal = decimal_;
  User().thousand = thousand_;
}

bool NumberSeparators(LCID lcid, std::u16string& decimal, std::u16string& thousand) {
  const Separators* separators = SeparatorsOf(lcid);
  if (!separators) return false;
  decimal = separators->decimal;
  thousand = separators->thousand;
  return true;
}

}  // namespace standin

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  const Separators* separators = SeparatorsOf(Locale);
  if (!separators || cchData < 0) return 0;
  const std::u16string* value = nullptr;
  switch (LCType & ~LOCALE_NOUSEROVERRIDE) {
    case LOCALE_SDECIMAL: value = &separators->decimal; break;
    case LOCALE_STHOUSAND: value = &separators->thousand; break;
    default: return 0;
  }
  const int needed = static_cast<int>(value->size()) + 1;
  if (cchData == 0) return needed;
  if (!lpLCData || cchData < needed) return 0;
  // Copies no terminator, so the next line adds it; needed has already counted its place.
  value->copy(lpLCData, value->size());
  lpLCData[value->size()] = u'\0';
  return needed;
}
