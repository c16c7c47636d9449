/*
 * Starts edsim on a level file, polls until its window shows and its class object answers, and
 * later shuts it down. The constructor and Close both find the window by process id through
 * WindowOf. The application pointer is filled last on the way in and dropped first on the way out.
 */
#include "recorder/win32/EdsimProcess.h"

#include <windows.h>

#include "WindowPlaces.h"

#include "automation/AutomationError.h"
#include "comserver/EdsimClass.h"
#include "rtl/Exception.h"
#include "win32/Utf16.h"

namespace recorder {

namespace {

// Used for each wait separately: once for reaching edsim and once for its end.
constexpr ULONGLONG kPatienceMs = 30000;

// Keeps a path with spaces together as one argument of the command line.
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK TakeIfEdsimsWindow(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner != search.process || !IsWindowVisible(window) || std::wstring(name) != window_places::kEdsimWindowClass)
    return TRUE;
  // Returning FALSE stops the enumeration at the first match; the result is read from found, not
  // from what EnumWindows returns.
  search.found = window;
  return FALSE;
}

// The visible top-level window of the process with edsim's window class, or null.
HWND WindowOf(DWORD process) {
  Search search{process, nullptr};
  EnumWindows(TakeIfEdsimsWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

EdsimProcess::EdsimProcess(const std::wstring& program, const std::wstring& level) {
  if (FindWindowW(window_places::kEdsimWindowClass, nullptr))
    throw rtl::Exception("another edsim is running; close it first, since jedrec compare starts one of its own");
  // Held in a string of its own because CreateProcessW may write into the command line it is
  // given.
  std::wstring commandLine = Quoted(program) + L" " + Quoted(level);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started))
    throw rtl::Exception("cannot start edsim, " + win32::Narrow(program) + ": " +
                         automation::ErrorText(HRESULT_FROM_WIN32(GetLastError())));
  CloseHandle(started.hThread);
  process_.Reset(started.hProcess);
  id_ = started.dwProcessId;
  // Its class object is registered before its window shows; only then is an attach sure to reach it.
  const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
  // Stays S_OK while no window has shown, so the timeout message adds an error text only when an
  // attach was tried and failed.
  HRESULT last = S_OK;
  for (;;) {
    DWORD code = 0;
    // An ended process will never show a window, so this fails at once instead of waiting out the
    // deadline, even for exit code 0.
    if (GetExitCodeProcess(process_.Get(), &code) && code != STILL_ACTIVE)
      throw rtl::Exception("edsim ended with exit code " + std::to_string(code) + " before it could be asked");
    if (WindowOf(id_)) {
      last = CoCreateInstance(comserver::kEdsimClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(application_.Put()));
      if (SUCCEEDED(last)) return;
    }
    if (GetTickCount64() >= deadline)
      throw rtl::Exception("edsim could not be reached within 30 s" +
                           (FAILED(last) ? ": " + automation::ErrorText(last) : std::string()));
    Sleep(50);
  }
}

EdsimProcess::~EdsimProcess() { Close(); }

void EdsimProcess::Close() {
  application_ = automation::ComPtr<IDispatch>();
  // A second call finds no process and does nothing, so the destructor can follow an explicit
  // Close.
  if (!process_) return;
  // Posted rather than sent, so a busy edsim does not block here; the wait below sets the limit,
  // also when no window was found.
  if (const HWND window = WindowOf(id_)) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(kPatienceMs)) != WAIT_OBJECT_0)
    TerminateProcess(process_.Get(), 1);
  process_.Reset();
}

std::wstring EdsimBesideThisProgram() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self(path, length);
  // The separator is kept: C:\Tools\jedrec.exe gives C:\Tools\edsim.exe. Without one, npos + 1 is
  // 0 and the bare file name remains.
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"edsim.exe";
}

}  // namespace recorder
