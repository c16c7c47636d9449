/*
 * Reads the user's decimal separator as UTF-16 and returns it as UTF-8.
 */
#include "automation/Locale.h"

#include "automation/OleText.h"
#include "platform/com.h"

namespace automation {

std::string UserDecimalSeparator() {
  WCHAR buffer[8] = {};
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
  // The count includes the terminator: 0 is a failure, 1 an empty setting.
  if (length <= 1) return ".";
  return Utf8FromOle(OleStringView(buffer, length - 1));
}

}  // namespace automation
