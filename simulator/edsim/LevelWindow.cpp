#include "simulator/edsim/LevelWindow.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "automation/AutomationError.h"
#include "automation/Locale.h"
#include "automation/OleText.h"
#include "rtl/Exception.h"
#include "simulator/edsim/Console.h"
#include "simulator/edsim/Server.h"
#include "simulator/edsim/WindowNames.h"
#include "simulator/picture/win32/GdiPainter.h"
#include "win32/Placement.h"
#include "win32/WindowClass.h"
#include "win32/WindowProcedure.h"

namespace simulator {

namespace {

// While a client changes the level, the window follows at most ten times a second, and refreshing takes
// at most a twentieth of the time (see RefreshPacer).
constexpr UINT_PTR kRefreshTimer = 1;
constexpr auto kRefreshInterval = std::chrono::milliseconds(100);
constexpr int kRefreshCostFactor = 20;

// A press that moves no farther than this is a click.
constexpr LONG kClickSlack = 2;
// The axis each small view (top, front, side) looks along.
constexpr int kAxisOfView[3] = {2, 1, 0};

// A word as a POSIX shell reads it back: in single quotes unless it needs none.
std::string ShellWord(const std::string& word) {
  if (!word.empty() &&
      word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-") == std::string::npos)
    return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Under Wine a window needs an X display; without one CreateWindow fails, and a Wine started that way
// keeps failing until its wineserver ends. The message names the program as it was started (Wine gives
// its Windows path), for the shell that starts Wine.
std::string NoWindowMessage(const std::string& program) {
  return "Cannot create edsim's window: edsim shows the level in a window, which needs a display.\n"
         "  Under Wine, set DISPLAY to a running X server, or start edsim under xvfb-run -a, as in\n"
         "  xvfb-run -a wine " +
         ShellWord(program) +
         " LEVEL.json\n"
         "  If DISPLAY is set, a Wine started earlier without a display may still be running: end it with\n"
         "  wineserver -k first.";
}

int ScreenDpi() { return GetDeviceCaps(win32::WindowDc().Get(), LOGPIXELSY); }

POINT PointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

Point2 ScenePoint(POINT at) { return {static_cast<double>(at.x), static_cast<double>(at.y)}; }

bool Inside(const Rect2& frame, POINT at) {
  return at.x >= frame.left && at.x <= frame.left + frame.width && at.y >= frame.top &&
         at.y <= frame.top + frame.height;
}

std::optional<int32_t> SectorOf(const std::optional<SurfaceRef>& surface) {
  if (!surface) return std::nullopt;
  return surface->sector;
}

}  // namespace

LevelWindow::LevelWindow(Editor& editor, const std::wstring& title, const ViewState& view, const std::string& program)
    : editor_(editor),
      decimal_(automation::UserDecimalSeparator()),
      pictureCurrentMessage_(RegisterWindowMessageW(kPictureCurrentMessage)),
      pacer_(kRefreshInterval, kRefreshCostFactor),
      view_(view) {
  const int dpi = ScreenDpi();
  UseDpi(dpi);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // No background brush: the painting covers the whole client area.
  if (!win32::RegisterWindowClass({kServerWindowClass, &win32::WindowProcedure<LevelWindow>, win32::ArrowCursor()}))
    throw rtl::Exception("Cannot register edsim's window class: " + automation::LastErrorText());
  // Beside the tool's window, which opens at its fixed place: smaller on a small screen, down to what
  // still shows the views.
  const RECT place =
      win32::PlaceOnScreenClearOf({win32::ToolWindowRect()}, {MulDiv(720, dpi, 96), MulDiv(480, dpi, 96)},
                                  {MulDiv(360, dpi, 96), MulDiv(240, dpi, 96)});
  window_ =
      CreateWindowExW(0, kServerWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.left,
                      place.top, place.right - place.left, place.bottom - place.top, nullptr, nullptr, instance, this);
  if (!window_) throw rtl::Exception(NoWindowMessage(program));
  editor_.OnChange([this] { Changed(); });
}

bool LevelWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_NCCREATE: window_ = window; return false;
    case WM_CREATE:
      status_ = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0, 0, 0, window_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
      SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
      return true;
    case WM_SHOWWINDOW:
      if (wParam) Changed();  // what changed while it was hidden
      return false;
    case WM_SIZE:
      layoutStale_ = true;
      Refresh();
      return true;
    case WM_LBUTTONDOWN: Press((wParam & MK_SHIFT) ? Drag::Pan : Drag::Turn, PointOf(lParam)); return true;
    case WM_RBUTTONDOWN: Press(Drag::Pan, PointOf(lParam)); return true;
    case WM_MOUSEMOVE: Move(PointOf(lParam)); return true;
    case WM_LBUTTONUP: ButtonUp(PointOf(lParam), true); return true;
    case WM_RBUTTONUP: ButtonUp(PointOf(lParam), false); return true;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != window_ && drag_ != Drag::None) Release();
      return true;
    case WM_MOUSELEAVE:
      tracking_ = false;
      Point(std::nullopt);
      return true;
    case WM_MOUSEWHEEL: {
      POINT at = PointOf(lParam);  // on the screen
      ScreenToClient(window_, &at);
      const double notches = static_cast<double>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
      view_.ZoomAbout(std::pow(ViewState::kZoomStep, notches), ScenePoint(at), scene_.axonometric.frame);
      ViewChanged();
      return true;
    }
    case WM_KEYDOWN: return Key(wParam);
    case WM_DPICHANGED:
      DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));  // the vertical density
      return true;
    case WM_SETTINGCHANGE:
      // The user changed the regional settings: the numbers follow at once.
      if (lParam && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"intl") {
        decimal_ = automation::UserDecimalSeparator();
        layoutStale_ = true;
        Refresh();
      }
      return false;
    case WM_TIMER:
      if (wParam != kRefreshTimer) return false;
      switch (pacer_.Tick(RefreshPacer::Clock::now())) {
        case RefreshPacer::Step::Refresh: Refresh(); break;
        case RefreshPacer::Step::Wait: break;
        case RefreshPacer::Step::StopTimer: KillTimer(window_, kRefreshTimer); break;
      }
      return true;
    case WM_ERASEBKGND: result = 1; return true;  // the painting covers everything
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
      result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
      return true;
    case WM_PAINT: Paint(); return true;
    case WM_DESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      return true;
    default:
      if (pictureCurrentMessage_ == 0 || message != pictureCurrentMessage_) return false;
      result = !layoutStale_ && !pacer_.Stale() && Showing() && drag_ == Drag::None ? 1 : 0;
      return true;
  }
}

// The window goes on: the next refresh lays the scene out again.
void LevelWindow::Failed(const std::exception& error) noexcept {
  console::Warn(std::string("edsim: ") + error.what() + "\n");
}

void LevelWindow::Changed() {
  layoutStale_ = true;
  using std::chrono::duration_cast, std::chrono::milliseconds;
  const auto interval = static_cast<UINT>(duration_cast<milliseconds>(pacer_.Interval()).count());
  if (pacer_.Changed()) SetTimer(window_, kRefreshTimer, interval, nullptr);
}

// Text heights follow the vertical density; the window takes the size and place Windows suggests.
void LevelWindow::DpiChanged(int dpi, const RECT& suggested) {
  const win32::UniqueFont previous = std::move(font_);  // the status line lets go of it below
  UseDpi(dpi);
  SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  layoutStale_ = true;
  Refresh();  // also when the suggested size is the size it has
}

// Copies the picture painted last, with the marks of what the cursor points at over it.
void LevelWindow::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  picture_.Show(dc, {0, 0}, scene_, PointerOverlay(scene_, SectorOf(pinned_), SectorOf(pointed_)));
  EndPaint(window_, &paint);
}

void LevelWindow::UseDpi(int dpi) {
  fontPixels_ = SceneFontPixels(dpi);
  font_ = win32::UniqueFont(CreateSceneFont(fontPixels_, false));
}

void LevelWindow::Refresh() {
  const auto start = RefreshPacer::Clock::now();
  if (Showing()) LayOutAndPaint();
  pacer_.Refreshed(start, RefreshPacer::Clock::now());
}

void LevelWindow::LayOutAndPaint() {
  RECT client;
  GetClientRect(window_, &client);
  SceneRequest request = view_.Request(client.right, client.bottom, fontPixels_, decimal_);
  request.mapMode = editor_.MapMode();
  request.pointerLines = true;
  request.draft = drag_ != Drag::None && dragged_;
  const Document& document = editor_.GetDocument();
  {
    const win32::WindowDc dc(window_);
    if (layoutStale_ || scene_.width != request.width || scene_.height != request.height) {
      LayOutScene(scene_, document, request);
      picture_.Paint(dc.Get(), scene_);
      layoutStale_ = false;
    } else {
      LayOutMainView(scene_, document, request);
      picture_.PaintMainView(dc.Get(), scene_);
    }
  }
  // What the cursor points at now that the level, or the view of it, has moved under it.
  pointed_ = cursor_ && !request.draft ? PickAt(scene_, ScenePoint(*cursor_)) : std::nullopt;
  const Rect2& band = scene_.statusBand;
  MoveWindow(status_, static_cast<int>(band.left), static_cast<int>(band.top), static_cast<int>(band.width),
             static_cast<int>(band.height), FALSE);
  ShowStatus();
  InvalidateRect(window_, nullptr, FALSE);
  InvalidateRect(status_, nullptr, TRUE);
  RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void LevelWindow::ShowStatus() {
  const std::string pointer = PointerText(editor_.GetDocument(), pinned_, pointed_, decimal_);
  SetWindowTextW(status_, automation::OleFromUtf8(scene_.status.text + "\n" + pointer).c_str());
}

void LevelWindow::ViewChanged() {
  if (pacer_.ViewChanged(RefreshPacer::Clock::now())) Refresh();
}

bool LevelWindow::Key(WPARAM key) {
  const Rect2& frame = scene_.axonometric.frame;
  const Point2 middle{frame.left + frame.width / 2, frame.top + frame.height / 2};
  const auto show = [this](Shown shown) {
    view_.Show(shown);
    layoutStale_ = true;  // the small views show the same sectors
  };
  switch (key) {
    case VK_LEFT: view_.Turn(ViewState::kTurnStep, 0); break;
    case VK_RIGHT: view_.Turn(-ViewState::kTurnStep, 0); break;
    case VK_UP: view_.Turn(0, -ViewState::kTurnStep); break;
    case VK_DOWN: view_.Turn(0, ViewState::kTurnStep); break;
    case VK_ADD:
    case VK_OEM_PLUS: view_.ZoomAbout(ViewState::kZoomStep, middle, frame); break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: view_.ZoomAbout(1 / ViewState::kZoomStep, middle, frame); break;
    case VK_HOME: view_.Home(); break;
    case '1':
    case '2':
    case '3': view_.LookAlong(static_cast<int>(key - '1')); break;
    case VK_NUMPAD1:
    case VK_NUMPAD2:
    case VK_NUMPAD3: view_.LookAlong(static_cast<int>(key - VK_NUMPAD1)); break;
    case 'B': show(Shown::Loaded); break;
    case 'N': show(Shown::New); break;
    case 'A': show(Shown::All); break;
    default: return false;
  }
  ViewChanged();
  return true;
}

void LevelWindow::Press(Drag drag, POINT at) {
  SetFocus(window_);
  if (Inside(scene_.axonometric.frame, at)) {
    drag_ = drag;
    dragged_ = false;
    last_ = at;
    press_ = at;
    SetCapture(window_);
    return;
  }
  for (size_t v = 0; v < scene_.orthographic.size(); ++v)
    if (drag == Drag::Turn && Inside(scene_.orthographic[v].frame, at)) {
      view_.LookAlong(kAxisOfView[v]);
      ViewChanged();
    }
}

void LevelWindow::Move(POINT at) {
  if (!tracking_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
    tracking_ = TrackMouseEvent(&track) != FALSE;
  }
  if (drag_ == Drag::None) {
    Point(at);
    return;
  }
  if (!dragged_ && std::abs(at.x - press_.x) <= kClickSlack && std::abs(at.y - press_.y) <= kClickSlack) return;
  // The first move of a drag counts from where the button went down: the drag turns by all of its way.
  const POINT from = dragged_ ? last_ : press_;
  const double dx = at.x - from.x, dy = at.y - from.y;
  last_ = at;
  dragged_ = true;
  cursor_.reset();
  // The level follows the mouse: dragged to the right it turns to the right, dragged down it tips its top
  // towards the viewer.
  if (drag_ == Drag::Turn) {
    view_.Turn(-dx * ViewState::kDegreesPerPixel, dy * ViewState::kDegreesPerPixel);
  } else {
    view_.PanBy({dx, dy}, scene_.axonometric.frame);
  }
  ViewChanged();
}

// A drag ends where the button went up; a left click that did not drag pins what it was on.
void LevelWindow::ButtonUp(POINT at, bool left) {
  if (drag_ == Drag::None) return;
  if (dragged_ && (at.x != last_.x || at.y != last_.y)) Move(at);  // the way since the last move too
  if (!dragged_ && left) {
    pinned_ = PickAt(scene_, ScenePoint(at));
    ShowStatus();
    InvalidateRect(window_, nullptr, FALSE);
  }
  Release();
}

void LevelWindow::Release() {
  const bool dragged = dragged_;
  drag_ = Drag::None;  // before the capture goes, which tells this window again
  dragged_ = false;
  ReleaseCapture();
  if (dragged) ViewChanged();  // the full picture in place of the draft
  Point(last_);
}

void LevelWindow::Point(std::optional<POINT> at) {
  cursor_ = at;
  const std::optional<SurfaceRef> pointed = at ? PickAt(scene_, ScenePoint(*at)) : std::nullopt;
  if (pointed == pointed_) return;
  pointed_ = pointed;
  ShowStatus();
  InvalidateRect(window_, nullptr, FALSE);
}

}  // namespace simulator
