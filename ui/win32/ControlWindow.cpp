/*
 * Puts each toolkit control on screen as a subclassed system control, taking what differs between
 * the kinds from one table. The constructor creates the child window, links it to this object,
 * then applies the font, the kind's own setup, the check state and the hint. Changes in the model
 * go out through StateChanged and BoundsChanged; the user's actions come back as notifications the
 * form hands to Notified, as Enter through EnterPressed, or as raw messages through SubclassProc.
 * The model keeps unscrolled bounds, and the form's scroll offset is taken off when the window is
 * placed.
 */
#include "ui/win32/ControlWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/win32/FormWindow.h"

namespace ui::win32 {

namespace {

// The length leaves out the terminator, so the buffer has one character more, and the resize to
// the count really copied drops it again: "abc" takes a buffer of 4 and ends as 3 characters, an
// empty text takes 1 and ends as 0.
std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The casts here and below are unchecked; they hold because kKinds names each function only in the
// rows of the matching kinds.
template <class Clickable>
void Click(Control& control, HWND) {
  static_cast<Clickable&>(control).Click();
}
void DoubleClick(Control& control, HWND) { static_cast<Image&>(control).DblClick(); }
void TakeTypedText(Control& control, HWND hwnd) { static_cast<Edit&>(control).TextEdited(Narrow(WindowText(hwnd))); }

bool IsDown(const Control& control) { return static_cast<const SpeedButton&>(control).Down(); }
bool IsChecked(const Control& control) { return static_cast<const CheckBox&>(control).Checked(); }

}  // namespace

struct ControlWindow::Kind {
  ControlKind kind;
  // The standard control it is made of (with WS_CHILD | WS_VISIBLE).
  const wchar_t* className;
  DWORD style;
  DWORD exStyle = 0;
  void (ControlWindow::*created)() = nullptr;
  // The notification that is the user's action on it, and what that does to the control.
  WORD notification = 0;
  void (*notified)(Control& control, HWND hwnd) = nullptr;
  // EnterPressed calls notified without testing it, so a row that sets this must fill in notified
  // too.
  bool enterClicks = false;
  // The check state it shows, for the kinds that have one.
  bool (*checked)(const Control& control) = nullptr;
  // Its own handling of its messages, for the kinds that need one; it passes on what it leaves alone.
  LRESULT (ControlWindow::*message)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
};

// See WindowClasses.h for what an outside program may rely on.
const ControlWindow::Kind ControlWindow::kKinds[] = {
    {.kind = ControlKind::Label, .className = L"Static", .style = SS_LEFT | SS_NOPREFIX},
    {.kind = ControlKind::SpeedButton,
     .className = L"Button",
     .style = BS_RADIOBUTTON | BS_PUSHLIKE,
     .checked = IsDown,
     .message = &ControlWindow::PressAtOnce},
    {.kind = ControlKind::Edit,
     .className = L"Edit",
     .style = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP,
     .exStyle = WS_EX_CLIENTEDGE,
     .created = &ControlWindow::LiftTextLimit,
     .notification = EN_CHANGE,
     .notified = TakeTypedText,
     .message = &ControlWindow::SelectAllUnlessClicked},
    {.kind = ControlKind::Button,
     .className = L"Button",
     .style = BS_PUSHBUTTON | WS_TABSTOP,
     .notification = BN_CLICKED,
     .notified = Click<Button>,
     .enterClicks = true},
    {.kind = ControlKind::CheckBox,
     .className = L"Button",
     .style = BS_CHECKBOX | WS_TABSTOP,
     .notification = BN_CLICKED,
     .notified = Click<CheckBox>,
     .checked = IsChecked},
    {.kind = ControlKind::Image,
     .className = L"Static",
     .style = SS_OWNERDRAW | SS_NOTIFY,
     .created = &ControlWindow::LoadPicture,
     .notification = STN_DBLCLK,
     .notified = DoubleClick,
     .message = &ControlWindow::HandCursor},
};

// The search result is used untested, so every ControlKind needs a row in the table.
const ControlWindow::Kind& ControlWindow::KindOf(ControlKind kind) {
  return *std::find_if(std::begin(kKinds), std::end(kKinds), [kind](const Kind& row) { return row.kind == kind; });
}

ControlWindow::ControlWindow(FormWindow& form, Control& control, int id)
    : form_(form), control_(control), kind_(KindOf(control.Kind())) {
  const Bounds& bounds = control.BoundsRect();
  const POINT scroll = form.ScrollOffset();
  hwnd_.Reset(CreateWindowExW(kind_.exStyle, kind_.className, Widen(control.Text()).c_str(),
                              WS_CHILD | WS_VISIBLE | kind_.style, bounds.left - scroll.x, bounds.top - scroll.y,
                              bounds.width, bounds.height, form.Hwnd(), reinterpret_cast<HMENU>(INT_PTR{id}),
                              Instance(), nullptr));
  if (!hwnd_) Fail("Creating a control");
  // Until this is set, From gives null, and the form ignores whatever the control reports while it
  // is being created.
  SetWindowLongPtrW(hwnd_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowSubclass(hwnd_.Get(), &SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));

  if (control.HasOwnFont()) ownFont_ = MakeFont(control.EffectiveFont());
  // The window only borrows the font, so ownFont_ has to outlive it.
  SendMessageW(hwnd_.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(ownFont_ ? ownFont_.Get() : form.FontHandle()), FALSE);
  if (kind_.created) (this->*kind_.created)();
  StateChanged();
  if (!control.Hint().empty()) form.AddTool(hwnd_.Get(), control.Hint());
  form.UpdateScrollBars();
}

ControlWindow::~ControlWindow() {
  // Nothing may reach this half-destroyed control while its window goes.
  form_.RemoveTool(hwnd_.Get());
  RemoveWindowSubclass(hwnd_.Get(), &SubclassProc, 0);
  SetWindowLongPtrW(hwnd_.Get(), GWLP_USERDATA, 0);
}

// The check styles in the table are the non-automatic ones: a click does not change the mark by
// itself, so the mark follows the model through this call.
void ControlWindow::StateChanged() {
  if (!kind_.checked) return;
  SendMessageW(hwnd_.Get(), BM_SETCHECK, kind_.checked(control_) ? BST_CHECKED : BST_UNCHECKED, 0);
  // A checked radio button makes itself a tab stop; a kind made without one must never be one.
  if (!(kind_.style & WS_TABSTOP))
    SetWindowLongW(hwnd_.Get(), GWL_STYLE, GetWindowLongW(hwnd_.Get(), GWL_STYLE) & ~WS_TABSTOP);
}

void ControlWindow::BoundsChanged() {
  Place();
  form_.UpdateScrollBars();
}

void ControlWindow::Place() {
  const Bounds& bounds = control_.BoundsRect();
  const POINT scroll = form_.ScrollOffset();
  MoveWindow(hwnd_.Get(), bounds.left - scroll.x, bounds.top - scroll.y, bounds.width, bounds.height, TRUE);
}

void ControlWindow::Draw(const DRAWITEMSTRUCT& item, HBRUSH background) const {
  // The bitmap may be smaller than the window or may have failed to load; the background shows
  // wherever it does not reach.
  FillRect(item.hDC, &item.rcItem, background);
  if (!bitmap_) return;
  BITMAP info{};
  GetObjectW(bitmap_.Get(), sizeof info, &info);
  UniqueDc memory(CreateCompatibleDC(item.hDC));
  SelectedObject selected(memory.Get(), bitmap_.Get());
  BitBlt(item.hDC, 0, 0, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, SRCCOPY);
}

bool ControlWindow::Notified(WORD code) {
  if (!kind_.notified || code != kind_.notification) return false;
  kind_.notified(control_, hwnd_.Get());
  return true;
}

bool ControlWindow::EnterPressed() {
  if (!kind_.enterClicks) return false;
  kind_.notified(control_, hwnd_.Get());
  return true;
}

LRESULT CALLBACK ControlWindow::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR self) {
  return Shielded([&] { return reinterpret_cast<ControlWindow*>(self)->Handle(hwnd, message, wParam, lParam); },
                  ReportFailure);
}

LRESULT ControlWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (kind_.message) return (this->*kind_.message)(hwnd, message, wParam, lParam);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Zero asks for the largest limit the control supports, not for no text; with the default limit,
// typing would stop at about 32,000 characters.
void ControlWindow::LiftTextLimit() { SendMessageW(hwnd_.Get(), EM_SETLIMITTEXT, 0, 0); }

void ControlWindow::LoadPicture() {
  const std::wstring name = Widen(static_cast<Image&>(control_).Bitmap());
  // The zero sizes keep the picture's own size. A name that is not among the program's resources
  // leaves bitmap_ null, which Draw accepts.
  bitmap_.Reset(static_cast<HBITMAP>(LoadImageW(Instance(), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

// Acts on the press itself: the button's own handling would take the focus.
LRESULT ControlWindow::PressAtOnce(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The second of two quick presses arrives as a double-click message instead of a press, so both
  // count as one click each. The release is swallowed below because the button never saw the
  // press.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    static_cast<SpeedButton&>(control_).Click();
    return 0;
  }
  if (message == WM_LBUTTONUP) return 0;
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The whole text is selected when the focus arrives by key or by the program, not by a click.
LRESULT ControlWindow::SelectAllUnlessClicked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    // The edit takes the focus while it handles the press, so WM_SETFOCUS arrives nested inside
    // the call below and finds the flag set. The caret then stays where the user clicked.
    clicking_ = true;
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    clicking_ = false;
    return result;
  }
  if (message == WM_SETFOCUS) {
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    if (!clicking_) SendMessageW(hwnd, EM_SETSEL, 0, -1);
    return result;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The image gets mouse messages because its row has SS_NOTIFY; a static control without it lets
// them through to its parent. Returning TRUE ends the cursor handling, which would otherwise put
// the class's cursor back.
LRESULT ControlWindow::HandCursor(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR && static_cast<Image&>(control_).MouseCursor() == Cursor::HandPoint) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace ui::win32
