#pragma once
// The simulated editor, edsim.exe, as the tool's peer: registered in the prefix, started with a level,
// closed so that it saves what the tool built.

#include "Process.h"
#include "Scenario.h"

#include <string>

namespace e2e {

class Editor {
public:
  static void Unregister(const Context& context);

  // Registers edsim.exe as "JED.App", starts it with the sample level and further arguments, checks that
  // it is of the bitness the context says, and waits for its window.
  Editor(const Context& context, const std::wstring& arguments);
  // Closes its window, after which it saves the level when it was told where, and checks that it ends
  // with exit code 0.
  void Close(Checks& checks);
  // Ends edsim at once, as if the editor crashed.
  void Crash() { process_.Terminate(); }
  HWND Window() const { return window_; }
  // Waits until the window shows a level of that many sectors; whether it did in time. The window
  // follows a client's changes a little later, not at each call.
  bool WaitToShow(size_t sectors, DWORD timeoutMs) const;
  // Waits until edsim answers that its picture and status line show the level as it is now; whether it
  // did in time.
  bool WaitForCurrentPicture(DWORD timeoutMs) const;

private:
  Process process_;
  HWND window_ = nullptr;
};

// The status line under the views of edsim's window, which counts what the window shows.
HWND StatusLineOf(HWND edsimWindow);
// Whether a status line's text counts that many sectors.
bool CountsSectors(const std::wstring& status, size_t sectors);

}  // namespace e2e
