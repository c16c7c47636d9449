#pragma once
// A form on Win32: a top-level window of our own class (WindowClasses.h), owned by the application's
// window, whose children are its controls' windows.

#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "ui/Backend.h"
#include "ui/Form.h"
#include "ui/win32/ControlWindow.h"
#include "ui/win32/Support.h"
#include "ui/win32/WindowClasses.h"

namespace ui::win32 {

class FormWindow final : public backend::FormPeer {
public:
  explicit FormWindow(Form& form);
  ~FormWindow() override;

  std::unique_ptr<backend::ControlPeer> CreateControl(Control& control) override {
    return std::make_unique<ControlWindow>(*this, control, FirstControlId + controlCount_++);
  }
  void CaptionChanged() override { SetWindowTextW(Hwnd(), Widen(form_.Caption()).c_str()); }
  void Show() override;
  void Hide() override;
  bool Visible() const override { return IsWindowVisible(Hwnd()) != FALSE; }

  HWND Hwnd() const { return window_.Get(); }
  HFONT FontHandle() const { return font_.Get(); }
  POINT ScrollOffset() const { return scroll_; }
  void AddTool(HWND control, const std::string& hint);
  void RemoveTool(HWND control);
  void UpdateScrollBars();
  void MoveFocus(bool backward);
  // Enter clicks the focused push button; false when the focus is elsewhere.
  bool PressEnter();

  // Registers the forms' window class, before the first form.
  static void RegisterFormClass();
  // The form behind a top-level window of ours, or null.
  static FormWindow* From(HWND hwnd);
  // The main form's, or null.
  static FormWindow* Main();

  // For the window procedure (win32::WindowProcedure), which the form's window class names.
  bool Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Failed(const std::exception& error) noexcept { ReportFailure(error); }

private:
  ControlWindow* Child(HWND hwnd) const {
    return hwnd && GetParent(hwnd) == Hwnd() ? ControlWindow::From(hwnd) : nullptr;
  }
  void Activated(bool active);
  void SetBar(int bar, bool shown, int range, int page, int position);
  void Scroll(int bar, int request);
  void ScrollTo(POINT position);

  Form& form_;
  UniqueFont font_;
  UniqueBrush background_;
  int controlCount_ = 0;
  bool activated_ = false;
  HWND savedFocus_ = nullptr;
  POINT scroll_{0, 0};
  bool updatingScrollBars_ = false;
  bool showsTaskbarEntry_ = false;
  UniqueWindow window_;
  UniqueWindow tooltip_;  // after the window, so that it goes before it
};

}  // namespace ui::win32
