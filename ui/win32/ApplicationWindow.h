#pragma once
// The program's taskbar entry, captioned with the application's title: a window of no size that owns
// every form (an owned window has no taskbar entry of its own). Minimising the main form minimises it,
// which hides the forms; restoring it from the taskbar shows them again.

#include <windows.h>

#include <exception>
#include <string>

#include "ui/win32/Support.h"

namespace ui::win32 {

class ApplicationWindow {
public:
  ApplicationWindow();
  HWND Hwnd() const { return window_.Get(); }
  void SetTitle(const std::string& title) { SetWindowTextW(Hwnd(), Widen(title).c_str()); }

  // For the window procedure (win32::WindowProcedure).
  bool Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Failed(const std::exception& error) noexcept { ReportFailure(error); }

private:
  HWND hiddenForm_ = nullptr;  // the main form, while minimising hides it
  UniqueWindow window_;
};

}  // namespace ui::win32
