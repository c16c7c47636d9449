/*
 * Registers window classes under the program's own module, leaving fields the caller cannot set at
 * zero.
 */
#include "win32/WindowClass.h"

namespace win32 {

bool RegisterWindowClass(const WindowClass& windowClass) {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = windowClass.procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hCursor = windowClass.cursor;
  type.hbrBackground = windowClass.background;
  type.lpszClassName = windowClass.name;
  return RegisterClassExW(&type) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The null module asks for the system's shared cursor, which must not be destroyed.
HCURSOR ArrowCursor() { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)); }

}  // namespace win32
