#pragma once
// Windows only: jedrec serving as "JED.App". While a Served lives, the ProgID is taken over for this user
// (given back on every way out, and by the next start of jedrec after a crash), each client's
// CreateInstance gets an object of `create`, and a small window tells what is going on. Serve runs the
// message loop until the window is closed or jedrec stop is run.

#include <functional>
#include <string>

#include "comserver/ProgIdTakeover.h"
#include "comserver/win32/ClassObject.h"
#include "comserver/win32/LocalServer.h"
#include "platform/com.h"
#include "win32/Handles.h"

namespace recorder {

// The program that takes "JED.App" over, as the takeover's journal names it.
inline constexpr const char* kOwnerName = "jedrec";

struct Serving {
  std::string title;                    // the window's caption
  std::function<std::string()> status;  // the window's text, asked for a few times a second
  comserver::Creator create;            // what a client's CreateInstance makes
};

// Marks this process as the running jedrec for as long as it lives, so that stop finds it and no other
// jedrec gives its takeover back. Throws rtl::Exception when another jedrec runs already.
class RunningRecorder {
public:
  RunningRecorder();
  ~RunningRecorder();
  RunningRecorder(const RunningRecorder&) = delete;
  RunningRecorder& operator=(const RunningRecorder&) = delete;
  HANDLE StopEvent() const { return stop_.Get(); }
  // The class this run registers under "JED.App", new for every run: under Wine the class object of a
  // server that was killed stays registered, unreachable, and hides every later server of its class
  // until the wineserver ends (tests/e2e/scenarios/class_object_after_kill.cpp shows it).
  const CLSID& RecorderClass() const { return class_; }

private:
  win32::UniqueKernelHandle running_;
  win32::UniqueKernelHandle stop_;
  CLSID class_{};
};

// Whether a jedrec serves now, in this session.
bool RecorderRunning();

// Takes "JED.App" over for the run; what it named before, for record to pass the calls on to.
comserver::ProgIdTakeover TakeOver(const RunningRecorder& running);
// Whether a LocalServer32 command line, as a takeover writes it, is this very jedrec.exe's.
bool IsThisRecorder(const std::string& serverCommandLine);

// Starts the guard of this process: another jedrec that, once this one has ended, gives back what it left
// taken over unless another jedrec runs by then, so that a killed recording leaves "JED.App" as it was.
// Throws rtl::Exception when the guard cannot start.
void StartGuard();
// The guard: waits for the jedrec of that process id to end, then gives back what it left.
int Guard(unsigned long recorderProcessId);

// Serves until the window is closed or jedrec stop is run.
void Serve(comserver::LocalServer& server, const RunningRecorder& running, const Serving& serving);

// Asks the running jedrec to end and waits for it (up to 30 s). 0 when it ended, 1 when none ran, 2 when
// it did not end in time.
int StopRunningRecorder();

}  // namespace recorder
