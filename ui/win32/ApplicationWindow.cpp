/*
 * Keeps a window of zero size that stands for the application and passes what happens to it on to
 * the main form. Activation moves to the form, minimizing hides it, restoring brings it back, and
 * closing closes it. The main form is looked up for each message, as there may be none.
 */
#include "ui/win32/ApplicationWindow.h"

#include <utility>

#include "ui/Application.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/WindowClasses.h"

namespace ui::win32 {

ApplicationWindow::ApplicationWindow() {
  if (!RegisterWindowClass({ApplicationClassName, &WindowProcedure<ApplicationWindow>}))
    Fail("Registering the application's window class");
  window_.Reset(CreateWindowExW(0, ApplicationClassName, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                                nullptr, Instance(), this));
  if (!window_) Fail("Creating the application's window");
}

bool ApplicationWindow::Handle(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
  FormWindow* main = FormWindow::Main();
  switch (message) {
    // A nonzero high word means the window is minimized. A hidden or disabled main form is not
    // activated, for instance while a modal box has disabled it.
    case WM_ACTIVATE:
      // Chosen from the taskbar: the main form takes the activation.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && main && IsWindowVisible(main->Hwnd()) &&
          IsWindowEnabled(main->Hwnd()))
        SetActiveWindow(main->Hwnd());
      return true;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED && main && IsWindowVisible(main->Hwnd())) {
        // Remembered so that restoring shows only a form that was hidden here, not one that was
        // already hidden.
        hiddenForm_ = main->Hwnd();
        ShowWindow(hiddenForm_, SW_HIDE);
      } else if (wParam == SIZE_RESTORED && hiddenForm_) {
        // Cleared before the form is shown, so a further restore message does nothing; the form
        // may also have been destroyed meanwhile, hence the IsWindow check.
        const HWND form = std::exchange(hiddenForm_, nullptr);
        if (IsWindow(form)) {
          ShowWindow(form, SW_SHOW);
          SetActiveWindow(form);
        }
      }
      return false;
    case WM_CLOSE:
      if (main) App().MainForm()->Close();
      return true;
    default: return false;
  }
}

}  // namespace ui::win32
