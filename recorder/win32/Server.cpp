#include "recorder/win32/Server.h"

#include <windows.h>

#include "automation/AutomationError.h"
#include "rtl/Exception.h"
#include "win32/Handles.h"
#include "win32/Utf16.h"
#include "win32/WindowProcedure.h"

namespace recorder {

const CLSID kRecorderClassId = {0x6d0b3f52, 0x8e4a, 0x4f1c, {0x9b, 0x7d, 0x2a, 0x5e, 0x61, 0xc0, 0xd4, 0xf3}};

namespace {

// Only one jedrec serves at a time, since only one can hold "JED.App": a mutex that it holds while it
// runs says so to any other (a stop waits on it), and an event asks it to end. Named objects of the
// session are found from every desktop, a Wine virtual desktop included, unlike windows.
constexpr const wchar_t* kRunningName = L"Local\\jedrec.running";
constexpr const wchar_t* kStopName = L"Local\\jedrec.stop";
constexpr const wchar_t* kWindowClass = L"JedrecWindow";
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusIntervalMs = 200;

using Handle = win32::UniqueKernelHandle;

std::string LastErrorText() { return automation::ErrorText(HRESULT_FROM_WIN32(GetLastError())); }

std::wstring ModulePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) throw rtl::Exception("Cannot find the path of jedrec.exe");
  return std::wstring(path, length);
}

// The window: one text that the status function fills a few times a second.
class StatusWindow {
public:
  explicit StatusWindow(const Serving& serving) : serving_(serving) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &win32::WindowProcedure<StatusWindow>;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kWindowClass;
    RegisterClassExW(&type);
    window_ = CreateWindowExW(0, kWindowClass, win32::Widen(serving.title).c_str(),
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                              480, 140, nullptr, nullptr, instance, this);
    if (!window_) throw rtl::Exception("Cannot create jedrec's window (it needs a display): " + LastErrorText());
    text_ = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 12, 440, 80, window_, nullptr,
                            instance, nullptr);
    SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    Refresh();
    SetTimer(window_, kStatusTimer, kStatusIntervalMs, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
  }
  ~StatusWindow() {
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;

  HWND Window() const { return window_; }

  bool Handle(HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
      case WM_TIMER:
        if (wParam != kStatusTimer) return false;
        Refresh();
        result = 0;
        return true;
      case WM_DESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        result = 0;
        return true;
      default: return false;
    }
  }
  // What the status function throws leaves the window as it was.
  void Failed(const std::exception&) noexcept {}

private:
  void Refresh() {
    const std::wstring text = win32::Widen(serving_.status());
    if (text != shown_) SetWindowTextW(text_, text.c_str());
    shown_ = text;
  }

  const Serving& serving_;
  HWND window_ = nullptr;
  HWND text_ = nullptr;
  std::wstring shown_;
};

}  // namespace

RunningRecorder::RunningRecorder() : running_(CreateMutexW(nullptr, TRUE, kRunningName)) {
  if (!running_) throw rtl::Exception("Cannot create jedrec's mutex: " + LastErrorText());
  if (GetLastError() == ERROR_ALREADY_EXISTS)
    throw rtl::Exception("another jedrec is recording or replaying already; jedrec stop ends it");
  stop_.Reset(CreateEventW(nullptr, FALSE, FALSE, kStopName));
  if (!stop_) throw rtl::Exception("Cannot create the event that jedrec stop signals: " + LastErrorText());
}

RunningRecorder::~RunningRecorder() { ReleaseMutex(running_.Get()); }

bool RecorderRunning() { return static_cast<bool>(Handle(OpenMutexW(SYNCHRONIZE, FALSE, kRunningName))); }

comserver::ProgIdTakeover TakeOver() {
  const comserver::ServerClass server{"JED.App", kRecorderClassId, "JED application, served by jedrec"};
  return comserver::ProgIdTakeover::Take(server, "\"" + win32::Narrow(ModulePath()) + "\"", kOwnerName);
}

void Serve(comserver::LocalServer& server, const RunningRecorder& running, const Serving& serving) {
  const StatusWindow window(serving);
  server.Offer(kRecorderClassId, serving.create);
  server.Serve(window.Window(), running.StopEvent(), "jedrec");
}

int StopRunningRecorder() {
  const Handle running(OpenMutexW(SYNCHRONIZE, FALSE, kRunningName));
  const Handle stop(OpenEventW(EVENT_MODIFY_STATE, FALSE, kStopName));
  if (!running || !stop) return 1;
  SetEvent(stop.Get());
  // The mutex comes free when the running jedrec has given "JED.App" back and printed its last words.
  const DWORD waited = WaitForSingleObject(running.Get(), 30000);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return 2;
  ReleaseMutex(running.Get());
  return 0;
}

}  // namespace recorder
