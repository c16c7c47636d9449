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

// How a program is started. By default as from this driver: sharing its console and its standard handles.
struct Launch {
  DWORD flags = 0;  // CreateProcess's creation flags, such as CREATE_NEW_CONSOLE
  // The standard handles given instead, inheritable ones; null ones leave the program without that
  // handle, as a program that the shell starts has none.
  bool ownHandles = false;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
};

// A started program. A process that is still running when its Process goes away is terminated, so a
// scenario that fails half-way leaves nothing behind.
class Process {
public:
  // Starts exe with the command-line arguments args (already quoted as needed); throws Fatal.
  static Process Start(const std::wstring& exe, const std::wstring& args, const Launch& launch = {});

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
DWORD Run(const std::wstring& exe, const std::wstring& args, DWORD timeoutMs, const Launch& launch = {});

// A new file, replacing one of that path, that a started program may write its standard output or errors
// to (Launch::output, Launch::error); throws Fatal.
win32::UniqueFileHandle InheritableFile(const std::wstring& path);

// What each program running in the prefix is doing, thread by thread, as Wine's debugger backtraces it
// (Wine's own programs left out): for a scenario that stops waiting on a program,
// to tell where that program, or one it waits for, is stuck. Empty when the debugger cannot tell.
std::string StacksOfThePrograms();

// Quotes one command-line argument the way the C run-time parses it back.
std::wstring Quote(const std::wstring& arg);

}  // namespace e2e
