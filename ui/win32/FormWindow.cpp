/*
 * Runs a form's top-level window: its background, scrolling, focus and hints, and the program's
 * taskbar entry while the main form is shown. Messages arrive in Handle, which passes them to the
 * control concerned, to the form's model or to a private helper, and returns false for those that
 * still need further processing. The scroll position lives in scroll_: UpdateScrollBars and Scroll
 * work out a new one, and ScrollTo stores it and has the controls place their windows again.
 * RegisterFormClass has to run before the first form is made.
 */
#include "ui/win32/FormWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include "ui/Application.h"
#include "ui/Layout.h"

namespace ui::win32 {

namespace {

constexpr int ScrollLine = 8;
// The tool record every version of the common controls accepts.
const UINT ToolInfoSize = TTTOOLINFOW_V2_SIZE;

COLORREF Resolve(Color color) {
  if (!color.IsSystem()) return RGB(color.R(), color.G(), color.B());
  switch (color.SystemIndex()) {
    case SystemColor::WindowText: return GetSysColor(COLOR_WINDOWTEXT);
    case SystemColor::ButtonFace: break;
  }
  return GetSysColor(COLOR_BTNFACE);
}

}  // namespace

void FormWindow::RegisterFormClass() {
  if (!RegisterWindowClass({FormClassName, &WindowProcedure<FormWindow>, ArrowCursor()}))
    Fail("Registering the form's window class");
}

// The application's window is passed as parent, which for a top-level window makes it the owner.
// The font and the brush are made first, so they exist for messages sent during creation. Without
// WS_VISIBLE the window stays hidden until Show.
FormWindow::FormWindow(Form& form)
    : form_(form), font_(MakeFont(form.FormFont())), background_(CreateSolidBrush(Resolve(form.BackgroundColor()))) {
  const Bounds& bounds = form.BoundsRect();
  // The window procedure takes ownership of the window as soon as it exists.
  if (!CreateWindowExW(0, FormClassName, Widen(form.Caption()).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                       bounds.left, bounds.top, bounds.width, bounds.height, ApplicationHwnd(), nullptr, Instance(),
                       this))
    Fail("Creating a window");
  if (!form.Icon().empty()) {
    const std::wstring name = Widen(form.Icon());
    for (auto [which, cx, cy] :
         {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}, std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
      // Shared icons belong to the system, so nothing here destroys them. An icon that cannot be
      // loaded is skipped.
      auto* icon = static_cast<HICON>(
          LoadImageW(Instance(), name.c_str(), IMAGE_ICON, GetSystemMetrics(cx), GetSystemMetrics(cy), LR_SHARED));
      if (icon) SendMessageW(Hwnd(), WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
  }
}

FormWindow::~FormWindow() {
  // From here on the window's messages go to the default procedure.
  SetWindowLongPtrW(Hwnd(), GWLP_USERDATA, 0);
  if (showsTaskbarEntry_) ShowWindow(ApplicationHwnd(), SW_HIDE);
}

void FormWindow::Show() {
  if (App().MainForm() == &form_ && !showsTaskbarEntry_) {
    showsTaskbarEntry_ = true;
    HWND application = ApplicationHwnd();
    for (WPARAM which : {ICON_BIG, ICON_SMALL})
      SendMessageW(application, WM_SETICON, which, SendMessageW(Hwnd(), WM_GETICON, which, 0));
    ShowWindow(application, SW_SHOWNOACTIVATE);
  }
  ShowWindow(Hwnd(), SW_SHOWNORMAL);
  UpdateWindow(Hwnd());
}

void FormWindow::Hide() {
  ShowWindow(Hwnd(), SW_HIDE);
  // The flag, not a new look at the main form, decides this: the form that put the taskbar entry
  // up also takes it down.
  if (showsTaskbarEntry_) {
    showsTaskbarEntry_ = false;
    ShowWindow(ApplicationHwnd(), SW_HIDE);
  }
}

FormWindow* FormWindow::From(HWND hwnd) {
  // The class is checked before the user data is read, since another program part's window may
  // keep something else there. A form already being destroyed has cleared its user data and gives
  // null too.
  wchar_t className[32] = {};
  if (!hwnd || !GetClassNameW(hwnd, className, 32) || std::wstring_view(className) != FormClassName) return nullptr;
  return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

FormWindow* FormWindow::Main() {
  Form* form = App().MainForm();
  return form ? &static_cast<FormWindow&>(form->Peer()) : nullptr;
}

void FormWindow::AddTool(HWND control, const std::string& hint) {
  if (!tooltip_) {
    tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr,
                                   Instance(), nullptr));
    if (!tooltip_) Fail("Creating the tooltip window");
  }
  std::wstring text = Widen(hint);
  TOOLINFOW tool{};
  tool.cbSize = ToolInfoSize;
  // With TTF_IDISHWND the tool is identified by the control's window handle, and RemoveTool must
  // give the same hwnd and uId to find it. TTF_SUBCLASS lets the tooltip watch the control's mouse
  // messages itself, so none need relaying.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();  // the tooltip keeps a copy
  SendMessageW(tooltip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void FormWindow::RemoveTool(HWND control) {
  // Controls without a hint come here as well; deleting a tool that was not added does nothing.
  if (!tooltip_) return;
  TOOLINFOW tool{};
  tool.cbSize = ToolInfoSize;
  tool.hwnd = Hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  SendMessageW(tooltip_.Get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void FormWindow::MoveFocus(bool backward) {
  ControlWindow* current = Child(GetFocus());
  if (FocusControl* next = form_.NextInTabOrder(current ? &current->Model() : nullptr, backward)) next->SetFocus();
}

bool FormWindow::PressEnter() {
  ControlWindow* focused = Child(GetFocus());
  return focused && focused->EnterPressed();
}

void FormWindow::Activated(bool active) {
  if (!active) {
    HWND focus = GetFocus();
    // A focus outside the form leaves the earlier handle in place. The saved control may be gone
    // by the next activation, which is why the handle is tested again before use.
    if (focus && IsChild(Hwnd(), focus)) savedFocus_ = focus;
    return;
  }
  if (!activated_) {
    activated_ = true;
    if (FocusControl* first = form_.NextInTabOrder(nullptr, false)) first->SetFocus();
  } else if (savedFocus_ && IsWindow(savedFocus_) && IsChild(Hwnd(), savedFocus_)) {
    ::SetFocus(savedFocus_);
  }
}

void FormWindow::UpdateScrollBars() {
  // Showing or hiding a bar resizes the client area, which calls here again.
  if (updatingScrollBars_ || !Hwnd()) return;
  updatingScrollBars_ = true;
  RECT rect{};
  GetClientRect(Hwnd(), &rect);
  const Size bar{GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
  const LONG style = GetWindowLongW(Hwnd(), GWL_STYLE);
  // Adds back the bars now showing, so the decision starts from the size without bars. With a bar
  // 17 wide and a client area of 383 beside it, the width is 400; if the vertical bar is still
  // needed, the view is 383 again.
  const Size client{rect.right + ((style & WS_VSCROLL) ? bar.width : 0),
                    rect.bottom + ((style & WS_HSCROLL) ? bar.height : 0)};
  const Size extent = form_.ControlsExtent();
  const ScrollBarsNeeded needed = NeededScrollBars(client, extent, bar);
  const Size view{client.width - (needed.vertical ? bar.width : 0),
                  client.height - (needed.horizontal ? bar.height : 0)};
  // Enlarging the window can leave the old position past the end: with an extent of 1000, a view
  // of 400 and a position of 700, the new one is 600. A bar that is not needed puts its direction
  // back to 0.
  const POINT target{needed.horizontal ? std::clamp<LONG>(scroll_.x, 0, extent.width - view.width) : 0,
                     needed.vertical ? std::clamp<LONG>(scroll_.y, 0, extent.height - view.height) : 0};
  SetBar(SB_HORZ, needed.horizontal, extent.width, view.width, target.x);
  SetBar(SB_VERT, needed.vertical, extent.height, view.height, target.y);
  ScrollTo(target);
  updatingScrollBars_ = false;
}

void FormWindow::SetBar(int bar, bool shown, int range, int page, int position) {
  if (shown) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The maximum is inclusive: an extent of 1000 runs from 0 to 999, and with a page of 400 the
    // thumb stops at 999 - 400 + 1 = 600.
    info.nMax = range - 1;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    SetScrollInfo(Hwnd(), bar, &info, TRUE);
  }
  ShowScrollBar(Hwnd(), bar, shown);
}

void FormWindow::Scroll(int bar, int request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(Hwnd(), bar, &info)) return;
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP: position -= ScrollLine; break;
    case SB_LINEDOWN: position += ScrollLine; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    // The thumb position in the message itself has only 16 bits; nTrackPos carries the full value.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
  }
  // SB_BOTTOM asks for nMax, say 999, and with a page of 400 is held to 600. The inner max keeps
  // the upper bound from falling below nMin when the page exceeds the range.
  position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1));
  SetScrollPos(Hwnd(), bar, position, TRUE);
  ScrollTo(bar == SB_HORZ ? POINT{position, scroll_.y} : POINT{scroll_.x, position});
}

void FormWindow::ScrollTo(POINT position) {
  if (position.x == scroll_.x && position.y == scroll_.y) return;
  // Stored before the loop, because Place reads it back through ScrollOffset.
  scroll_ = position;
  // Moving the children ourselves also works while the form is hidden, unlike ScrollWindowEx.
  for (const auto& control : form_.Controls()) static_cast<ControlWindow&>(control->Peer()).Place();
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

bool FormWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    // Taking the handle this early makes Hwnd() work for the later messages of creation; false
    // lets creation go on as usual.
    case WM_NCCREATE: window_.Reset(hwnd); return false;
    // Destroyed without us (a failed creation): forget it.
    case WM_NCDESTROY: std::ignore = window_.Release(); return false;
    case WM_ERASEBKGND: {
      RECT rect{};
      GetClientRect(Hwnd(), &rect);
      FillRect(reinterpret_cast<HDC>(wParam), &rect, background_.Get());
      result = 1;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Text on the form's background: labels look transparent on it.
      auto dc = reinterpret_cast<HDC>(wParam);
      const ControlWindow* child = Child(reinterpret_cast<HWND>(lParam));
      SetTextColor(dc, Resolve((child ? child->Model().EffectiveFont() : form_.FormFont()).color));
      SetBkColor(dc, Resolve(form_.BackgroundColor()));
      SetBkMode(dc, TRANSPARENT);
      result = reinterpret_cast<LRESULT>(background_.Get());
      return true;
    }
    case WM_COMMAND: {
      ControlWindow* child = Child(reinterpret_cast<HWND>(lParam));
      return child && child->Notified(HIWORD(wParam));
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const ControlWindow* child = Child(item.hwndItem);
      if (!child) return false;
      child->Draw(item, background_.Get());
      result = TRUE;
      return true;
    }
    case WM_ACTIVATE:
      if (HIWORD(wParam) == 0) Activated(LOWORD(wParam) != WA_INACTIVE);
      // Handled here in full, as the default processing would give the focus to the form's own
      // window instead of a control.
      return true;
    case WM_SETFOCUS:
      if (savedFocus_ && IsWindow(savedFocus_) && IsChild(Hwnd(), savedFocus_)) ::SetFocus(savedFocus_);
      return true;
    // The model decides what closing means; the default processing would destroy the window.
    case WM_CLOSE: form_.Close(); return true;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF022
      // still counts as SC_MINIMIZE, 0xF020.
      if ((wParam & 0xFFF0) != SC_MINIMIZE || App().MainForm() != &form_) return false;
      ShowWindow(ApplicationHwnd(), SW_MINIMIZE);
      return true;
    case WM_SIZE: UpdateScrollBars(); return false;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lParam != 0) return false;  // from a scroll bar control, not the window's own bars
      Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return true;
    default: return false;
  }
}

}  // namespace ui::win32
