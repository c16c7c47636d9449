// edsim.exe as a Windows program of its own: no console window, output where it was sent, errors in a
// message box when there is nowhere to write them, paths in any script.

#include "simulator/edsim/WindowNames.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/Process.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {
namespace {

constexpr DWORD kTimeoutMs = 15000;
constexpr DWORD kConsoleWindowMs = 2000;

std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Started as a double click starts a program, with no console to share (a console program would get a
// window of its own), edsim opens no window but its level window.
void OpensNoConsole(Context& context) {
  const std::vector<HWND> before = EveryTopWindow();
  Process edsim = Process::Start(context.edsim, Quote(context.level), {.flags = CREATE_NEW_CONSOLE});
  ExpectMachine(edsim, kOwnMachine, "edsim.exe");  // each tree's tests its own build
  const HWND window = WaitForTopWindow(edsim.Id(), simulator::kServerWindowClass, kTimeoutMs, "edsim's window");
  // A console's window may open a while after the program's own: give it time to.
  std::vector<HWND> others;
  WaitFor(kConsoleWindowMs, [&] {
    others.clear();
    for (const HWND other : EveryTopWindow())
      if (other != window && std::find(before.begin(), before.end(), other) == before.end()) others.push_back(other);
    return !others.empty();
  });
  for (const HWND other : others)
    context.checks.That(false, "a window of class " + Narrow(ClassOf(other)) + " (\"" + Narrow(TextOf(other)) +
                                   "\") opened beside edsim's");
  PostMessageW(window, WM_CLOSE, 0, 0);
  context.checks.Equal("edsim's exit code", edsim.WaitExit(kTimeoutMs, "edsim"), DWORD{0});
}

// With its standard handles redirected, as a script redirects them, its usage and its errors reach them.
void WritesWhereItWasSent(Context& context) {
  const std::wstring outputPath = context.OutFile(context.name + L"-output.txt");
  const std::wstring errorPath = context.OutFile(context.name + L"-errors.txt");
  {
    const win32::UniqueFileHandle output = InheritableFile(outputPath);
    const win32::UniqueFileHandle error = InheritableFile(errorPath);
    const Launch redirected{.ownHandles = true, .output = output.Get(), .error = error.Get()};
    context.checks.Equal("edsim --help's exit code",
                         Process::Start(context.edsim, L"--help", redirected).WaitExit(kTimeoutMs, "edsim --help"),
                         DWORD{0});
    context.checks.Equal("edsim --frobnicate's exit code",
                         Process::Start(context.edsim, L"--frobnicate", redirected).WaitExit(kTimeoutMs, "edsim"),
                         DWORD{2});
  }
  const std::string output = ReadBytes(outputPath);
  context.checks.That(output.starts_with("usage: edsim"), "the usage reaches the redirected output: " + output);
  const std::string errors = ReadBytes(errorPath);
  context.checks.That(errors.starts_with("edsim: unknown option: --frobnicate\r\n"),
                      "the error reaches the redirected errors: " + errors);
}

// With no standard handles and no console to attach to, an error that ends edsim shows in a box.
void ShowsAnEndingErrorInABox(Context& context, const std::wstring& missing) {
  Process edsim = Process::Start(context.edsim, Quote(missing), {.flags = DETACHED_PROCESS, .ownHandles = true});
  const HWND box = WaitForTopWindow(edsim.Id(), L"#32770", kTimeoutMs, "edsim's error box");
  const MessageBoxView view = ReadMessageBox(box);
  context.checks.Equal("the error box's caption", Narrow(view.caption), "edsim");
  context.checks.Equal("the error box's text", Narrow(view.text),
                       "edsim: " + Narrow(missing) + ": cannot open the file");
  context.checks.That(view.hasIcon, "the error box shows an icon");
  PressOk(box);
  context.checks.Equal("edsim's exit code after the box", edsim.WaitExit(kTimeoutMs, "edsim"), DWORD{1});
}

// A level, its picture and the saved level in a folder whose name no ANSI code page of the West holds.
void OpensAndWritesAnyPath(Context& context, const std::wstring& folder) {
  const std::wstring level = folder + L"\\room é.json";
  const std::wstring picture = folder + L"\\図.svg";
  const std::wstring saved = folder + L"\\保存.json";
  if (!CopyFileW(context.level.c_str(), level.c_str(), FALSE)) throw Fatal("cannot copy the level to " + Narrow(level));
  DeleteFileW(picture.c_str());
  DeleteFileW(saved.c_str());
  Process edsim =
      Process::Start(context.edsim, Quote(level) + L" --svg " + Quote(picture) + L" --save-on-exit " + Quote(saved));
  const HWND window = WaitForTopWindow(edsim.Id(), simulator::kServerWindowClass, kTimeoutMs, "edsim's window");
  context.checks.Equal("the title bar", Narrow(TextOf(window)), "edsim - JED.App - " + Narrow(level));
  PostMessageW(window, WM_CLOSE, 0, 0);
  context.checks.Equal("edsim's exit code", edsim.WaitExit(kTimeoutMs, "edsim"), DWORD{0});
  context.checks.That(ReadBytes(saved) == ReadBytes(context.level), "the saved level is the level loaded");
  context.checks.That(ReadBytes(picture).starts_with("<svg "), "the picture is written");
}

// A second edsim while one serves "JED.App": refused with a message that names the first, before it opens
// a window; the first goes on serving.
void RefusesASecondServer(Context& context) {
  Checks& checks = context.checks;
  Process first = Process::Start(context.edsim, Quote(context.level));
  const HWND window = WaitForTopWindow(first.Id(), simulator::kServerWindowClass, kTimeoutMs, "edsim's window");
  const std::wstring errorPath = context.OutFile(context.name + L"-second-edsim.txt");
  {
    const win32::UniqueFileHandle error = InheritableFile(errorPath);
    Process second = Process::Start(context.edsim, L"", {.ownHandles = true, .error = error.Get()});
    checks.Equal("the second edsim's exit code", second.WaitExit(kTimeoutMs, "the second edsim"), DWORD{1});
  }
  checks.Equal("what the second edsim says", ReadBytes(errorPath),
               "edsim: another edsim serves \"JED.App\" for this user already (process " + std::to_string(first.Id()) +
                   ", showing " + Narrow(context.level) +
                   "): close its window, or run edsim --quit, and start this one again\r\n");
  const std::vector<HWND> windows = EveryTopWindow();
  checks.Equal(
      "edsim windows",
      std::count_if(windows.begin(), windows.end(), [](HWND w) { return ClassOf(w) == simulator::kServerWindowClass; }),
      std::ptrdiff_t{1});
  PostMessageW(window, WM_CLOSE, 0, 0);
  checks.Equal("the first edsim's exit code", first.WaitExit(kTimeoutMs, "edsim"), DWORD{0});
}

// edsim.exe as a Windows program: no console window of its own, its output where it was sent, an error
// with nowhere to go in a message box, a second edsim refused while one serves, and a level, its picture
// and the saved level under a CJK path.
void EdsimProgram(Context& context) {
  OpensNoConsole(context);
  WritesWhereItWasSent(context);
  RefusesASecondServer(context);
  const std::wstring folder = context.OutFile(context.name + L" 関卡");
  CreateDirectoryW(folder.c_str(), nullptr);
  ShowsAnEndingErrorInABox(context, folder + L"\\missing.json");
  OpensAndWritesAnyPath(context, folder);
}
const RegisterScenario kEdsimProgram(L"edsim-program", {EdsimProgram});

}  // namespace
}  // namespace e2e
