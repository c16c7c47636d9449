/*
 * Runs edsim as a child process and watches it from outside. A start depends on its order: a first
 * run registers edsim and must end with code 0, a second one opens the level, and the constructor
 * returns only after the bitness, the window and an attach have been dealt with. From then on the
 * waits poll the window, either through the text of its status line or through a registered
 * message that edsim answers. The helpers below the class serve these waits and other readers of
 * the status line.
 */
#include "Editor.h"

#include "Remote.h"
#include "comserver/AttachWhenReachable.h"
#include "simulator/edsim/WindowNames.h"

#include <cwctype>

namespace e2e {
namespace {

constexpr DWORD kEditorTimeoutMs = 15000;

void RunEditor(const Context& context, const wchar_t* command) {
  const DWORD code = Run(context.edsim, command, kEditorTimeoutMs);
  if (code != 0) throw Fatal(Narrow(L"edsim " + std::wstring(command)) + " ended with " + std::to_string(code));
}

// Run waits for the registering process to end, so registration is complete before the second
// process starts. The level is quoted here, but the further arguments go in as given, so the
// caller quotes them.
Process RegisterAndStart(const Context& context, const std::wstring& arguments) {
  RunEditor(context, L"/register");
  return Process::Start(context.edsim, Quote(context.level) + L" " + arguments);
}

}  // namespace

void Editor::Unregister(const Context& context) { RunEditor(context, L"/unregister"); }

Editor::Editor(const Context& context, const std::wstring& arguments) : process_(RegisterAndStart(context, arguments)) {
  ExpectMachine(process_, context.acrossBitness ? kOtherMachine : kOwnMachine, "edsim.exe");
  // Its class object is registered before its window shows.
  window_ = WaitForTopWindow(process_.Id(), simulator::kServerWindowClass, kEditorTimeoutMs, "edsim's window");
  // The tool attaches once, at its start: make sure that an attach reaches this edsim by then.
  (void)comserver::AttachWhenReachable(std::chrono::milliseconds(kEditorTimeoutMs));
}

bool Editor::WaitToShow(size_t sectors, DWORD timeoutMs) const {
  const HWND status = StatusLineOf(window_);
  return WaitFor(timeoutMs, [&] { return CountsSectors(TextOf(status), sectors); });
}

bool Editor::WaitForCurrentPicture(DWORD timeoutMs) const {
  static const UINT question = RegisterWindowMessageW(simulator::kPictureCurrentMessage);
  // Asking is bounded to one second a try, so a hung edsim cannot block the driver; a failed or
  // late answer counts as no, and the question is put again until the time is up.
  return question != 0 && WaitFor(timeoutMs, [&] {
           DWORD_PTR answer = 0;
           return SendMessageTimeoutW(window_, question, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0 && answer == 1;
         });
}

void Editor::Close(Checks& checks) {
  // Posted, not sent: the driver goes straight on to wait for the exit.
  PostMessageW(window_, WM_CLOSE, 0, 0);
  checks.Equal("edsim's exit code", process_.WaitExit(kEditorTimeoutMs, "edsim"), DWORD{0});
}

HWND StatusLineOf(HWND edsimWindow) {
  for (const HWND child : Descendants(edsimWindow))
    if (ClassOf(child) == L"Static") return child;
  throw Fatal("edsim's window has no status line");
}

bool CountsSectors(const std::wstring& status, size_t sectors) {
  // The text without the plural s matches "1 sector" and "2 sectors" alike. For 2 sectors, "12
  // sectors" holds a match at index 1, but the digit before it rules it out and the search goes
  // on.
  const std::wstring counted = std::to_wstring(sectors) + L" sector";
  for (size_t at = status.find(counted); at != std::wstring::npos; at = status.find(counted, at + 1))
    if (at == 0 || !std::iswdigit(status[at - 1])) return true;
  return false;
}

}  // namespace e2e
