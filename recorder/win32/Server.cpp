#include "recorder/win32/Server.h"

#include <windows.h>

#include "automation/AutomationError.h"
#include "rtl/Exception.h"
#include "win32/Handles.h"
#include "win32/Module.h"
#include "win32/Placement.h"
#include "win32/Utf16.h"
#include "win32/WindowClass.h"
#include "win32/WindowProcedure.h"

namespace recorder {

namespace {

// Only one jedrec serves at a time, since only one can hold "JED.App": a mutex that it holds while it
// runs says so to any other (a stop waits on it), and an event asks it to end. Named objects of the
// session are found from every desktop, a Wine virtual desktop included, unlike windows.
constexpr const wchar_t* kRunningName = L"Local\\jedrec.running";
constexpr const wchar_t* kStopName = L"Local\\jedrec.stop";
// Set by a guard once it watches the jedrec whose process id ends the name.
constexpr const wchar_t* kGuardingName = L"Local\\jedrec.guarding.";
constexpr DWORD kGuardStartMs = 20000;
constexpr const wchar_t* kWindowClass = L"JedrecWindow";
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusIntervalMs = 200;
// The window's layout at 96 dpi, which it scales by the density it starts with.
constexpr SIZE kWindowSize{480, 140};
constexpr RECT kTextPlace{12, 12, 452, 92};

using Handle = win32::UniqueKernelHandle;

// The window: one text that the status function fills a few times a second.
class StatusWindow {
public:
  explicit StatusWindow(const Serving& serving) : serving_(serving) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!win32::RegisterWindowClass({kWindowClass, &win32::WindowProcedure<StatusWindow>, win32::ArrowCursor(),
                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)}))
      throw rtl::Exception("Cannot register jedrec's window class: " + automation::LastErrorText());
    const int dpi = GetDeviceCaps(win32::WindowDc().Get(), LOGPIXELSY);
    const auto scaled = [dpi](LONG length) { return MulDiv(length, dpi, 96); };
    const SIZE size{scaled(kWindowSize.cx), scaled(kWindowSize.cy)};
    // Beside the tool's window and edsim's, covering neither.
    const RECT place = win32::PlaceOnScreenClearOf(win32::TrialWindows(), size, size);
    window_ = CreateWindowExW(0, kWindowClass, win32::Widen(serving.title).c_str(),
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, nullptr, nullptr, instance, this);
    if (!window_)
      throw rtl::Exception("Cannot create jedrec's window (it needs a display): " + automation::LastErrorText());
    text_ = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_LEFT, scaled(kTextPlace.left),
                            scaled(kTextPlace.top), scaled(kTextPlace.right - kTextPlace.left),
                            scaled(kTextPlace.bottom - kTextPlace.top), window_, nullptr, instance, nullptr);
    // The message boxes' font, which the system gives at the density the program runs at.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      font_ = win32::UniqueFont(CreateFontIndirectW(&metrics.lfMessageFont));
    SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_.Get() : GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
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
  win32::UniqueFont font_;
  std::wstring shown_;
};

}  // namespace

RunningRecorder::RunningRecorder() : running_(CreateMutexW(nullptr, TRUE, kRunningName)) {
  if (!running_) throw rtl::Exception("Cannot create jedrec's mutex: " + automation::LastErrorText());
  if (GetLastError() == ERROR_ALREADY_EXISTS)
    throw rtl::Exception("another jedrec is recording or replaying already; jedrec stop ends it");
  stop_.Reset(CreateEventW(nullptr, FALSE, FALSE, kStopName));
  if (!stop_) throw rtl::Exception("Cannot create the event that jedrec stop signals: " + automation::LastErrorText());
  const HRESULT made = CoCreateGuid(&class_);
  if (FAILED(made))
    throw automation::AutomationError("Cannot make jedrec's class: " + automation::ErrorText(made), made);
}

RunningRecorder::~RunningRecorder() { ReleaseMutex(running_.Get()); }

bool RecorderRunning() { return static_cast<bool>(Handle(OpenMutexW(SYNCHRONIZE, FALSE, kRunningName))); }

std::string ServerCommandLine() { return "\"" + win32::Narrow(win32::ModulePath()) + "\""; }

comserver::ProgIdTakeover TakeOver(const RunningRecorder& running) {
  const comserver::ServerClass server{"JED.App", running.RecorderClass(), "JED application, served by jedrec"};
  return comserver::ProgIdTakeover::Take(server, ServerCommandLine(), kOwnerName);
}

bool IsThisRecorder(const std::string& serverCommandLine) { return serverCommandLine == ServerCommandLine(); }

void StartGuard() {
  const DWORD self = GetCurrentProcessId();
  const Handle guarding(CreateEventW(nullptr, TRUE, FALSE, (kGuardingName + std::to_wstring(self)).c_str()));
  if (!guarding) throw rtl::Exception("Cannot create the event of jedrec's guard: " + automation::LastErrorText());
  const std::wstring exe = win32::ModulePath();
  std::wstring line = L"\"" + exe + L"\" --guard " + std::to_wstring(self);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                      &started))
    throw rtl::Exception("Cannot start jedrec's guard: " + automation::LastErrorText());
  const Handle guard(started.hProcess);
  CloseHandle(started.hThread);
  const HANDLE either[] = {guarding.Get(), guard.Get()};
  if (WaitForMultipleObjects(2, either, FALSE, kGuardStartMs) != WAIT_OBJECT_0)
    throw rtl::Exception("jedrec's guard did not start");
}

int Guard(unsigned long recorderProcessId) {
  const Handle recorder(OpenProcess(SYNCHRONIZE, FALSE, recorderProcessId));
  const Handle guarding(
      OpenEventW(EVENT_MODIFY_STATE, FALSE, (kGuardingName + std::to_wstring(recorderProcessId)).c_str()));
  if (!recorder || !guarding) return 1;
  SetEvent(guarding.Get());
  WaitForSingleObject(recorder.Get(), INFINITE);
  try {
    const RunningRecorder running;
    comserver::GiveBackInterruptedTakeover(kOwnerName);
  } catch (const rtl::Exception&) {
    // Another jedrec runs, and gives back what was left when it starts; or the registry refused, and the
    // journal stays for the next start.
  }
  return 0;
}

void Serve(comserver::LocalServer& server, const RunningRecorder& running, const Serving& serving) {
  const StatusWindow window(serving);
  server.Offer(running.RecorderClass(), serving.create);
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
