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

// {6D0B3F52-8E4A-4F1C-9B7D-2A5E61C0D4F3}: the class jedrec registers under "JED.App" while it serves.
extern const CLSID kRecorderClassId;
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

private:
  win32::UniqueKernelHandle running_;
  win32::UniqueKernelHandle stop_;
};

// Whether a jedrec serves now, in this session.
bool RecorderRunning();

// Takes "JED.App" over; what it named before, for record to pass the calls on to.
comserver::ProgIdTakeover TakeOver();

// Serves until the window is closed or jedrec stop is run.
void Serve(comserver::LocalServer& server, const RunningRecorder& running, const Serving& serving);

// Asks the running jedrec to end and waits for it (up to 30 s). 0 when it ended, 1 when none ran, 2 when
// it did not end in time.
int StopRunningRecorder();

}  // namespace recorder
