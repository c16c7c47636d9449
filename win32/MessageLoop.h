#pragma once
// The message loop of a program that can also be asked to end from outside, through an event: a window
// of another desktop cannot be found, a named event can.

#include <windows.h>

namespace win32 {

// Serves the thread's messages, and posts WM_CLOSE to `window` whenever `signal` is set, until WM_QUIT;
// without a signal, until WM_QUIT alone.
// False when waiting failed (GetLastError says why).
bool RunMessageLoop(HWND window, HANDLE signal);

}  // namespace win32
