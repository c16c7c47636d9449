#pragma once
// Owners of Win32 handles, one alias per kind of handle.

#include <windows.h>

#include "rtl/Unique.h"

namespace ui::win32 {

using UniqueWindow = rtl::UniqueHandle<HWND, DestroyWindow>;
using UniqueFont = rtl::UniqueHandle<HFONT, DeleteObject>;
using UniqueBrush = rtl::UniqueHandle<HBRUSH, DeleteObject>;
using UniqueBitmap = rtl::UniqueHandle<HBITMAP, DeleteObject>;
using UniqueDc = rtl::UniqueHandle<HDC, DeleteDC>;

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

}  // namespace ui::win32
