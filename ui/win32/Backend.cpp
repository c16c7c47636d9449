// The Win32 backend: forms are top-level windows of our own class, controls are the system's standard
// controls (see WindowClasses.h for what an outside program can rely on).

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "ui/Backend.h"
#include "ui/win32/ApplicationWindow.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Support.h"
#include "ui/win32/WindowClasses.h"

namespace ui::win32 {

namespace {

// The loop handles the form's navigation keys itself, as the dialog manager would in a dialog: Tab moves
// the focus in the form's tab order, Enter clicks the focused push button.
bool RouteKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || (message.wParam != VK_TAB && message.wParam != VK_RETURN)) return false;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  FormWindow* form = FormWindow::From(GetAncestor(message.hwnd, GA_ROOT));
  if (!form) return false;
  if (message.wParam == VK_RETURN) return form->PressEnter();
  form->MoveFocus(GetKeyState(VK_SHIFT) < 0);
  return true;
}

class Win32Backend final : public backend::Backend {
public:
  Win32Backend() {
    // We scale the layout ourselves; the system must not stretch our bitmaps of it.
    SetProcessDPIAware();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    FormWindow::RegisterFormClass();
    dc_.Reset(CreateCompatibleDC(nullptr));
    application_ = std::make_unique<ApplicationWindow>();
  }

  HWND ApplicationHandle() const { return application_->Hwnd(); }
  void SetTitle(const std::string& title) override { application_->SetTitle(title); }

  int PixelsPerInch() override { return GetDeviceCaps(dc_.Get(), LOGPIXELSY); }

  int TextHeight(const Font& font) override {
    const UniqueFont made = MakeFont(font);
    SelectedObject selected(dc_.Get(), made.Get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_.Get(), &metrics);
    return metrics.tmHeight;
  }

  std::optional<Size> MeasureText(const Font& font, const std::string& text) override {
    const UniqueFont made = MakeFont(font);
    SelectedObject selected(dc_.Get(), made.Get());
    std::wstring wide = Widen(text);
    RECT rect{};
    DrawTextW(dc_.Get(), wide.c_str(), static_cast<int>(wide.size()), &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return Size{rect.right - rect.left, rect.bottom - rect.top};
  }

  std::unique_ptr<backend::FormPeer> CreateForm(Form& form) override { return std::make_unique<FormWindow>(form); }

  void RunLoop() override {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (RouteKey(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  void PostQuit() override { PostQuitMessage(0); }

  void ShowBox(backend::BoxKind kind, const std::string& caption, const std::string& text) override {
    // No owner and task-modal: centred on the screen, and every window of the program waits. Without
    // an owner nothing hands the activation back afterwards, so we do, as a modal dialog would.
    const HWND active = GetActiveWindow();
    const UINT icon = kind == backend::BoxKind::Error ? MB_ICONERROR : 0;
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_TASKMODAL | icon);
    if (active && IsWindow(active) && IsWindowVisible(active)) SetForegroundWindow(active);
  }

  void OpenUrl(const std::string& url) override {
    ShellExecuteA(nullptr, nullptr, url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }

private:
  UniqueDc dc_;
  std::unique_ptr<ApplicationWindow> application_;  // made once the process is set up for windows
};

Win32Backend& TheBackend() {
  // Never destroyed: forms may outlive every other static.
  static auto* backend = new Win32Backend;
  return *backend;
}

}  // namespace

HWND ApplicationHwnd() { return TheBackend().ApplicationHandle(); }

}  // namespace ui::win32

namespace ui::backend {

Backend& Current() { return win32::TheBackend(); }

}  // namespace ui::backend
