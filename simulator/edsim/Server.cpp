#include "simulator/edsim/Server.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/OleText.h"
#include "rtl/Unique.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/VariantText.h"
#include "simulator/dispatch/win32/ClassObject.h"
#include "simulator/edsim/Console.h"
#include "simulator/edsim/RefreshPacer.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/SvgPainter.h"
#include "simulator/picture/win32/GdiPainter.h"

namespace simulator {

namespace {

// While a client changes the level, the window follows at most ten times a second, and refreshing takes
// at most a twentieth of the time (see RefreshPacer).
constexpr UINT_PTR kRefreshTimer = 1;
constexpr auto kRefreshInterval = std::chrono::milliseconds(100);
constexpr int kRefreshCostFactor = 20;

using Handle = rtl::UniqueHandle<HANDLE, CloseHandle>;

// Under Wine a window needs an X display; without one CreateWindow fails, and a Wine started that way
// keeps failing until its wineserver ends.
constexpr const char* kNoWindow =
    "Cannot create edsim's window: edsim shows the level in a window, which needs a display.\n"
    "  Under Wine, set DISPLAY to a running X server, or run edsim under xvfb-run -a. If DISPLAY is set,\n"
    "  a Wine started earlier without a display may still be running: end it with wineserver -k first.\n"
    "  To draw a level without a display, use the Linux edsim (build/native/simulator/edsim, built from\n"
    "  source): edsim LEVEL.json --svg FILE writes the same picture as the window.";

class ComApartment {
public:
  ComApartment() {
    const HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) throw automation::AutomationError("Cannot initialise COM: " + automation::ErrorText(hr), hr);
  }
  ~ComApartment() { CoUninitialize(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

using Font = rtl::UniqueHandle<HFONT, DeleteObject>;

int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// The window: the level's three views drawn to fit the client area, and a status line with the counts
// under them. The scene is laid out and painted again at every resize, and while clients change the
// level as the pacer allows; only while the window shows: hidden or minimised, it costs nothing.
// WM_PAINT only draws the scene laid out last. Its manifest makes it aware of each monitor's density:
// it opens at the screen's, and takes a monitor's when moved there (WM_DPICHANGED).
class LevelWindow {
public:
  LevelWindow(Editor& editor, const std::wstring& title)
      : editor_(editor), pacer_(kRefreshInterval, kRefreshCostFactor) {
    const int dpi = ScreenDpi();
    UseDpi(dpi);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &LevelWindow::Procedure;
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
  ~LevelWindow() { editor_.OnChange(nullptr); }
  LevelWindow(const LevelWindow&) = delete;
  LevelWindow& operator=(const LevelWindow&) = delete;

  HWND Handle() const { return window_; }
  void Show() const { ShowWindow(window_, SW_SHOWNORMAL); }

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<LevelWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<LevelWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CREATE:
        status_ = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0, 0, 0, window_,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
        return 0;
      case WM_SHOWWINDOW:
        if (wParam) Changed();  // what changed while it was hidden
        break;
      case WM_SIZE: Refresh(); return 0;
      case WM_DPICHANGED: {
        const Font previous = std::move(font_);  // the status line lets go of it below
        UseDpi(HIWORD(wParam));                  // the vertical density, which text heights follow
        SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        Refresh();  // also when the suggested size is the size it has
        return 0;
      }
      case WM_TIMER:
        if (wParam != kRefreshTimer) break;
        switch (pacer_.Tick(RefreshPacer::Clock::now())) {
          case RefreshPacer::Step::Refresh: Refresh(); break;
          case RefreshPacer::Step::Wait: break;
          case RefreshPacer::Step::StopTimer: KillTimer(window_, kRefreshTimer); break;
        }
        return 0;
      case WM_ERASEBKGND: return 1;  // the painting covers everything
      case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
      case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window_, &paint);
        RECT client;
        GetClientRect(window_, &client);
        PaintScene(dc, client, scene_);
        EndPaint(window_, &paint);
        return 0;
      }
      case WM_DESTROY:
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        return 0;
      default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

  void Changed() {
    using std::chrono::duration_cast, std::chrono::milliseconds;
    const auto interval = static_cast<UINT>(duration_cast<milliseconds>(pacer_.Interval()).count());
    if (pacer_.Changed()) SetTimer(window_, kRefreshTimer, interval, nullptr);
  }

  void UseDpi(int dpi) {
    fontPixels_ = SceneFontPixels(dpi);
    font_ = Font(CreateSceneFont(fontPixels_, false));
  }

  bool Showing() const { return IsWindowVisible(window_) && !IsIconic(window_); }

  // Lays the scene out and paints it at once, so that the pacer learns what the whole refresh costs.
  void Refresh() {
    const auto start = RefreshPacer::Clock::now();
    if (Showing()) LayOutAndPaint();
    pacer_.Refreshed(start, RefreshPacer::Clock::now());
  }

  void LayOutAndPaint() {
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

  Editor& editor_;
  double fontPixels_ = 0;
  Font font_;
  HWND window_ = nullptr;
  HWND status_ = nullptr;
  RefreshPacer pacer_;
  Scene scene_;
};

int WriteOnExit(const Options& options, const Document& document) {
  try {
    if (!options.svg.empty()) SaveSvgFile(options.svg, document);
    if (!options.saveOnExit.empty()) SaveLevelFile(options.saveOnExit, document);
    return 0;
  } catch (const rtl::Exception& e) {
    console::Fail("edsim: " + e.Message() + "\n");
    return 1;
  }
}

// --quit reaches each running edsim through an event of its own, named after its process: unlike a
// window, which only the programs of its own desktop can find and post to, a named event is found from
// every desktop of the session, a Wine virtual desktop included.
std::wstring QuitEventName(DWORD process) { return L"Local\\edsim.quit." + std::to_wstring(process); }

// Why the last failed Win32 call failed, in the system's words.
std::string LastErrorText() { return automation::ErrorText(HRESULT_FROM_WIN32(GetLastError())); }

Handle CreateQuitEvent() {
  Handle event(CreateEventW(nullptr, FALSE, FALSE, QuitEventName(GetCurrentProcessId()).c_str()));
  if (!event) throw rtl::Exception("Cannot create the event that edsim --quit signals: " + LastErrorText());
  return event;
}

// Serves the window's messages, and closes it when the quit event is signalled, until WM_QUIT.
void RunMessageLoop(HWND window, HANDLE quit) {
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &quit, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_FAILED) throw rtl::Exception("edsim's message loop failed: " + LastErrorText());
    if (woken == WAIT_OBJECT_0) PostMessageW(window, WM_CLOSE, 0, 0);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// A running edsim as --quit finds it: its process, to wait on, and its quit event.
struct RunningServer {
  Handle process;
  Handle quit;
};

std::vector<RunningServer> FindRunningServers() {
  const HANDLE listing = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (listing == INVALID_HANDLE_VALUE) throw rtl::Exception("Cannot list the running processes: " + LastErrorText());
  const Handle snapshot(listing);
  std::vector<RunningServer> servers;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    Handle quit(OpenEventW(EVENT_MODIFY_STATE, FALSE, QuitEventName(entry.th32ProcessID).c_str()));
    if (quit) servers.push_back({Handle(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)), std::move(quit)});
  }
  return servers;
}

std::wstring ModulePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) throw rtl::Exception("Cannot find the path of edsim.exe");
  return std::wstring(path, length);
}

}  // namespace

int Serve(const Options& options, Document document) {
  // COM may start a server while one that has just registered cannot be reached yet (Wine does); the
  // client is then served by the one already there, and this one would only linger.
  if (options.embedding && FindWindowW(kServerWindowClass, nullptr)) return 0;
  const ComApartment apartment;
  const Handle quit = CreateQuitEvent();
  Editor editor(std::move(document));
  // Nothing reads a server's call log; kept, it would grow with every call for as long as edsim runs.
  editor.Log().Enable(false);
  if (options.version) editor.SetVersion(ParseVariant(*options.version));
  const std::string title = "edsim - JED.App - " + (options.level.empty() ? std::string("empty level") : options.level);
  const LevelWindow window(editor, automation::OleFromUtf8(title));
  if (options.embedding) {
    const HWND handle = window.Handle();
    editor.OnLastRelease([handle] { PostMessageW(handle, WM_CLOSE, 0, 0); });
  }
  // Clients may attach as soon as the window shows: a driver waits for it.
  const DWORD cookie = RegisterClassObject(editor, CLSCTX_LOCAL_SERVER);
  window.Show();
  RunMessageLoop(window.Handle(), quit.Get());
  CoRevokeClassObject(cookie);
  editor.OnLastRelease(nullptr);
  return WriteOnExit(options, editor.GetDocument());
}

int RegisterThisServer() {
  const std::wstring path = ModulePath();
  RegisterLocalServer(path);
  console::Print("edsim: registered " + automation::Utf8FromOle(path) + " as JED.App\n");
  return 0;
}

int UnregisterThisServer() {
  UnregisterLocalServer();
  console::Print("edsim: JED.App is no longer registered to edsim\n");
  return 0;
}

int QuitRunningServer() {
  const std::vector<RunningServer> servers = FindRunningServers();
  if (servers.empty()) {
    console::Fail("edsim: no edsim is running\n");
    return 1;
  }
  for (const RunningServer& server : servers) SetEvent(server.quit.Get());
  const DWORD deadline = GetTickCount() + 30000;
  for (const RunningServer& server : servers) {
    const DWORD now = GetTickCount();
    if (server.process &&
        WaitForSingleObject(server.process.Get(), now < deadline ? deadline - now : 0) != WAIT_OBJECT_0) {
      console::Fail("edsim: a running edsim did not end in time\n");
      return 2;
    }
  }
  return 0;
}

}  // namespace simulator
