/*
 * Turns failed Win32 calls into exceptions, hands errors from window handlers to the application,
 * and makes fonts from the toolkit's description.
 */
#include "ui/win32/Support.h"

#include "rtl/Exception.h"
#include "ui/Application.h"

namespace ui::win32 {

void Fail(const std::string& what) {
  throw rtl::Exception(what + " failed (error " + std::to_string(GetLastError()) + ")");
}

void ReportFailure(const std::exception& error) noexcept { App().ShowException(error); }

UniqueFont MakeFont(const Font& font) {
  const std::wstring face = Widen(font.face);
  // A negative height sets the size of the characters without their internal leading: a height of
  // 13 is passed as -13.
  UniqueFont made(CreateFontW(-font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  if (!made) Fail("Creating the font " + font.face);
  return made;
}

}  // namespace ui::win32
