#pragma once
// Registering a window class of this program.

#include <windows.h>

namespace win32 {

// What sets one of our window classes apart; the rest is as RegisterClassExW's defaults have it.
struct WindowClass {
  const wchar_t* name;
  WNDPROC procedure;
  HCURSOR cursor = nullptr;     // none: the window sets its own
  HBRUSH background = nullptr;  // none: the painting covers the whole client area
};

// Registers the class for this program's module. A class of that name that this module registered
// already is taken as it is (a second window of the class). False when RegisterClassExW fails otherwise;
// GetLastError says why.
bool RegisterWindowClass(const WindowClass& windowClass);

// The arrow, for RegisterWindowClass.
HCURSOR ArrowCursor();

}  // namespace win32
