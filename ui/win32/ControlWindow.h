#pragma once
// A control on Win32: one of the system's standard controls, a child window of its form's window,
// subclassed for what the toolkit's control does differently from the standard one.

#include <windows.h>

#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/win32/Support.h"

namespace ui::win32 {

class FormWindow;

class ControlWindow final : public backend::ControlPeer {
public:
  ControlWindow(FormWindow& form, Control& control, int id);
  ~ControlWindow() override;

  void TextChanged() override { SetWindowTextW(hwnd_.Get(), Widen(control_.Text()).c_str()); }
  void StateChanged() override;
  void BoundsChanged() override;
  void Focus() override { ::SetFocus(hwnd_.Get()); }
  bool HasFocus() const override { return GetFocus() == hwnd_.Get(); }

  Control& Model() const { return control_; }
  // Puts the window where the control is, less the form's scrolling.
  void Place();
  // The control behind a child window of ours.
  static ControlWindow* From(HWND hwnd) {
    return reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  void Draw(const DRAWITEMSTRUCT& item, HBRUSH background) const;
  // The form reflects the control's WM_COMMAND notification here; false when it means nothing to the control.
  bool Notified(WORD code);
  // Enter with the focus here: a push button is clicked; false for every other kind.
  bool EnterPressed();

private:
  struct Kind;  // how the kinds of control differ, one row a kind
  static const Kind kKinds[];
  static const Kind& KindOf(ControlKind kind);

  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // What some kinds do when they are made, or with messages, beyond the standard control.
  void LiftTextLimit();
  void LoadPicture();
  LRESULT PressAtOnce(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT SelectAllUnlessClicked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandCursor(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  FormWindow& form_;
  Control& control_;
  const Kind& kind_;
  UniqueFont ownFont_;
  UniqueBitmap bitmap_;
  bool clicking_ = false;
  UniqueWindow hwnd_;  // last, so that it goes first
};

}  // namespace ui::win32
