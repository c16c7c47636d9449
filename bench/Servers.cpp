/*
 * Starts the editor or the do-nothing server as a process of its own, attaches to it and later
 * shuts it down in an orderly way. Construction ends with the attach, and Finish begins by
 * dropping that reference, then waits for the process and throws unless it exits with 0. The
 * timeouts turn a hung server into an error.
 */
#include "bench/Servers.h"
#include "comserver/AttachWhenReachable.h"

#include <chrono>

#include "bench/NullServer.h"
#include "simulator/edsim/WindowNames.h"
#include "simulator/model/LevelFile.h"
#include "tests/e2e/harness/Remote.h"
#include "win32/Module.h"

namespace bench {

Registration::Registration(const std::wstring& exe, const comserver::ServerClass& server)
    : takeover_(comserver::ProgIdTakeover::Take(server, "\"" + e2e::Narrow(exe) + "\"", kRegistrationOwner)) {}

RunningEditor::RunningEditor(const std::wstring& edsim, const std::string& level, const std::string& saved)
    : edsim_(edsim),
      saved_(saved),
      process_(e2e::Process::Start(
          edsim_, e2e::Quote(e2e::Widen(level)) + L" --save-on-exit " + e2e::Quote(e2e::Widen(saved)))) {
  // Attaching before its window shows could start another edsim, with an empty level.
  window_ = e2e::WaitForTopWindow(process_.Id(), simulator::kServerWindowClass, kServerTimeoutMs, "edsim's window");
  app_ = comserver::AttachWhenReachable(std::chrono::seconds(10));
}

std::string RunningEditor::Finish() {
  app_.Clear();
  // The quit request goes through a second edsim process, so two exits have to succeed.
  if (e2e::Run(edsim_, L"--quit", kServerTimeoutMs) != 0) throw rtl::Exception("edsim --quit failed");
  if (process_.WaitExit(kServerTimeoutMs, "edsim") != 0) throw rtl::Exception("edsim ended with an error");
  // Read only after edsim has exited, so that the save is over. Loading and formatting again gives
  // text that compares directly with FormatLevel output.
  return simulator::FormatLevel(simulator::LoadLevelFile(saved_));
}

RunningNullServer::RunningNullServer(const std::wstring& exe)
    : registration_(exe, kNullServerClass), process_(e2e::Process::Start(exe, L"")) {
  app_ = comserver::AttachWhenReachable(std::chrono::seconds(10), kNullServerProgId);
}

void RunningNullServer::Finish() {
  // No quit command is sent; this release is what lets the wait below finish.
  app_.Clear();
  if (process_.WaitExit(kServerTimeoutMs, "the do-nothing server") != 0)
    throw rtl::Exception("the do-nothing server ended with an error");
}

std::wstring Beside(const std::wstring& name) {
  const std::wstring self = win32::ModulePath();
  // Keeps the folder with its separator: "C:\b\x.exe" and "y.exe" give "C:\b\y.exe". Without a
  // separator, npos + 1 is 0 and the name stands alone.
  return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

}  // namespace bench
