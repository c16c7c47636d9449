// The Win32 backend: forms are top-level windows of our own class, controls are the system's standard
// controls (see WindowClasses.h for what an outside program can rely on).

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "rtl/Exception.h"
#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Layout.h"
#include "ui/win32/Handles.h"
#include "ui/win32/Text.h"
#include "ui/win32/WindowClasses.h"

namespace ui::win32 {

namespace {

constexpr int ScrollLine = 8;
// The tool record every version of the common controls accepts.
const UINT ToolInfoSize = TTTOOLINFOW_V2_SIZE;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

[[noreturn]] void Fail(const std::string& what) {
  throw rtl::Exception(what + " failed (error " + std::to_string(GetLastError()) + ")");
}

COLORREF Resolve(Color color) {
  if (!color.IsSystem()) return RGB(color.R(), color.G(), color.B());
  switch (color.SystemIndex()) {
    case SystemColor::WindowText: return GetSysColor(COLOR_WINDOWTEXT);
    case SystemColor::ButtonFace: break;
  }
  return GetSysColor(COLOR_BTNFACE);
}

UniqueFont MakeFont(const Font& font) {
  const std::wstring face = Widen(font.face);
  UniqueFont made(CreateFontW(-font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  if (!made) Fail("Creating the font " + font.face);
  return made;
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// No exception may unwind through a window procedure: whatever escapes is reported where it arose.
template <class F>
LRESULT Shielded(F&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    App().ShowException(error);
  }
  return 0;
}

// Window procedure into an object: the object comes with WM_NCCREATE (CreateWindowEx's last argument)
// and stays in the window's user data.
template <class Owner>
Owner* OwnerOf(HWND hwnd, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The program's taskbar entry, captioned with the application's title: a window of no size that owns
// every form (an owned window has no taskbar entry of its own). Minimising the main form minimises it,
// which hides the forms; restoring it from the taskbar shows them again.
class ApplicationWindow {
public:
  ApplicationWindow();
  HWND Hwnd() const { return window_.Get(); }
  void SetTitle(const std::string& title) { SetWindowTextW(Hwnd(), Widen(title).c_str()); }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
  bool Handle(UINT message, WPARAM wParam);

  HWND hiddenForm_ = nullptr;  // the main form, while minimising hides it
  UniqueWindow window_;
};

HWND ApplicationHwnd();

struct StandardWindow {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

StandardWindow StandardWindowFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return {L"Static", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::SpeedButton: return {L"Button", BS_RADIOBUTTON | BS_PUSHLIKE, 0};
    case ControlKind::Edit: return {L"Edit", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::Button: return {L"Button", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::CheckBox: return {L"Button", BS_CHECKBOX | WS_TABSTOP, 0};
    case ControlKind::Image: break;
  }
  return {L"Static", SS_OWNERDRAW | SS_NOTIFY, 0};
}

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

private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  FormWindow& form_;
  Control& control_;
  UniqueFont ownFont_;
  UniqueBitmap bitmap_;
  bool clicking_ = false;
  UniqueWindow hwnd_;  // last, so that it goes first
};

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

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The form behind a top-level window of ours, or null.
  static FormWindow* From(HWND hwnd);

private:
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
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

// --- ControlWindow ---------------------------------------------------------------------------------

ControlWindow::ControlWindow(FormWindow& form, Control& control, int id) : form_(form), control_(control) {
  const StandardWindow standard = StandardWindowFor(control.Kind());
  const Bounds& bounds = control.BoundsRect();
  const POINT scroll = form.ScrollOffset();
  hwnd_.Reset(CreateWindowExW(standard.exStyle, standard.className, Widen(control.Text()).c_str(),
                              WS_CHILD | WS_VISIBLE | standard.style, bounds.left - scroll.x, bounds.top - scroll.y,
                              bounds.width, bounds.height, form.Hwnd(), reinterpret_cast<HMENU>(INT_PTR{id}),
                              Instance(), nullptr));
  if (!hwnd_) Fail("Creating a control");
  SetWindowLongPtrW(hwnd_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowSubclass(hwnd_.Get(), &SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));

  if (control.HasOwnFont()) ownFont_ = MakeFont(control.EffectiveFont());
  SendMessageW(hwnd_.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(ownFont_ ? ownFont_.Get() : form.FontHandle()), FALSE);
  if (control.Kind() == ControlKind::Edit) SendMessageW(hwnd_.Get(), EM_SETLIMITTEXT, 0, 0);
  if (control.Kind() == ControlKind::Image) {
    const std::wstring name = Widen(static_cast<Image&>(control).Bitmap());
    bitmap_.Reset(static_cast<HBITMAP>(LoadImageW(Instance(), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  }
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

void ControlWindow::StateChanged() {
  bool checked = false;
  if (control_.Kind() == ControlKind::SpeedButton) checked = static_cast<SpeedButton&>(control_).Down();
  else if (control_.Kind() == ControlKind::CheckBox) checked = static_cast<CheckBox&>(control_).Checked();
  else return;
  SendMessageW(hwnd_.Get(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // A checked radio button makes itself a tab stop; a speed button must never be one.
  if (control_.Kind() == ControlKind::SpeedButton)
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
  FillRect(item.hDC, &item.rcItem, background);
  if (!bitmap_) return;
  BITMAP info{};
  GetObjectW(bitmap_.Get(), sizeof info, &info);
  UniqueDc memory(CreateCompatibleDC(item.hDC));
  SelectedObject selected(memory.Get(), bitmap_.Get());
  BitBlt(item.hDC, 0, 0, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, SRCCOPY);
}

LRESULT CALLBACK ControlWindow::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR self) {
  return Shielded([&] { return reinterpret_cast<ControlWindow*>(self)->Handle(hwnd, message, wParam, lParam); });
}

LRESULT ControlWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (control_.Kind()) {
    case ControlKind::SpeedButton:
      // Act on the press ourselves: the button's own handling would take the focus.
      if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        static_cast<SpeedButton&>(control_).Click();
        return 0;
      }
      if (message == WM_LBUTTONUP) return 0;
      break;
    case ControlKind::Edit:
      if (message == WM_LBUTTONDOWN) {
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
      break;
    case ControlKind::Image:
      if (message == WM_SETCURSOR && static_cast<Image&>(control_).MouseCursor() == Cursor::HandPoint) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case ControlKind::Label:
    case ControlKind::Button:
    case ControlKind::CheckBox: break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// --- FormWindow ------------------------------------------------------------------------------------

FormWindow::FormWindow(Form& form)
    : form_(form), font_(MakeFont(form.FormFont())), background_(CreateSolidBrush(Resolve(form.BackgroundColor()))) {
  const Bounds& bounds = form.BoundsRect();
  // WindowProc takes ownership of the window as soon as it exists.
  if (!CreateWindowExW(0, FormClassName, Widen(form.Caption()).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                       bounds.left, bounds.top, bounds.width, bounds.height, ApplicationHwnd(), nullptr, Instance(),
                       this))
    Fail("Creating a window");
  if (!form.Icon().empty()) {
    const std::wstring name = Widen(form.Icon());
    for (auto [which, cx, cy] :
         {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}, std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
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
  if (showsTaskbarEntry_) {
    showsTaskbarEntry_ = false;
    ShowWindow(ApplicationHwnd(), SW_HIDE);
  }
}

FormWindow* FormWindow::From(HWND hwnd) {
  wchar_t className[32] = {};
  if (!hwnd || !GetClassNameW(hwnd, className, 32) || std::wstring_view(className) != FormClassName) return nullptr;
  return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();  // the tooltip keeps a copy
  SendMessageW(tooltip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void FormWindow::RemoveTool(HWND control) {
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
  if (!focused || focused->Model().Kind() != ControlKind::Button) return false;
  static_cast<Button&>(focused->Model()).Click();
  return true;
}

void FormWindow::Activated(bool active) {
  if (!active) {
    HWND focus = GetFocus();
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
  const Size client{rect.right + ((style & WS_VSCROLL) ? bar.width : 0),
                    rect.bottom + ((style & WS_HSCROLL) ? bar.height : 0)};
  const Size extent = form_.ControlsExtent();
  const ScrollBarsNeeded needed = NeededScrollBars(client, extent, bar);
  const Size view{client.width - (needed.vertical ? bar.width : 0),
                  client.height - (needed.horizontal ? bar.height : 0)};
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
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
  }
  position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1));
  SetScrollPos(Hwnd(), bar, position, TRUE);
  ScrollTo(bar == SB_HORZ ? POINT{position, scroll_.y} : POINT{scroll_.x, position});
}

void FormWindow::ScrollTo(POINT position) {
  if (position.x == scroll_.x && position.y == scroll_.y) return;
  scroll_ = position;
  // Moving the children ourselves also works while the form is hidden, unlike ScrollWindowEx.
  for (const auto& control : form_.Controls()) static_cast<ControlWindow&>(control->Peer()).Place();
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

LRESULT CALLBACK FormWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = OwnerOf<FormWindow>(hwnd, message, lParam);
  if (self && message == WM_NCCREATE) self->window_.Reset(hwnd);
  // Destroyed without us (a failed creation): forget it.
  if (self && message == WM_NCDESTROY) std::ignore = self->window_.Release();
  LRESULT result = 0;
  if (self && Shielded([&] { return LRESULT{self->Handle(message, wParam, lParam, result)}; })) return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool FormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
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
      if (!child) return false;
      Control& control = child->Model();
      const WORD code = HIWORD(wParam);
      if (control.Kind() == ControlKind::Button && code == BN_CLICKED) static_cast<Button&>(control).Click();
      else if (control.Kind() == ControlKind::CheckBox && code == BN_CLICKED) static_cast<CheckBox&>(control).Click();
      else if (control.Kind() == ControlKind::Image && code == STN_DBLCLK) static_cast<Image&>(control).DblClick();
      else if (control.Kind() == ControlKind::Edit && code == EN_CHANGE)
        static_cast<Edit&>(control).TextEdited(Narrow(WindowText(reinterpret_cast<HWND>(lParam))));
      else return false;
      return true;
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
      return true;
    case WM_SETFOCUS:
      if (savedFocus_ && IsWindow(savedFocus_) && IsChild(Hwnd(), savedFocus_)) ::SetFocus(savedFocus_);
      return true;
    case WM_CLOSE: form_.Close(); return true;
    case WM_SYSCOMMAND:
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

// --- ApplicationWindow -----------------------------------------------------------------------------

FormWindow* MainFormWindow() {
  Form* form = App().MainForm();
  return form ? &static_cast<FormWindow&>(form->Peer()) : nullptr;
}

ApplicationWindow::ApplicationWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hInstance = Instance();
  windowClass.lpszClassName = ApplicationClassName;
  if (!RegisterClassExW(&windowClass)) Fail("Registering the application's window class");
  window_.Reset(CreateWindowExW(0, ApplicationClassName, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                                nullptr, Instance(), this));
  if (!window_) Fail("Creating the application's window");
}

LRESULT CALLBACK ApplicationWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = OwnerOf<ApplicationWindow>(hwnd, message, lParam);
  if (self && Shielded([&] { return LRESULT{self->Handle(message, wParam)}; })) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool ApplicationWindow::Handle(UINT message, WPARAM wParam) {
  FormWindow* main = MainFormWindow();
  switch (message) {
    case WM_ACTIVATE:
      // Chosen from the taskbar: the main form takes the activation.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && main && IsWindowVisible(main->Hwnd()) &&
          IsWindowEnabled(main->Hwnd()))
        SetActiveWindow(main->Hwnd());
      return true;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED && main && IsWindowVisible(main->Hwnd())) {
        hiddenForm_ = main->Hwnd();
        ShowWindow(hiddenForm_, SW_HIDE);
      } else if (wParam == SIZE_RESTORED && hiddenForm_) {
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
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &FormWindow::WindowProc;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = FormClassName;
    if (!RegisterClassExW(&windowClass)) Fail("Registering the form's window class");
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

}  // namespace

}  // namespace ui::win32

namespace ui::win32 {
namespace {

Win32Backend& TheBackend() {
  // Never destroyed: forms may outlive every other static.
  static auto* backend = new Win32Backend;
  return *backend;
}

HWND ApplicationHwnd() { return TheBackend().ApplicationHandle(); }

}  // namespace
}  // namespace ui::win32

namespace ui::backend {

Backend& Current() { return win32::TheBackend(); }

}  // namespace ui::backend
