// The user's README tells how to make a recording with jedrec: this scenario reads those steps from the
// README.md of the unpacked zip and follows them as written, in their order, from the zip's folder, so
// that the README cannot drift from what works.
//
// The steps are the section "When the editor and Vorlane disagree": its numbered list, and the text after
// it. Every line of its code blocks is a command the user types; each runs from the zip's folder, the
// folder x86_64\ read as that of the programs under test. A command either ends, with exit code 0, or
// opens its window and stays (edsim with a level, jedrec record, Vorlane). The driver's hands do what the
// steps' words ask around the commands: CREATE pressed in the tool's window, and the windows the steps
// close before a command closed then. By the end, every program a step started has ended, "JED.App" is
// registered as before the steps, and the recording holds the tool's calls. The commands the section
// names only in its text are checked against the programs of the zip and their help: the program is
// there, and its verb and options are in its --help.

#include "comserver/AttachWhenReachable.h"
#include "recorder/core/RecordingFile.h"
#include "simulator/edsim/WindowNames.h"
#include "tests/e2e/harness/Form.h"
#include "tests/e2e/harness/RegistryKeys.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"
#include "tests/e2e/harness/ToolWindow.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// How long a command may take to end or to open its window. jedrec compare answers a recording's calls
// across processes, over a thousand for a CREATE on the sample room: 42 s at a load average of 46.
constexpr DWORD kStepTimeoutMs = 120000;
constexpr const char* kSection = "When the editor and Vorlane disagree";
// The folder the README's commands name; the programs under test may be another architecture's.
constexpr const wchar_t* kReadmeFolder = L"x86_64\\";

// One command of the section, as the README writes it.
struct Command {
  int step;           // the numbered step it belongs to; 0 after the list
  std::wstring text;  // in the architecture's folder
  bool typed;         // in a code block, for the user to type; otherwise named in the text only
};

std::string Describe(const Command& command) {
  return (command.step ? "step " + std::to_string(command.step) : std::string("after the steps")) + " (" +
         Narrow(command.text) + ")";
}

std::vector<std::wstring> Words(const std::wstring& text) {
  std::wistringstream in(text);
  return {std::istream_iterator<std::wstring, wchar_t>(in), std::istream_iterator<std::wstring, wchar_t>()};
}

bool EndsWithExe(const std::wstring& word) {
  return word.size() > 4 && _wcsicmp(word.c_str() + word.size() - 4, L".exe") == 0;
}

// The program a command runs, as its file name (edsim.exe).
std::wstring ProgramOf(const Command& command) { return fs::path(Words(command.text).front()).filename().wstring(); }

// Its first argument: the verb or option that says what it does, such as stop or /unregister.
std::wstring VerbOf(const Command& command) {
  const std::vector<std::wstring> words = Words(command.text);
  return words.size() > 1 ? words[1] : L"";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in{path, std::ios::binary};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text without the line ends and spaces it ends with.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(" \r\n") + 1);
  return text;
}

// The commands of the README's section, in its order; throws Fatal when the section or its commands
// cannot be found.
std::vector<Command> ReadCommands(const std::string& readme, const std::wstring& architecture) {
  std::istringstream in(readme);
  std::string line;
  const std::string heading = std::string("## ") + kSection;
  while (std::getline(in, line) && line.substr(0, line.find_last_not_of('\r') + 1) != heading) {
  }
  if (!in) throw Fatal(std::string("README.md has no section \"") + kSection + "\": its jedrec steps cannot be found");

  const auto command = [&](int step, const std::string& text, bool typed) {
    std::wstring wide = Widen(text);
    if (wide.starts_with(kReadmeFolder)) wide = architecture + L"\\" + wide.substr(wcslen(kReadmeFolder));
    return Command{step, wide, typed};
  };
  std::vector<Command> commands;
  int step = 0;
  bool inBlock = false;
  while (std::getline(in, line) && !line.starts_with("## ")) {
    if (line.ends_with('\r')) line.pop_back();
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    const std::string text = line.substr(indent, line.find_last_not_of(' ') + 1 - indent);
    if (text.starts_with("```")) {
      inBlock = !inBlock;
      if (indent == 0) step = 0;
      continue;
    }
    if (inBlock) {
      commands.push_back(command(step, text, true));
      continue;
    }
    // A numbered item starts a step; other text at the margin follows the list.
    if (indent == 0) {
      const size_t digits = text.find_first_not_of("0123456789");
      step = digits > 0 && digits != std::string::npos && text.compare(digits, 2, ". ") == 0 ? std::stoi(text) : 0;
    }
    for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open)) {
      const size_t close = text.find('`', open + 1);
      if (close == std::string::npos) break;
      const std::string span = text.substr(open + 1, close - open - 1);
      if (!Words(Widen(span)).empty() && EndsWithExe(Words(Widen(span)).front()))
        commands.push_back(command(step, span, false));
      open = close + 1;
    }
  }
  if (std::none_of(commands.begin(), commands.end(), [](const Command& c) { return c.typed && c.step > 0; }))
    throw Fatal(std::string("README.md's section \"") + kSection + "\" has no numbered steps with commands to type");
  return commands;
}

// What the steps' words have the user close before a command: "Close Vorlane, then end the recorder",
// and, before giving "JED.App" back, "close its [edsim's] window too".
std::wstring ClosedBefore(const Command& command) {
  if (ProgramOf(command) == L"jedrec.exe" && VerbOf(command) == L"stop") return L"Vorlane.exe";
  if (ProgramOf(command) == L"edsim.exe" && VerbOf(command) == L"/unregister") return L"edsim.exe";
  return L"";
}

// A program a step started that opened its window and stays.
struct Staying {
  Command command;
  Process process;
  HWND window;
};

// The user's work in the tool's window, as step 3 asks: an axis, a length, the adjoin box, and CREATE.
void PressCreateInTool(Checks& checks, const Command& command, Process& vorlane) {
  const Form form = StartTool(vorlane);
  SetUpWindow(checks, form, 1, L"1.5", true);
  const Press press = PressCreate(form, vorlane.Id());
  if (press.box) {
    checks.That(false, Describe(command) + ": CREATE showed a box: " + Quoted(ReadMessageBox(press.box).text));
    PressOk(press.box);
  }
  checks.That(press.finished, Describe(command) + ": the run CREATE started ended");
}

class Steps {
public:
  Steps(Context& context, fs::path folder) : context_(context), folder_(std::move(folder)) {}

  // Runs a command the user types, after closing what the steps close before it.
  void Run(const Command& command) {
    Checks& checks = context_.checks;
    if (const std::wstring closed = ClosedBefore(command); !closed.empty()) Close(closed, command);
    const fs::path exe = folder_ / Words(command.text).front();
    if (!checks.That(fs::exists(exe), Describe(command) + ": " + Narrow(exe.wstring()) + " is not in the zip")) return;
    const std::wstring printed = context_.OutFile(context_.name + L"-" + std::to_wstring(++runs_) + L".txt");
    Process process = [&] {
      const win32::UniqueFileHandle output = InheritableFile(printed);
      Launch launch;
      launch.ownHandles = true;
      launch.output = launch.error = output.Get();
      const size_t space = command.text.find(L' ');
      return Process::Start(exe.wstring(), space == std::wstring::npos ? L"" : command.text.substr(space + 1), launch);
    }();
    HWND window = nullptr;
    WaitFor(kStepTimeoutMs, [&] {
      const std::vector<HWND> windows = TopWindows(process.Id());
      window = windows.empty() ? nullptr : windows.front();
      return window || !process.Running();
    });
    if (!window && !process.Running()) {
      const DWORD code = process.WaitExit(0, Describe(command));
      checks.That(code == 0, Describe(command) + " ended with exit code " + std::to_string(code) + ", having printed " +
                                 Quoted(Widen(Trimmed(ReadText(fs::path(printed))))));
      return;
    }
    if (!window)
      throw Fatal(Describe(command) + " neither ended nor opened a window within " + std::to_string(kStepTimeoutMs) +
                  " ms");
    if (ClassOf(window) == L"#32770") {
      checks.That(false, Describe(command) + " showed a box: " + Quoted(ReadMessageBox(window).text));
      PressOk(window);
      return;
    }
    if (TextOf(window) == kMainCaption) {
      PressCreateInTool(checks, command, process);
    } else {
      // A server: the tool attaches once, at its start, so make sure an attach reaches this one by then.
      // When none does ("JED.App" not registered), the step that needs it fails, in its own words.
      try {
        (void)comserver::AttachWhenReachable(std::chrono::milliseconds(kStepTimeoutMs));
      } catch (const std::exception& error) {
        checks.Note(Describe(command) + ": \"JED.App\" does not reach it (" + error.what() + ")");
      }
    }
    staying_.push_back({command, std::move(process), window});
  }

  // After the last step: every program the steps started has ended.
  void ExpectAllEnded() {
    for (Staying& program : staying_)
      context_.checks.That(!program.process.Running(),
                           Describe(program.command) + " still runs after the last step: no step ends it");
  }

private:
  void Close(const std::wstring& program, const Command& before) {
    for (Staying& running : staying_) {
      if (ProgramOf(running.command) != program || !running.process.Running()) continue;
      PostMessageW(running.window, WM_CLOSE, 0, 0);
      context_.checks.Equal(
          "closing the window of " + Describe(running.command) + " before " + Describe(before) + ": its exit code",
          running.process.WaitExit(kStepTimeoutMs, Describe(running.command)), DWORD{0});
    }
  }

  Context& context_;
  fs::path folder_;
  std::vector<Staying> staying_;
  int runs_ = 0;
};

// What the program prints for --help, once for each program.
const std::string& HelpOf(Context& context, const fs::path& exe, std::map<std::wstring, std::string>& helps) {
  if (!helps.contains(exe.wstring())) {
    const std::wstring printed = context.OutFile(context.name + L"-help-" + exe.stem().wstring() + L".txt");
    {
      const win32::UniqueFileHandle output = InheritableFile(printed);
      Launch launch;
      launch.ownHandles = true;
      launch.output = launch.error = output.Get();
      context.checks.Equal(Narrow(exe.filename().wstring()) + " --help: its exit code",
                           e2e::Run(exe.wstring(), L"--help", kStepTimeoutMs, launch), DWORD{0});
    }
    helps[exe.wstring()] = ReadText(fs::path(printed));
  }
  return helps[exe.wstring()];
}

// A command the section names in its text only: its program is in the zip, and its help names the verb
// and the options it is given.
void CheckNamed(Context& context, const fs::path& folder, const Command& command,
                std::map<std::wstring, std::string>& helps) {
  Checks& checks = context.checks;
  const std::vector<std::wstring> words = Words(command.text);
  fs::path exe = folder / words.front();
  if (!fs::path(words.front()).has_parent_path()) exe = fs::path(context.vorlane).parent_path() / words.front();
  if (!checks.That(fs::exists(exe), Describe(command) + ": " + Narrow(exe.wstring()) + " is not in the zip")) return;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string word = Narrow(words[i]);
    const bool option = word.starts_with('-') || word.starts_with('/');
    const bool verb = i == 1 && word.find_first_of(".\\") == std::string::npos;
    if (!option && !verb) continue;
    const std::string& help = HelpOf(context, exe, helps);
    bool named = false;
    for (size_t at = help.find(word); at != std::string::npos && !named; at = help.find(word, at + 1)) {
      const size_t end = at + word.size();
      named = (at == 0 || std::isspace(static_cast<unsigned char>(help[at - 1])) || help[at - 1] == '|') &&
              (end == help.size() || !std::isalnum(static_cast<unsigned char>(help[end])));
    }
    checks.That(named, Describe(command) + ": " + Narrow(exe.filename().wstring()) + " --help names no " + word);
  }
}

// The files that the steps write in the zip's folder, as the README has them do, which go to the
// scenario's own folder at the end, so that the zip's stays as unzipped, also when a step fails.
class WrittenFiles {
public:
  WrittenFiles(fs::path folder, const Context& context)
      : folder_(std::move(folder)), before_(Files()), name_(context.OutFile(context.name + L"-")) {}
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;
  ~WrittenFiles() {
    for (const fs::path& file : Written()) {
      std::error_code ignored;
      fs::rename(file, fs::path(name_ + file.filename().wstring()), ignored);
    }
  }

  std::vector<fs::path> Written() const {
    std::vector<fs::path> written;
    for (const fs::path& file : Files())
      if (!before_.contains(file)) written.push_back(file);
    return written;
  }

private:
  std::set<fs::path> Files() const {
    std::set<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
      if (entry.is_regular_file()) files.insert(entry.path());
    return files;
  }

  fs::path folder_;
  std::set<fs::path> before_;
  std::wstring name_;
};

void ReadmeSteps(Context& context) {
  Checks& checks = context.checks;
  const fs::path programs = fs::path(context.vorlane).parent_path();
  const fs::path folder = programs.parent_path();
  const std::vector<Command> commands = ReadCommands(ReadText(folder / L"README.md"), programs.filename().wstring());
  if (!SetCurrentDirectoryW(folder.c_str())) throw Fatal("cannot work in " + Narrow(folder.wstring()));

  const std::wstring keysFile = context.OutFile(context.name + L"-keys.reg");
  const auto registration = [&] {
    return Narrow(ClassOfProgId(L"JED.App")) + "\n" + Exported(L"HKCU\\Software\\Classes", keysFile) + "\n" +
           Exported(L"HKCU\\Software\\Vorlane", keysFile);
  };
  const std::string before = registration();
  const WrittenFiles written(folder, context);

  Steps steps(context, folder);
  std::map<std::wstring, std::string> helps;
  for (const Command& command : commands) {
    if (command.typed) {
      checks.Note(Describe(command));
      steps.Run(command);
    } else {
      CheckNamed(context, folder, command, helps);
    }
  }
  steps.ExpectAllEnded();
  checks.That(registration() == before, "after the steps \"JED.App\" and the user's classes are as before them");

  bool recorded = false;
  for (const fs::path& file : written.Written())
    recorded |= file.extension() == L".jsonl" && !recorder::ReadRecording(file).calls.empty();
  checks.That(recorded, "the steps left a recording that holds the tool's calls");
}
const RegisterScenario kReadmeSteps(L"readme-steps", {ReadmeSteps});

}  // namespace
}  // namespace e2e
