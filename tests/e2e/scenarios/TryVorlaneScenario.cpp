// Try Vorlane.exe, the zip's double-click way to try the tool, from start to end: it registers the edsim
// beside it, starts it with the sample room and the tool once edsim serves, and when edsim ends gives
// the registration back, the registry exported before and after the same.

#include "simulator/dispatch/Registration.h"
#include "simulator/edsim/Server.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/Process.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {
namespace {

constexpr DWORD kTimeoutMs = 30000;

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

// The key as `reg export` writes it; empty when it does not exist.
std::string Exported(const std::wstring& key, const std::wstring& file) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  DeleteFileW(file.c_str());
  // Without standard handles, so that a key that does not exist is not reported as an error.
  const DWORD code = Run(std::wstring(system) + L"\\reg.exe", L"export " + Quote(key) + L" " + Quote(file) + L" /y",
                         kTimeoutMs, {.ownHandles = true});
  if (code != 0) return {};
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

  PostMessageW(vorlane, WM_CLOSE, 0, 0);
  WaitFor(kTimeoutMs, [&] { return !IsWindow(vorlane); });
  checks.That(launcher.Running(), "closing the tool leaves Try Vorlane waiting for edsim");
  PostMessageW(edsim, WM_CLOSE, 0, 0);
  checks.Equal("Try Vorlane's exit code", launcher.WaitExit(kTimeoutMs, "Try Vorlane"), DWORD{0});

  for (size_t i = 0; i < keys.size(); ++i) {
    checks.That(Exported(keys[i], exportFile(i, L"after")) == before[i],
                Narrow(keys[i]) + " as it was before the run: " + Narrow(exportFile(i, L"before")) + " and " +
                    Narrow(exportFile(i, L"after")) + " differ");
  }
}
const RegisterScenario kTryVorlane(L"try-vorlane", {TryVorlane});

}  // namespace
}  // namespace e2e
