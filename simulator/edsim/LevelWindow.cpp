#include "simulator/edsim/LevelWindow.h"

#include <chrono>

#include "automation/OleText.h"
#include "rtl/Exception.h"
#include "simulator/edsim/Console.h"
#include "simulator/edsim/Server.h"
#include "simulator/picture/win32/GdiPainter.h"
#include "win32/WindowProcedure.h"

namespace simulator {

namespace {

// While a client changes the level, the window follows at most ten times a second, and refreshing takes
// at most a twentieth of the time (see RefreshPacer).
constexpr UINT_PTR kRefreshTimer = 1;
constexpr auto kRefreshInterval = std::chrono::milliseconds(100);
constexpr int kRefreshCostFactor = 20;

// Under Wine a window needs an X display; without one CreateWindow fails, and a Wine started that way
// keeps failing until its wineserver ends.
constexpr const char* kNoWindow =
    "Cannot create edsim's window: edsim shows the level in a window, which needs a display.\n"
    "  Under Wine, set DISPLAY to a running X server, or run edsim under xvfb-run -a. If DISPLAY is set,\n"
    "  a Wine started earlier without a display may still be running: end it with wineserver -k first.\n"
    "  To draw a level without a display, use the Linux edsim (build/native/simulator/edsim, built from\n"
    "  source): edsim LEVEL.json --svg FILE writes the same picture as the window.";

int ScreenDpi() { return GetDeviceCaps(win32::WindowDc().Get(), LOGPIXELSY); }

}  // namespace

LevelWindow::LevelWindow(Editor& editor, const std::wstring& title)
    : editor_(editor), pacer_(kRefreshInterval, kRefreshCostFactor) {
  const int dpi = ScreenDpi();
  UseDpi(dpi);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = &win32::WindowProcedure<LevelWindow>;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  type.lpszClassName = kServerWindowClass;  // no background brush: the painting covers the whole client area
  RegisterClassExW(&type);
  window_ =
      CreateWindowExW(0, kServerWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                      CW_USEDEFAULT, MulDiv(720, dpi, 96), MulDiv(480, dpi, 96), nullptr, nullptr, instance, this);
  if (!window_) throw rtl::Exception(kNoWindow);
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
    case WM_SIZE: Refresh(); return true;
    case WM_DPICHANGED: {
      const win32::UniqueFont previous = std::move(font_);  // the status line lets go of it below
      UseDpi(HIWORD(wParam));                               // the vertical density, which text heights follow
      SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      Refresh();  // also when the suggested size is the size it has
      return true;
    }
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
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window_, &paint);
      RECT client;
      GetClientRect(window_, &client);
      PaintScene(dc, client, scene_);
      EndPaint(window_, &paint);
      return true;
    }
    case WM_DESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      return true;
    default: return false;
  }
}

// The window goes on: the next refresh lays the scene out again.
void LevelWindow::Failed(const std::exception& error) noexcept {
  console::Warn(std::string("edsim: ") + error.what() + "\n");
}

void LevelWindow::Changed() {
  using std::chrono::duration_cast, std::chrono::milliseconds;
  const auto interval = static_cast<UINT>(duration_cast<milliseconds>(pacer_.Interval()).count());
  if (pacer_.Changed()) SetTimer(window_, kRefreshTimer, interval, nullptr);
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
  SceneRequest request;
  request.width = client.right;
  request.height = client.bottom;
  request.fontSize = fontPixels_;
  request.mapMode = editor_.MapMode();
  scene_ = LayOutScene(editor_.GetDocument(), request);
  const Rect2& band = scene_.statusBand;
  MoveWindow(status_, static_cast<int>(band.left), static_cast<int>(band.top), static_cast<int>(band.width),
             static_cast<int>(band.height), FALSE);
  SetWindowTextW(status_, automation::OleFromUtf8(scene_.status.text).c_str());
  InvalidateRect(window_, nullptr, FALSE);
  InvalidateRect(status_, nullptr, TRUE);
  RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace simulator
