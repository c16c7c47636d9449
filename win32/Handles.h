#pragma once
// Owners of Win32 handles, one alias per kind of handle, and the guards that put a device context back
// as they found it.

#include <windows.h>

#include "rtl/Unique.h"

namespace win32 {

using UniqueWindow = rtl::UniqueHandle<HWND, DestroyWindow>;
using UniqueFont = rtl::UniqueHandle<HFONT, DeleteObject>;
using UniqueBrush = rtl::UniqueHandle<HBRUSH, DeleteObject>;
using UniqueBitmap = rtl::UniqueHandle<HBITMAP, DeleteObject>;
using UniqueIcon = rtl::UniqueHandle<HICON, DestroyIcon>;
// Any GDI object, for collections of pens, brushes and fonts alike.
using UniqueGdiObject = rtl::UniqueHandle<HGDIOBJ, DeleteObject>;
// A DC of our own making (CreateCompatibleDC); a window's DC is a WindowDc.
using UniqueDc = rtl::UniqueHandle<HDC, DeleteDC>;
using UniqueKey = rtl::UniqueHandle<HKEY, RegCloseKey>;
using UniqueModule = rtl::UniqueHandle<HMODULE, FreeLibrary>;
// A kernel object whose functions answer null for none: processes, threads, events, mutexes.
using UniqueKernelHandle = rtl::UniqueHandle<HANDLE, CloseHandle>;

// Files (CreateFile) and snapshots (CreateToolhelp32Snapshot) answer INVALID_HANDLE_VALUE for none.
struct FileHandleTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Free(Type handle) noexcept { CloseHandle(handle); }
};
using UniqueFileHandle = rtl::Unique<FileHandleTraits>;

// Selects a GDI object into a device context for one scope.
class SelectedObject {
public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() { SelectObject(dc_, previous_); }

private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A window's device context (the whole screen's for no window) for one scope.
class WindowDc {
public:
  explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }

  HDC Get() const { return dc_; }

private:
  HWND window_;
  HDC dc_;
};

}  // namespace win32
