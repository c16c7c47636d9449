#pragma once
// Starting the programs under test and waiting for them, with a time-out on every wait.

#include <windows.h>

#include <string>

#include "win32/Handles.h"
#include "win32/Utf16.h"

namespace e2e {

// The driver's texts are UTF-8, the windows' UTF-16.
using win32::Narrow;
using win32::Widen;

// A started program. A process that is still running when its Process goes away is terminated, so a
// scenario that fails half-way leaves nothing behind.
class Process {
public:
  // Starts exe with the command-line arguments args (already quoted as needed); throws Fatal.
  static Process Start(const std::wstring& exe, const std::wstring& args);

  Process(Process&&) = default;
  Process& operator=(Process&&) = default;
  ~Process();

  DWORD Id() const { return id_; }
  DWORD MainThreadId() const { return threadId_; }
  bool Running() const;
  // Ends the process at once, as a crash would.
  void Terminate();
  // Waits at most timeoutMs for the process to end and returns its exit code; throws Fatal on time-out.
  DWORD WaitExit(DWORD timeoutMs, const std::string& what);
  // Waits until the process's main thread waits for input (its first window is up).
  void WaitIdle(DWORD timeoutMs);
  // The processor time the process has used so far, user and kernel, in seconds.
  double CpuSeconds() const;
  // The machine type in the PE header of the program the process runs (IMAGE_FILE_MACHINE_AMD64 or
  // IMAGE_FILE_MACHINE_I386); throws Fatal when it cannot be read.
  WORD Machine() const;

private:
  Process(win32::UniqueKernelHandle process, DWORD id, DWORD threadId)
      : process_(std::move(process)), id_(id), threadId_(threadId) {}

  win32::UniqueKernelHandle process_;
  DWORD id_ = 0;
  DWORD threadId_ = 0;
};

// The machine type of the driver's own build, and of the other Windows build's.
inline constexpr WORD kOwnMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
inline constexpr WORD kOtherMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;

// Throws Fatal unless the process runs a program built for `machine`; `program` names it.
void ExpectMachine(const Process& process, WORD machine, const std::string& program);

// Runs a program to its end and returns its exit code.
DWORD Run(const std::wstring& exe, const std::wstring& args, DWORD timeoutMs);

// Quotes one command-line argument the way the C run-time parses it back.
std::wstring Quote(const std::wstring& arg);

}  // namespace e2e
