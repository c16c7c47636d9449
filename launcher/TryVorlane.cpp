// Try Vorlane: the double-click way to try the tool without the editor. It lies in each architecture's
// folder of the zip, beside that build's edsim.exe and Vorlane.exe, and
//   1. registers that edsim.exe as "JED.App" for this user (edsim /register),
//   2. starts it with the sample room (docs\examples\room.json), every sector selected,
//   3. once edsim serves, starts the Vorlane.exe beside it,
//   4. waits for edsim to end, when its window is closed, and then
//   5. gives the registration back as it found it (edsim /unregister).
// Step 5 comes on every way out once step 1 is done; an edsim it started and could not use is ended first.
// What goes wrong shows in a message box. One trial runs at a time: started again while one runs, it
// brings that trial's windows to the front, says so and ends, changing nothing.

#include <windows.h>

#include <sstream>

#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "comserver/AttachWhenReachable.h"
#include "rtl/Exception.h"
#include "win32/ComApartment.h"
#include "win32/Handles.h"
#include "win32/Module.h"
#include "win32/SessionClaim.h"
#include "win32/Utf16.h"

namespace {

using Handle = win32::UniqueKernelHandle;

constexpr const wchar_t* kTitle = L"Try Vorlane";
// How long edsim may take to register, give back or start serving; far more than it takes.
constexpr DWORD kEdsimStepMs = 60000;

std::wstring LastErrorText() { return win32::Widen(automation::LastErrorText()); }

class Failure : public rtl::Exception {
public:
  explicit Failure(const std::wstring& text) : rtl::Exception(win32::Narrow(text)) {}
};

std::wstring ThisFolder() {
  const std::wstring path = win32::ModulePath();
  return path.substr(0, path.rfind(L'\\'));
}

// The path without its "..", as edsim's title shows it.
std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr));
  if (full.empty() || !GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr))
    throw Failure(L"Cannot make a full path of " + path + L": " + LastErrorText());
  return full.data();
}

// Quotes one argument as the C run-time reads it back; enough for paths, which hold no quotes.
std::wstring Quoted(const std::wstring& path) {
  std::wstring quoted = L"\"" + path;
  if (!path.empty() && path.back() == L'\\') quoted += L'\\';
  return quoted + L"\"";
}

Handle Start(const std::wstring& program, const std::wstring& arguments) {
  std::wstring line = Quoted(program) + L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    throw Failure(L"Cannot start " + program + L": " + LastErrorText());
  CloseHandle(started.hThread);
  return Handle(started.hProcess);
}

DWORD ExitCodeOf(const Handle& process) {
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

// Runs edsim with the one argument and waits for it; edsim shows its own box when it fails.
void RunEdsim(const std::wstring& edsim, const std::wstring& argument) {
  const Handle process = Start(edsim, argument);
  if (WaitForSingleObject(process.Get(), kEdsimStepMs) != WAIT_OBJECT_0)
    throw Failure(L"edsim " + argument + L" did not end within a minute.");
  if (const DWORD code = ExitCodeOf(process); code != 0)
    throw Failure(L"edsim " + argument + L" failed (exit code " + std::to_wstring(code) + L").");
}

// edsim registered as "JED.App" while it lives, the registration given back when it goes.
class Registration {
public:
  explicit Registration(const std::wstring& edsim) : edsim_(edsim) { RunEdsim(edsim_, L"/register"); }
  ~Registration() {
    try {
      RunEdsim(edsim_, L"/unregister");
    } catch (const rtl::Exception& e) {
      MessageBoxW(nullptr, win32::Widen(e.Message()).c_str(), kTitle, MB_OK | MB_ICONERROR);
    }
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

private:
  std::wstring edsim_;
};

// The edsim started for the trial; ended when the trial cannot go on with it.
class TrialEditor {
public:
  TrialEditor(const std::wstring& edsim, const std::wstring& level)
      : process_(Start(edsim, Quoted(level) + L" --select all")) {}
  ~TrialEditor() {
    if (WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.Get(), 1);
  }
  TrialEditor(const TrialEditor&) = delete;
  TrialEditor& operator=(const TrialEditor&) = delete;

  // Waits until its message loop runs, its class object registered before, and an attach reaches it, as
  // the tool's one attach at its start must.
  void WaitUntilServing() const {
    if (WaitForInputIdle(process_.Get(), kEdsimStepMs) != 0 || WaitForSingleObject(process_.Get(), 0) != WAIT_TIMEOUT)
      throw Failure(L"edsim ended, or did not open its window, before it served (exit code " +
                    std::to_wstring(ExitCodeOf(process_)) + L").");
    try {
      (void)comserver::AttachWhenReachable(std::chrono::milliseconds(kEdsimStepMs));
    } catch (const automation::AutomationError& e) {
      throw Failure(L"edsim runs but cannot be reached as JED.App: " + win32::Widen(e.Message()));
    }
  }

  void WaitForItsEnd() const { WaitForSingleObject(process_.Get(), INFINITE); }
  DWORD Id() const { return GetProcessId(process_.Get()); }

private:
  Handle process_;
};

// The name the running trial holds, and the ids of edsim's and the tool's processes it writes there.
constexpr const wchar_t* kTrialName = L"Local\\TryVorlane.trial";

// For EnumWindows: gathers the top-level windows that show on their own (not owned by another).
BOOL CALLBACK AddShownWindow(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER))
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

// Every window the processes show on their own, minimised ones restored, brought to the front in the
// order of the processes given, so that the last one's lie on top.
void BringToFront(const std::vector<DWORD>& processes) {
  std::vector<HWND> windows;
  EnumWindows(&AddShownWindow, reinterpret_cast<LPARAM>(&windows));
  for (const DWORD process : processes) {
    for (const HWND window : windows) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner != process) continue;
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      SetForegroundWindow(window);
    }
  }
}

// Another trial runs: its windows to the front, and a word on what to do.
void ShowRunningTrial(const win32::SessionClaim& trial) {
  std::vector<DWORD> processes;
  std::wistringstream ids(trial.Text());
  for (DWORD id = 0; ids >> id;) processes.push_back(id);
  BringToFront(processes);
  MessageBoxW(nullptr,
              L"Vorlane is being tried already; its windows are in front now. To start the trial afresh, close "
              L"edsim's window first.",
              kTitle, MB_OK | MB_ICONINFORMATION);
}

void Try() {
  win32::SessionClaim trial(kTrialName);
  if (!trial.Held()) return ShowRunningTrial(trial);
  const std::wstring folder = ThisFolder();
  const std::wstring edsim = folder + L"\\edsim.exe";
  const std::wstring vorlane = folder + L"\\Vorlane.exe";
  const std::wstring level = FullPath(folder + L"\\..\\docs\\examples\\room.json");
  for (const std::wstring& needed : {edsim, vorlane, level}) {
    if (GetFileAttributesW(needed.c_str()) == INVALID_FILE_ATTRIBUTES)
      throw Failure(needed + L" is missing: Try Vorlane runs in the folder where the zip put it.");
  }
  const Registration registration(edsim);
  const TrialEditor editor(edsim, level);
  trial.Write(std::to_wstring(editor.Id()));
  editor.WaitUntilServing();
  const Handle tool = Start(vorlane, L"");
  trial.Write(std::to_wstring(editor.Id()) + L" " + std::to_wstring(GetProcessId(tool.Get())));
  editor.WaitForItsEnd();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The apartment for the attach that tells when edsim serves.
  const win32::ComApartment apartment;
  if (FAILED(apartment.Result())) return 1;
  try {
    Try();
  } catch (const rtl::Exception& e) {
    MessageBoxW(nullptr, win32::Widen(e.Message()).c_str(), kTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
  return 0;
}
