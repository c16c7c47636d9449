/*
 * Starts programs, watches them and ends them, and gathers facts about them for checks and error
 * messages. A Process owns its program: whatever still runs when the object goes is terminated, so
 * a scenario that throws Fatal leaves no program of its own behind. Run is built on this and
 * combines a start with a wait for the exit code. Machine reads the program's file, not the
 * process, to tell its bitness. StacksOfThePrograms runs the Wine debugger through Run, with files
 * as its input and output.
 */
#include "Process.h"

#include "Check.h"

#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace e2e {
namespace {

constexpr int kStartTries = 3;

}  // namespace

// The program is named twice: as the module to start and, quoted, as the first word of its command
// line. The arguments are appended unchanged, so any quoting in them is the caller's job.
Process Process::Start(const std::wstring& exe, const std::wstring& args, const Launch& launch) {
  std::wstring line = Quote(exe) + L" " + args;
  // CreateProcessW may write to its command line, so it gets a copy that can be changed and ends
  // in a null character.
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The handles given must be inheritable, as those from InheritableFile are. Without ownHandles
  // the child inherits no handles at all.
  if (launch.ownHandles) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = launch.input;
    startup.hStdOutput = launch.output;
    startup.hStdError = launch.error;
  }
  PROCESS_INFORMATION info{};
  // Under Wine on a loaded machine a new process now and then ends before its start is complete, and
  // CreateProcess fails with ERROR_INTERNAL_ERROR: such a start is tried again, a few times.
  for (int tries = 1;; ++tries) {
    if (CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, launch.ownHandles, launch.flags, nullptr, nullptr,
                       &startup, &info))
      break;
    // Read at once, before another call can change it. Any other error throws on the first try;
    // this one is retried after 200 ms, and the third failure throws.
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || tries == kStartTries)
      throw Fatal("cannot start " + Narrow(line) + " (error " + std::to_string(error) + ")");
    Sleep(200);
  }
  // Only the id of the main thread is kept; its handle is closed on return.
  const win32::UniqueKernelHandle thread(info.hThread);
  return Process(win32::UniqueKernelHandle(info.hProcess), info.dwProcessId, info.dwThreadId);
}

Process::~Process() {
  // An object without a handle has nothing to end.
  if (process_) Terminate();
}

void Process::Terminate() {
  // A program that has already ended keeps its own exit code; one ended here gets 1.
  // TerminateProcess returns before the process is gone, hence the wait, which is limited to 5
  // seconds.
  if (!Running()) return;
  TerminateProcess(process_.Get(), 1);
  WaitForSingleObject(process_.Get(), 5000);
}

// A wait of zero length only asks: the handle is signalled once the process has ended, so a
// timeout means that it runs.
bool Process::Running() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

// Running out of time does not end the program; that is left to the destructor or to Terminate.
DWORD Process::WaitExit(DWORD timeoutMs, const std::string& what) {
  if (WaitForSingleObject(process_.Get(), timeoutMs) != WAIT_OBJECT_0) {
    throw Fatal(what + " did not end within " + std::to_string(timeoutMs) + " ms");
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.Get(), &code);
  return code;
}

void Process::WaitIdle(DWORD timeoutMs) { WaitForInputIdle(process_.Get(), timeoutMs); }

namespace {

double Seconds(const FILETIME& kernel, const FILETIME& user) {
  // Each time comes as two 32-bit halves and must be joined before adding. 15,000,000 ticks make
  // 1.5 seconds.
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
  if (GetProcessTimes(process_.Get(), &created, &exited, &kernel, &user)) process = Seconds(kernel, user);
  double threads = 0;
  // The snapshot holds the threads of the whole system, so the loop picks out this process's own
  // by their owner.
  const win32::UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  // Thread32First fails unless the size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot && Thread32First(snapshot.Get(), &entry); more;
       more = Thread32Next(snapshot.Get(), &entry)) {
    if (entry.th32OwnerProcessID != id_) continue;
    const win32::UniqueKernelHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
    // A thread that ended after the snapshot may no longer open; it then adds nothing.
    if (thread && GetThreadTimes(thread.Get(), &created, &exited, &kernel, &user)) threads += Seconds(kernel, user);
  }
  return std::max(process, threads);
}

WORD Process::Machine() const {
  std::wstring image(MAX_PATH, L'\0');
  DWORD length = static_cast<DWORD>(image.size());
  if (!QueryFullProcessImageNameW(process_.Get(), 0, image.data(), &length))
    throw Fatal("cannot tell which program process " + std::to_string(id_) + " runs");
  // The length that comes back leaves out the closing null, so this cuts off the unused rest of
  // the buffer.
  image.resize(length);
  const win32::UniqueFileHandle file(
      CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  IMAGE_DOS_HEADER dos{};
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  // A short read counts as a failure, so a truncated file cannot pass with half-filled headers.
  const auto read = [&](void* into, DWORD size) {
    DWORD got = 0;
    return ReadFile(file.Get(), into, size, &got, nullptr) && got == size;
  };
  // The order matters, as each read goes on from where the last one stopped: the DOS header gives
  // the offset of the PE signature, and the file header with the machine type follows directly
  // after that.
  if (!file || !read(&dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      SetFilePointer(file.Get(), dos.e_lfanew, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !read(&signature, sizeof signature) || signature != IMAGE_NT_SIGNATURE || !read(&header, sizeof header))
    throw Fatal("cannot read the PE header of " + Narrow(image));
  return header.Machine;
}

namespace {

std::string MachineName(WORD machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_AMD64: return "x86_64";
    case IMAGE_FILE_MACHINE_I386: return "i686";
    default: return "machine " + std::to_string(machine);
  }
}

}  // namespace

void ExpectMachine(const Process& process, WORD machine, const std::string& program) {
  const WORD runs = process.Machine();
  if (runs != machine)
    throw Fatal(program + " is a program for " + MachineName(runs) + ", not for " + MachineName(machine));
}

DWORD Run(const std::wstring& exe, const std::wstring& args, DWORD timeoutMs, const Launch& launch) {
  // When WaitExit throws, the destructor of this local ends the program, so a run that takes too
  // long does not linger.
  Process process = Process::Start(exe, args, launch);
  return process.WaitExit(timeoutMs, Narrow(exe + L" " + args));
}

win32::UniqueFileHandle InheritableFile(const std::wstring& path) {
  // The TRUE makes the handle inheritable, which a child needs to use it as its output.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  win32::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw Fatal("cannot write " + Narrow(path));
  return file;
}

// This only adds detail to another error's message, so a Fatal on the way gives an empty text
// instead of hiding that error.
std::string StacksOfThePrograms() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // A result above MAX_PATH would be the size needed, with no path stored.
  if (length == 0 || length > MAX_PATH) return "";
  const std::wstring commands = std::wstring(folder) + L"e2e-stacks-commands.txt",
                     printed = std::wstring(folder) + L"e2e-stacks.txt";
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  {
    // The inner block closes the file before it is opened again below; while this handle is open,
    // its share mode of 0 would refuse a second one.
    const win32::UniqueFileHandle out(
        CreateFileW(commands.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const char kCommands[] = "bt all\nquit\n";
    DWORD written = 0;
    if (!out || !WriteFile(out.Get(), kCommands, sizeof kCommands - 1, &written, nullptr)) return "";
  }
  try {
    // Both handles close at the end of the try block, before the printed text is read.
    const win32::UniqueFileHandle in(CreateFileW(commands.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherited,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const win32::UniqueFileHandle out = InheritableFile(printed);
    Run(L"C:\\windows\\system32\\winedbg.exe", L"", 30000,
        Launch{.ownHandles = true, .input = in.Get(), .output = out.Get(), .error = out.Get()});
  } catch (const Fatal&) {
    return "";
  }
  // Sections begin "Backtracing for thread 0130 in process 012c (C:\windows\syswow64\start.exe):".
  std::ifstream read{std::filesystem::path(printed)};
  std::string stacks, line;
  // Lines before the first section are dropped, and each section's heading decides for the lines
  // up to the next one.
  bool keep = false;
  while (std::getline(read, line)) {
    while (line.starts_with("Wine-dbg>")) line.erase(0, 9);  // the prompt stands before what a command prints
    if (line.starts_with("Backtracing for thread")) {
      // Skipping the space and the bracket leaves the path at the start. The program in the
      // example above lies under C:\windows\, so its section is left out.
      const size_t path = line.find(" (");
      const std::string program = path == std::string::npos ? "" : line.substr(path + 2);
      keep = !program.starts_with("C:\\windows\\");
    }
    if (keep && !line.empty()) stacks += line + "\n";
  }
  return stacks;
}

// Quotes an argument so that the usual Windows parsing gives it back unchanged. An empty one
// becomes a pair of quotes, since it would otherwise vanish, and one without spaces, tabs or
// quotes stays as it is, backslashes included.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  // Backslashes are held back and counted until the next character shows how many to write: a\b c
  // keeps its single one, while a"b becomes "a\"b".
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

}  // namespace e2e
