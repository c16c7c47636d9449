/*
 * Starts child programs for the tests and ties each one's life to a Process object, so that
 * leaving a scope, by return or by exception, also ends the child. Start quotes the program's
 * path, launches it and keeps the process handle with the process and thread ids; waiting,
 * polling, CPU time and termination all work on that handle. Run chains Start and WaitExit for
 * programs that are expected to end by themselves. Text is UTF-16 towards Windows and UTF-8 in
 * messages.
 */
#include "Process.h"

#include "Check.h"

#include <tlhelp32.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace e2e {

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    // The handle held so far moves into a temporary, whose destructor closes it at the end of this
    // block; other is left empty.
    Handle old(std::exchange(h_, other.release()));
  }
  return *this;
}

Handle::~Handle() {
  if (*this) CloseHandle(h_);
}

HANDLE Handle::release() { return std::exchange(h_, nullptr); }

Process Process::Start(const std::wstring& exe, const std::wstring& args, const Launch& launch) {
  // Only the program's path is quoted here. Arguments with spaces or quotes must already have gone
  // through Quote.
  std::wstring line = Quote(exe) + L" " + args;
  // CreateProcessW may write into its command line, so it gets a mutable, terminated copy instead
  // of the string's own text.
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (launch.ownHandles) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = launch.output;
    startup.hStdError = launch.error;
  }
  PROCESS_INFORMATION info{};
  // The flag that makes handles inheritable follows ownHandles: without inheritance the child
  // could not use the output and error handles set above.
  if (!CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, launch.ownHandles, launch.flags, nullptr, nullptr,
                      &startup, &info)) {
    throw Fatal("cannot start " + Narrow(line) + " (error " + std::to_string(GetLastError()) + ")");
  }
  // Closes the thread handle on return; only the thread's id is kept.
  Handle thread(info.hThread);
  return Process(Handle(info.hProcess), info.dwProcessId, info.dwThreadId);
}

Process::~Process() {
  if (process_) Terminate();
}

// Does nothing for a process that has already ended, so its own exit code stays. Otherwise the
// code becomes 1, and the wait is there because TerminateProcess returns before the process is
// gone.
void Process::Terminate() {
  if (!Running()) return;
  TerminateProcess(process_.get(), 1);
  WaitForSingleObject(process_.get(), 5000);
}

// A wait of zero milliseconds is a poll: a process handle is signalled once the process has ended.
bool Process::Running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

// A timeout throws but leaves the process running; in Run, unwinding then destroys the Process,
// which terminates it.
DWORD Process::WaitExit(DWORD timeoutMs, const std::string& what) {
  if (WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) {
    throw Fatal(what + " did not end within " + std::to_string(timeoutMs) + " ms");
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

void Process::WaitIdle(DWORD timeoutMs) { WaitForInputIdle(process_.get(), timeoutMs); }

namespace {

double Seconds(const FILETIME& kernel, const FILETIME& user) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // Kernel 5,000,000 and user 10,000,000 ticks give 1.5 seconds.
  const auto ticks = [](const FILETIME& t) { return (ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;  // 100 ns units
}

}  // namespace

// Wine answers GetProcessTimes for another process with next to nothing, but the times of each of its
// threads truly; the sum over the live threads misses threads that have ended, which GetProcessTimes
// counts on Windows. So: the larger of the two.
double Process::CpuSeconds() const {
  FILETIME created, exited, kernel, user;
  double process = 0;
  if (GetProcessTimes(process_.get(), &created, &exited, &kernel, &user)) process = Seconds(kernel, user);
  double threads = 0;
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot && Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    // The snapshot holds the threads of the whole system, so those of other processes are passed
    // over.
    if (entry.th32OwnerProcessID != id_) continue;
    const Handle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
    // A thread that can no longer be opened, such as one that ended after the snapshot, adds
    // nothing.
    if (thread && GetThreadTimes(thread.get(), &created, &exited, &kernel, &user)) threads += Seconds(kernel, user);
  }
  return std::max(process, threads);
}

DWORD Run(const std::wstring& exe, const std::wstring& args, DWORD timeoutMs, const Launch& launch) {
  Process process = Process::Start(exe, args, launch);
  return process.WaitExit(timeoutMs, Narrow(exe + L" " + args));
}

std::wstring Quote(const std::wstring& arg) {
  // An empty argument still needs quotes, or it would vanish from the command line. Backslashes
  // alone need none.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: double them there, and escape the quote.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures, the second fills. With an explicit length no terminator is
  // counted, and a length of zero is an error to the API, hence the early return.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace e2e
