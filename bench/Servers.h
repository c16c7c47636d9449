#pragma once
// Windows only: the servers the cross-process benchmarks talk to, each started here, so that its
// processor time can be read, and attached to as the tool attaches.

#include <windows.h>

#include <string>

#include "automation/OleVariant.h"
#include "comserver/ProgIdTakeover.h"
#include "tests/e2e/harness/Process.h"

namespace bench {

inline constexpr DWORD kServerTimeoutMs = 60000;

// The owner of the benchmarks' takeovers; a bench program gives back what a killed run left first.
inline constexpr const char* kRegistrationOwner = "vorlane bench";

// While it lives, the program is the registered local server of the class: the class's ProgID is taken
// over, and given back at its end.
class Registration {
public:
  Registration(const std::wstring& exe, const comserver::ServerClass& server);

private:
  comserver::ProgIdTakeover takeover_;
};

// One edsim.exe holding a level file, attached to; on Finish it saves the level and ends. edsim must be
// registered as "JED.App".
class RunningEditor {
public:
  RunningEditor(const std::wstring& edsim, const std::string& level, const std::string& saved);
  const automation::OleVariant& App() const { return app_; }
  HWND Window() const { return window_; }
  double CpuSeconds() const { return process_.CpuSeconds(); }
  // Lets go of the editor, has it save and end; the level it saved, as text.
  std::string Finish();

private:
  std::wstring edsim_;
  std::string saved_;
  e2e::Process process_;
  HWND window_ = nullptr;
  automation::OleVariant app_;
};

// The do-nothing server (NullServer.h), registered while it runs, attached to by its ProgID.
class RunningNullServer {
public:
  explicit RunningNullServer(const std::wstring& exe);
  const automation::OleVariant& App() const { return app_; }
  double CpuSeconds() const { return process_.CpuSeconds(); }
  // Lets go of its objects, after which it ends; throws when it does not end well.
  void Finish();

private:
  Registration registration_;
  e2e::Process process_;
  automation::OleVariant app_;
};

// A program that lies beside this one.
std::wstring Beside(const std::wstring& name);

}  // namespace bench
