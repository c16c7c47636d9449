// Try Vorlane.exe, the zip's double-click way to try the tool, from start to end: it registers the edsim
// beside it, starts it with the sample room and the tool once edsim serves, and when edsim ends gives
// the registration back: with another program registered as "JED.App" per user and machine-wide, the
// registry exported before and after the same, and "JED.App" naming that program again.

#include "simulator/dispatch/Registration.h"
#include "simulator/edsim/WindowNames.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/Process.h"
#include "tests/e2e/harness/RegistryKeys.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"

#include <algorithm>
#include <vector>

namespace e2e {
namespace {

constexpr DWORD kTimeoutMs = 30000;
constexpr DWORD kToolExitMs = 10000;
// How long edsim must outlive the tool: a Try Vorlane that took the tool's end for the trial's would end
// edsim within milliseconds.
constexpr DWORD kOutlivesMs = 1000;

std::wstring EditorClassKey() {
  wchar_t clsid[64];
  StringFromGUID2(simulator::kEditorClassId, clsid, 64);
  return std::wstring(L"CLSID\\") + clsid;
}

// Every key that edsim /register may touch: the per-user classes, the takeover's journal, and the
// machine-wide entries that it writes as well where the per-user ones are not seen (Wine).
std::vector<std::wstring> RegistrationKeys() {
  return {L"HKCU\\Software\\Classes", L"HKCU\\Software\\Vorlane", L"HKLM\\Software\\Classes\\JED.App",
          L"HKLM\\Software\\Classes\\" + EditorClassKey()};
}

// Another program's classes, registered as "JED.App" per user and machine-wide.
constexpr const wchar_t* kUserEditor = L"{7C3E2F40-9D51-4A83-8EB2-3F4051627384}";
constexpr const wchar_t* kMachineEditor = L"{8D4F3051-AE62-4B94-9FC3-405162738495}";

// A top-level window of any process whose text or class is the one given.
HWND FindTop(const std::wstring& text, const std::wstring& className = L"") {
  for (const HWND window : EveryTopWindow())
    if ((text.empty() || TextOf(window) == text) && (className.empty() || ClassOf(window) == className)) return window;
  return nullptr;
}

// Try Vorlane.exe, beside the tool under test, from start to end: edsim with the sample room and the tool
// beside it, and the registration given back when edsim ends, the registry as it was.
void TryVorlane(Context& context) {
  Checks& checks = context.checks;
  const std::wstring folder = context.vorlane.substr(0, context.vorlane.rfind(L'\\'));
  const std::vector<std::wstring> keys = RegistrationKeys();
  const auto exportFile = [&](size_t key, const wchar_t* when) {
    return context.OutFile(context.name + L"-" + std::to_wstring(key) + L"-" + when + L".reg");
  };
  RegisterAnotherEditor(kUserEditor, kMachineEditor);
  const std::wstring named = ClassOfProgId(L"JED.App");
  checks.That(named == kUserEditor || named == kMachineEditor, "\"JED.App\" names the other program before the run");
  std::vector<std::string> before;
  for (size_t i = 0; i < keys.size(); ++i) before.push_back(Exported(keys[i], exportFile(i, L"before")));

  Process launcher = Process::Start(folder + L"\\Try Vorlane.exe", L"");
  ExpectMachine(launcher, kOwnMachine, "Try Vorlane.exe");
  HWND edsim = nullptr;
  HWND vorlane = nullptr;
  HWND box = nullptr;
  WaitFor(kTimeoutMs, [&] {
    edsim = FindTop(L"", simulator::kServerWindowClass);
    vorlane = FindTop(L"Vorlane (ver.1)");
    box = FindTop(L"", L"#32770");
    return box || (edsim && vorlane);
  });
  if (box) throw Fatal("a box came: " + Narrow(ReadMessageBox(box).caption) + ": " + Narrow(ReadMessageBox(box).text));
  if (!edsim || !vorlane) throw Fatal("edsim's window and the tool's did not both open");
  const std::wstring top = folder.substr(0, folder.rfind(L'\\'));
  checks.Equal("edsim's title", Narrow(TextOf(edsim)),
               "edsim - JED.App - " + Narrow(top) + "\\docs\\examples\\room.json");
  checks.That(TextOf(StatusLineOf(edsim)).find(L"6 selected") != std::wstring::npos,
              "edsim shows the sample room with its six sectors selected: " + Narrow(TextOf(StatusLineOf(edsim))));
  checks.That(launcher.Running(), "Try Vorlane waits for edsim");

  // Started again while the trial runs: the trial's windows come to the front, minimised ones restored,
  // and it ends saying so, starting nothing.
  PostMessageW(edsim, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  checks.That(WaitFor(kTimeoutMs, [&] { return IsIconic(edsim) != FALSE; }), "edsim's window is minimised");
  {
    Process again = Process::Start(folder + L"\\Try Vorlane.exe", L"");
    const HWND said = WaitForTopWindow(again.Id(), L"#32770", kTimeoutMs, "the second Try Vorlane's box");
    checks.Equal("the second Try Vorlane's box", Narrow(ReadMessageBox(said).text),
                 "Vorlane is being tried already; its windows are in front now. To start the trial afresh, close "
                 "edsim's window first.");
    checks.That(!IsIconic(edsim), "the trial's edsim window is shown again");
    PressOk(said);
    checks.Equal("the second Try Vorlane's exit code", again.WaitExit(kTimeoutMs, "Try Vorlane"), DWORD{0});
  }
  std::vector<HWND> windows = EveryTopWindow();
  checks.Equal(
      "edsim windows",
      std::count_if(windows.begin(), windows.end(), [](HWND w) { return ClassOf(w) == simulator::kServerWindowClass; }),
      std::ptrdiff_t{1});
  checks.Equal("the tool's windows",
               std::count_if(windows.begin(), windows.end(), [](HWND w) { return TextOf(w) == L"Vorlane (ver.1)"; }),
               std::ptrdiff_t{1});

  DWORD toolId = 0, edsimId = 0;
  GetWindowThreadProcessId(vorlane, &toolId);
  GetWindowThreadProcessId(edsim, &edsimId);
  const win32::UniqueKernelHandle tool(OpenProcess(SYNCHRONIZE, FALSE, toolId));
  const win32::UniqueKernelHandle edsimProcess(OpenProcess(SYNCHRONIZE, FALSE, edsimId));
  PostMessageW(vorlane, WM_CLOSE, 0, 0);
  checks.That(tool && WaitForSingleObject(tool.Get(), kToolExitMs) == WAIT_OBJECT_0,
              "closing the tool's window ends the tool");
  checks.That(edsimProcess && WaitForSingleObject(edsimProcess.Get(), kOutlivesMs) == WAIT_TIMEOUT,
              "closing the tool leaves edsim running");
  checks.That(launcher.Running(), "closing the tool leaves Try Vorlane waiting for edsim");
  PostMessageW(edsim, WM_CLOSE, 0, 0);
  checks.Equal("Try Vorlane's exit code", launcher.WaitExit(kTimeoutMs, "Try Vorlane"), DWORD{0});

  checks.Equal("the class \"JED.App\" names after the run", Narrow(ClassOfProgId(L"JED.App")), Narrow(named));
  for (size_t i = 0; i < keys.size(); ++i) {
    checks.That(Exported(keys[i], exportFile(i, L"after")) == before[i],
                Narrow(keys[i]) + " as it was before the run: " + Narrow(exportFile(i, L"before")) + " and " +
                    Narrow(exportFile(i, L"after")) + " differ");
  }
}
const RegisterScenario kTryVorlane(L"try-vorlane", {TryVorlane});

}  // namespace
}  // namespace e2e
