#pragma once
// What the Win32 backend's window classes share: the module, failures, fonts, and the shared Win32
// helpers (win32/) by their short names.

#include <windows.h>

#include <exception>
#include <string>

#include "ui/Types.h"
#include "win32/Handles.h"
#include "win32/Utf16.h"
#include "win32/WindowClass.h"
#include "win32/WindowProcedure.h"

namespace ui::win32 {

using ::win32::ArrowCursor;
using ::win32::Narrow;
using ::win32::RegisterWindowClass;
using ::win32::SelectedObject;
using ::win32::Shielded;
using ::win32::UniqueBitmap;
using ::win32::UniqueBrush;
using ::win32::UniqueDc;
using ::win32::UniqueFont;
using ::win32::UniqueWindow;
using ::win32::Widen;
using ::win32::WindowProcedure;

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Throws the failure of the Win32 call just made, with its error code.
[[noreturn]] void Fail(const std::string& what);

// What escapes a window's handler is reported where it arose, as the toolkit reports a handler's error.
void ReportFailure(const std::exception& error) noexcept;

UniqueFont MakeFont(const Font& font);

// The window that owns every form and is the program's taskbar entry (ApplicationWindow).
HWND ApplicationHwnd();

}  // namespace ui::win32
