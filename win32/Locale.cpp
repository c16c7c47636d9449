#include "win32/Locale.h"

#include <windows.h>

#include "win32/Utf16.h"

namespace win32 {

std::string UserDecimalSeparator() {
  wchar_t separator[8] = {};  // at most three characters and the terminator
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  return length > 1 ? Narrow(std::wstring_view(separator, static_cast<size_t>(length - 1))) : std::string(".");
}

}  // namespace win32
