#include "simulator/edsim/Server.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/OleText.h"
#include "automation/Unique.h"
#include "simulator/Editor.h"
#include "simulator/LevelFile.h"
#include "simulator/LevelPicture.h"
#include "simulator/Summary.h"
#include "simulator/VariantText.h"
#include "simulator/win32/ClassObject.h"

namespace simulator {

namespace {

constexpr UINT kRefresh = WM_APP + 1;
constexpr int32_t kListedSectors = 2000;

struct HandleTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return nullptr; }
  static void Free(Type handle) noexcept { CloseHandle(handle); }
};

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

// The window: a list box with the summary of the level, refreshed once after any burst of changes.
class LevelWindow {
public:
  LevelWindow(Editor& editor, const std::wstring& title) : editor_(editor) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &LevelWindow::Procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = kServerWindowClass;
    RegisterClassExW(&type);
    window_ = CreateWindowExW(0, kServerWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              520, 360, nullptr, nullptr, instance, this);
    if (!window_) throw rtl::Exception("Cannot create the window");
    editor_.OnChange([this] { ScheduleRefresh(); });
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
        list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 0, 0, 0, 0,
                                window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        ScheduleRefresh();
        return 0;
      case WM_SIZE:
        MoveWindow(list_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
      case kRefresh:
        Refresh();
        return 0;
      case WM_DESTROY:
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
  }

  void ScheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    PostMessageW(window_, kRefresh, 0, 0);
  }

  void Refresh() {
    refreshPending_ = false;
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : Summarize(editor_.GetDocument(), editor_.MapMode(), kListedSectors))
      SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(automation::OleFromUtf8(line).c_str()));
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
  }

  Editor& editor_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  bool refreshPending_ = false;
};

int WriteOnExit(const Options& options, const Document& document) {
  try {
    if (!options.svg.empty()) SaveSvgFile(options.svg, document);
    if (!options.saveOnExit.empty()) SaveLevelFile(options.saveOnExit, document);
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "edsim: %s\n", e.Message().c_str());
    return 1;
  }
}

BOOL CALLBACK CollectServerWindow(HWND window, LPARAM windows) {
  wchar_t name[64];
  if (GetClassNameW(window, name, 64) && std::wcscmp(name, kServerWindowClass) == 0)
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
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
  Editor editor(std::move(document));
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
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoRevokeClassObject(cookie);
  editor.OnLastRelease(nullptr);
  return WriteOnExit(options, editor.GetDocument());
}

int RegisterThisServer() {
  const std::wstring path = ModulePath();
  RegisterLocalServer(path);
  std::printf("edsim: registered %s as JED.App\n", automation::Utf8FromOle(path).c_str());
  return 0;
}

int UnregisterThisServer() {
  UnregisterLocalServer();
  std::printf("edsim: JED.App is no longer registered to edsim\n");
  return 0;
}

int QuitRunningServer() {
  std::vector<HWND> windows;
  EnumWindows(&CollectServerWindow, reinterpret_cast<LPARAM>(&windows));
  if (windows.empty()) {
    std::fprintf(stderr, "edsim: no edsim is running\n");
    return 1;
  }
  std::vector<automation::Unique<HandleTraits>> processes;
  for (const HWND window : windows) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    processes.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, process));
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  const DWORD deadline = GetTickCount() + 30000;
  for (const auto& process : processes) {
    const DWORD now = GetTickCount();
    if (process && WaitForSingleObject(process.Get(), now < deadline ? deadline - now : 0) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "edsim: a running edsim did not end in time\n");
      return 2;
    }
  }
  return 0;
}

}  // namespace simulator
