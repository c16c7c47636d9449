// jedrec from outside: the tool through the recorder against edsim, the replayer in the editor's place,
// and the registration the recorder takes and gives back.
//
// Through the recorder the tool must make exactly the calls edsim logs, get the same answers and leave the
// same level and window as without it; the recording must hold those calls. Replayed with the same inputs
// every call must match; with another length the first call that differs is refused, the tool shows the
// replayer's error and goes on. A registry holding another "JED.App" per user and machine-wide must hold
// exactly that again after a recording that ended, and after one that was killed: at once when its guard
// lived on, and otherwise once jedrec restore or the next jedrec record has run. A tool whose recorder or
// editor is killed reports it and ends when closed, and the tool started next reaches the editor.

#include "WindowPlaces.h"
#include "comserver/AttachWhenReachable.h"
#include "recorder/core/RecordingFile.h"
#include "tests/e2e/harness/Capture.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/Form.h"
#include "tests/e2e/harness/RegistryKeys.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"
#include "tests/e2e/harness/ToolWindow.h"
#include "tests/unit/recorder/CallLogWords.h"
#include "tests/unit/recorder/EdsimRecordings.h"

#include <tlhelp32.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>

namespace e2e {
namespace {

constexpr DWORD kRecorderTimeoutMs = 30000;

// The window's inputs of one CREATE.
struct Inputs {
  size_t axis;  // 0, 1, 2 for X, Y, Z
  std::wstring length;
  bool adjoin;
};

std::string ReadText(const std::wstring& path) {
  std::ifstream in{std::filesystem::path(path), std::ios::binary};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
  return lines;
}

// The tree's jedrec.exe: its recorder/ folder beside the tool.
std::wstring JedrecOf(const Context& context) {
  return std::filesystem::path(context.vorlane).parent_path().wstring() + L"\\recorder\\jedrec.exe";
}

// The processes that the process started.
std::vector<DWORD> ChildrenOf(DWORD parent) {
  std::vector<DWORD> children;
  const win32::UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot && Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry))
    if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
  return children;
}

// Ends the process at once and waits for it; whether there was one.
bool Terminate(DWORD pid) {
  const win32::UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  if (!process) return false;
  TerminateProcess(process.Get(), 1);
  WaitForSingleObject(process.Get(), kRecorderTimeoutMs);
  return true;
}

// jedrec running as "JED.App", started through cmd so that what it prints lands in a file. Unless told that
// no editor lies behind it, it is attached to until an attach reaches it.
class Jedrec {
public:
  Jedrec(const Context& context, const std::wstring& arguments, const std::wstring& printed, bool editorBehind = true)
      : exe_(JedrecOf(context)),
        printed_(printed),
        process_(Process::Start(L"C:\\windows\\system32\\cmd.exe",
                                L"/c \"" + Quote(exe_) + L" " + arguments + L" > " + Quote(printed) + L"\"")) {
    if (!WaitFor(kRecorderTimeoutMs, [] { return FindWindowW(L"JedrecWindow", nullptr) != nullptr; }))
      throw Fatal("jedrec's window never showed");
    // The tool attaches once, at its start: make sure that an attach reaches jedrec by then.
    if (editorBehind) (void)comserver::AttachWhenReachable(std::chrono::milliseconds(kRecorderTimeoutMs));
  }
  // Ends it as jedrec stop does; its exit code.
  DWORD Stop() {
    if (Run(exe_, L"stop", kRecorderTimeoutMs) != 0) throw Fatal("jedrec stop failed");
    return process_.WaitExit(kRecorderTimeoutMs, "jedrec");
  }
  std::string Printed() const { return ReadText(printed_); }
  // Ends this jedrec at once, as a crash would; its guard lives on unless `guardToo`, and then goes first.
  void Kill(bool guardToo = false) {
    DWORD pid = 0;
    GetWindowThreadProcessId(FindWindowW(L"JedrecWindow", nullptr), &pid);
    if (guardToo)
      for (const DWORD guard : ChildrenOf(pid)) Terminate(guard);
    if (!Terminate(pid)) throw Fatal("jedrec's process is gone");
  }

private:
  std::wstring exe_;
  std::wstring printed_;
  Process process_;
};

std::wstring EverySector(size_t sectors) {
  std::wstring list;
  for (size_t s = 0; s < sectors; ++s) list += (s ? L"," : L"") + std::to_wstring(s);
  return list;
}

// What one run of the tool left: the level edsim saved and edsim's log of the calls, the texts of the
// boxes the tool showed, and how its window ended.
struct Outcome {
  std::string level;
  std::vector<std::string> log;
  std::vector<std::wstring> boxes;
  std::wstring caption;  // of the button after the run
};

// The tool started against "JED.App", set up as the inputs say, CREATE pressed once, every box answered
// and the tool closed.
std::vector<std::wstring> PressCreateOnce(Context& context, const Inputs& inputs, std::wstring* caption = nullptr) {
  Checks& checks = context.checks;
  Process vorlane = Process::Start(context.vorlane, L"");
  const Form form = StartTool(vorlane);
  SetUpWindow(checks, form, inputs.axis, inputs.length, inputs.adjoin);
  std::vector<std::wstring> boxes;
  const Press press = PressCreate(form, vorlane.Id());
  if (press.box) {
    boxes.push_back(ReadMessageBox(press.box).text);
    PressOk(press.box);
  }
  checks.That(WaitFor(10000, [&] { return TextOf(form["CreateButton"]) == L"CREATE"; }),
              "the button reads CREATE after the run");
  if (caption) *caption = TextOf(form["CreateButton"]);
  CloseAndExpectExit(checks, form, vorlane);
  return boxes;
}

// One CREATE against edsim holding the level and started with the options (the selection among them),
// directly or through jedrec record into `recording`.
Outcome CreateAgainstEdsim(Context& context, const std::wstring& level, const std::wstring& edsimOptions,
                           const Inputs& inputs, const std::wstring& name, const std::wstring& recording = L"") {
  Context editorContext = context;
  editorContext.level = level;
  const std::wstring saved = context.OutFile(name + L"-level.json"), log = context.OutFile(name + L"-calls.txt");
  Editor editor(editorContext, edsimOptions + L" --save-on-exit " + Quote(saved) + L" --call-log " + Quote(log));
  Outcome run;
  if (recording.empty()) {
    run.boxes = PressCreateOnce(context, inputs, &run.caption);
  } else {
    Jedrec recorder(context, L"record --out " + Quote(recording), context.OutFile(name + L"-jedrec.txt"));
    run.boxes = PressCreateOnce(context, inputs, &run.caption);
    context.checks.Equal("jedrec record's exit code", recorder.Stop(), DWORD{0});
  }
  editor.Close(context.checks);
  run.level = ReadText(saved);
  run.log = Lines(ReadText(log));
  return run;
}

// The recording, in the words of edsim's log, against that log.
void CheckRecordingHoldsTheLog(Checks& checks, const std::wstring& recording, const std::vector<std::string>& log,
                               const std::string& what) {
  const recorder::Recording recorded = recorder::ReadRecording(std::filesystem::path(recording));
  const std::vector<std::string> words = recorder::InCallLogWords(recorded, log);
  checks.Equal(what + ": the recording's lines beside edsim's log", words.size(), log.size());
  for (size_t i = 0; i < std::min(words.size(), log.size()); ++i) {
    if (!checks.Equal(what + ": line " + std::to_string(i + 1) + " of edsim's log", words[i], log[i])) break;
  }
}

// CREATE through jedrec record, against CREATE directly: the same calls, level and window, and a recording
// of them; replayed with the same inputs and with another length.
void RecorderCreate(Context& context) {
  Checks& checks = context.checks;
  const Inputs inputs{1, L"1.5", true};
  const std::wstring every = L"--select " + EverySector(6);
  const std::wstring recording = context.OutFile(L"recorder-create.jsonl");

  const Outcome direct = CreateAgainstEdsim(context, context.level, every, inputs, L"recorder-direct");
  const Outcome recorded = CreateAgainstEdsim(context, context.level, every, inputs, L"recorder-recorded", recording);
  checks.That(!direct.log.empty() && direct.boxes.empty(), "without the recorder the run made calls and showed no box");
  checks.That(recorded.level == direct.level, "edsim saves the same level through the recorder as without it");
  checks.That(recorded.log == direct.log, "edsim logs the same calls and answers through the recorder as without it");
  checks.That(recorded.boxes == direct.boxes && recorded.caption == direct.caption,
              "the tool's window ends as it does without the recorder");
  CheckRecordingHoldsTheLog(checks, recording, recorded.log, "through the recorder");

  // The replay with the same inputs: every call matches, and the tool finishes as it did.
  {
    Jedrec replay(context, L"replay " + Quote(recording), context.OutFile(L"replay-same.txt"));
    std::wstring caption;
    const std::vector<std::wstring> boxes = PressCreateOnce(context, inputs, &caption);
    checks.That(boxes.empty() && caption == L"CREATE", "against the replay the tool runs through as against edsim");
    checks.Equal("jedrec replay's exit code with the same inputs", replay.Stop(), DWORD{0});
    const size_t calls = recorder::ReadRecording(std::filesystem::path(recording)).calls.size();
    checks.Equal("what jedrec replay prints", Lines(replay.Printed()).back(),
                 "replay: " + std::to_string(calls) + " of " + std::to_string(calls) + " calls matched");
  }

  // Another length: the first differing call is refused with its position, and the tool goes on.
  {
    Jedrec replay(context, L"replay " + Quote(recording), context.OutFile(L"replay-other.txt"));
    Process vorlane = Process::Start(context.vorlane, L"");
    const Form form = StartTool(vorlane);
    SetUpWindow(checks, form, inputs.axis, L"2.5", inputs.adjoin);
    for (const char* press : {"the press", "the next press"}) {
      const Press pressed = PressCreate(form, vorlane.Id());
      if (!checks.That(pressed.box != nullptr, std::string(press) + " with another length shows the error box")) break;
      const MessageBoxView view = ReadMessageBox(pressed.box);
      checks.That(view.hasIcon && view.text.find(L" differs from the recording (argument ") != std::wstring::npos &&
                      view.text.find(L"AddVertex") != std::wstring::npos,
                  std::string(press) + ": the box names the differing AddVertex (it reads " + Quoted(view.text) + ")");
      PressOk(pressed.box);
      checks.That(WaitFor(5000, [&] { return TextOf(form["CreateButton"]) == L"CREATE"; }),
                  std::string(press) + ": the button reads CREATE again");
    }
    CloseAndExpectExit(checks, form, vorlane);
    checks.Equal("jedrec replay's exit code with another length", replay.Stop(), DWORD{1});
    const std::string printed = replay.Printed();
    checks.That(printed.find("replay: call ") != std::string::npos &&
                    printed.find(" differs from the recording") != std::string::npos,
                "jedrec replay prints where the replay first differed (it printed \"" + printed + "\")");
  }
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

RECT PlaceOf(HWND window) {
  RECT place{};
  GetWindowRect(window, &place);
  return place;
}

// edsim, jedrec record and the tool, started in the order the user's README gives: the tool's window at
// its fixed place, edsim's beside it and jedrec's beside both, each on the screen and none over another.
void WindowsApart(Context& context) {
  Checks& checks = context.checks;
  Editor editor(context, L"--select 0,1,2,3,4,5");
  Jedrec recorder(context, L"record --out " + Quote(context.OutFile(L"windows-apart.jsonl")),
                  context.OutFile(L"windows-apart-jedrec.txt"));
  Process vorlane = Process::Start(context.vorlane, L"");
  const Form form = StartTool(vorlane);
  const struct {
    const char* name;
    RECT place;
  } windows[] = {{"the tool's window", PlaceOf(form.window)},
                 {"edsim's window", PlaceOf(editor.Window())},
                 {"jedrec's window", PlaceOf(FindWindowW(L"JedrecWindow", nullptr))}};
  const window_places::ToolWindow& fixed = window_places::kToolWindow;
  checks.Equal("the tool's window, where its form puts it", Text(windows[0].place),
               Text({fixed.left, fixed.top, fixed.left + fixed.width, fixed.top + fixed.height}));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(form.window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcWork;
  for (size_t i = 0; i < std::size(windows); ++i) {
    const RECT& place = windows[i].place;
    checks.That(place.left >= screen.left && place.top >= screen.top && place.right <= screen.right &&
                    place.bottom <= screen.bottom,
                std::string(windows[i].name) + " " + Text(place) + " lies on the screen " + Text(screen));
    for (size_t j = i + 1; j < std::size(windows); ++j) {
      RECT both;
      checks.That(!IntersectRect(&both, &place, &windows[j].place), std::string(windows[i].name) + " " + Text(place) +
                                                                        " covers nothing of " + windows[j].name + " " +
                                                                        Text(windows[j].place));
    }
  }
  Capture::Of(screen).SavePng(context.OutFile(context.name + L"-" + std::to_wstring(context.ppi) + L"ppi.png"));
  // jedrec scales its window, 480 x 140 pixels at 96 pixels per inch, by the density it runs at.
  const RECT& jedrec = windows[2].place;
  checks.Equal("jedrec's window at " + std::to_string(context.ppi) + " pixels per inch",
               std::to_string(jedrec.right - jedrec.left) + "x" + std::to_string(jedrec.bottom - jedrec.top),
               std::to_string(MulDiv(480, context.ppi, 96)) + "x" + std::to_string(MulDiv(140, context.ppi, 96)));
  CloseAndExpectExit(checks, form, vorlane);
  checks.Equal("jedrec record's exit code", recorder.Stop(), DWORD{0});
  editor.Close(checks);
}
const RegisterScenario kWindowsApart(L"windows-apart", {WindowsApart});

// The recordings of tests/recordings that edsim answered, each made through the recorder against edsim and
// held against edsim's own log of the run, the tool showing the boxes its calls imply; the recording and its
// inputs are left in out/recordings/, where scripts/update-recordings takes them from.
void Recordings(Context& context) {
  const std::filesystem::path examples = std::filesystem::path(context.level).parent_path();
  const std::wstring folder = context.OutFile(L"recordings");
  std::filesystem::create_directories(std::filesystem::path(folder));
  for (const recorder::EdsimRecording& made : recorder::EdsimRecordings()) {
    const std::wstring name = Widen(made.name), recording = folder + L"\\" + name + L".jsonl";
    std::wstring edsimOptions;
    for (const std::string& argument : recorder::EdsimArguments(made))
      edsimOptions += (edsimOptions.empty() ? L"" : L" ") + Quote(Widen(argument));
    const Inputs inputs{static_cast<size_t>(std::string_view("XYZ").find(made.axis)), Widen(made.length), made.adjoin};
    const Outcome run =
        CreateAgainstEdsim(context, (examples / made.level).wstring(), edsimOptions, inputs, name, recording);
    std::vector<std::string> boxes;
    for (const std::wstring& box : run.boxes) boxes.push_back(Narrow(box));
    context.checks.That(boxes == recorder::ImpliedBoxTexts(recorder::ReadRecording(std::filesystem::path(recording))),
                        std::string(made.name) + ": the tool shows the boxes the recording implies");
    CheckRecordingHoldsTheLog(context.checks, recording, run.log, made.name);
    std::ofstream file{std::filesystem::path(folder + L"\\" + name + L".inputs.json"), std::ios::binary};
    file << "{\"axis\": \"" << made.axis << "\", \"length\": \"" << made.length
         << "\", \"adjoin\": " << (made.adjoin ? "true" : "false") << "}\n";
  }
}

// --- From a recording to the user's case ------------------------------------------------------------

// jedrec run to its end, what it printed (standard output and errors) written to a file; its exit code.
DWORD RunJedrec(const Context& context, const std::wstring& arguments, const std::wstring& printed) {
  const win32::UniqueFileHandle output = InheritableFile(printed);
  Launch launch;
  launch.ownHandles = true;
  launch.output = launch.error = output.Get();
  return Run(JedrecOf(context), arguments, kRecorderTimeoutMs, launch);
}

size_t LinesWith(const std::string& text, const std::string& words) {
  size_t count = 0;
  for (const std::string& line : Lines(text)) count += line.find(words) != std::string::npos;
  return count;
}

// A recording against edsim answering otherwise (counts as text, normals of length 2): jedrec level writes
// its level and inputs, jedrec compare finds exactly those differences (and none in a recording made against
// edsim as it answers by default), and edsim draws the level.
void RecorderCase(Context& context) {
  Checks& checks = context.checks;
  const std::filesystem::path examples = std::filesystem::path(context.level).parent_path();
  const std::wstring recording = context.OutFile(L"case.jsonl");
  const Inputs inputs{2, L"1.5", true};
  CreateAgainstEdsim(context, (examples / L"box.json").wstring(),
                     L"--select 0 --answer NVertices:str --normal-length 2", inputs, L"case", recording);
  const recorder::Recording recorded = recorder::ReadRecording(std::filesystem::path(recording));

  const std::wstring level = context.OutFile(L"case-level.json");
  checks.Equal(
      "jedrec level's exit code",
      RunJedrec(context, L"level " + Quote(recording) + L" --out " + Quote(level), context.OutFile(L"case-level.txt")),
      DWORD{0});
  const std::string inputsText = ReadText(context.OutFile(L"case-level.inputs.json"));
  checks.That(inputsText.starts_with(R"({"axis":"Z","length":"1.5","adjoin":true)"),
              "the inputs are those of the run (they read " + inputsText + ")");
  const std::string levelText = ReadText(level);
  checks.That(levelText.find(R"("normal": [0.0, 0.0, 2.0])") != std::string::npos,
              "the level holds the normals as the editor answered them");

  const std::wstring printed = context.OutFile(L"case-compare.txt");
  checks.Equal("jedrec compare's exit code where edsim answers otherwise",
               RunJedrec(context, L"compare " + Quote(recording) + L" --edsim " + Quote(context.edsim), printed),
               DWORD{1});
  const std::string report = ReadText(printed);
  size_t counts = 0;
  for (const recorder::Call& call : recorded.calls) counts += call.member == "NVertices";
  checks.Equal("jedrec compare: the counts answered as text", LinesWith(report, "the count as text"), counts);
  checks.Equal("jedrec compare: the normals of the two surfaces built from", LinesWith(report, "the normal:"),
               size_t{2});
  checks.Equal("jedrec compare's total", Lines(report).empty() ? std::string() : Lines(report).back(),
               "compare: " + std::to_string(counts + 2) + " of " + std::to_string(recorded.calls.size()) +
                   " calls answered otherwise by edsim");

  const std::filesystem::path committed =
      examples.parent_path().parent_path() / L"tests" / L"recordings" / L"box-z.jsonl";
  const std::wstring same = context.OutFile(L"case-compare-same.txt");
  checks.Equal("jedrec compare's exit code on a recording made against edsim",
               RunJedrec(context, L"compare " + Quote(committed.wstring()) + L" --edsim " + Quote(context.edsim), same),
               DWORD{0});
  checks.That(ReadText(same).find("calls as the editor did") != std::string::npos,
              "jedrec compare finds no difference there (it printed " + ReadText(same) + ")");

  // edsim draws the level as jedrec wrote it, the placeholders and unread surfaces included.
  const std::wstring picture = context.OutFile(L"case-level.svg");
  Context editorContext = context;
  editorContext.level = level;
  Editor editor(editorContext, L"--svg " + Quote(picture));
  editor.Close(checks);
  checks.That(ReadText(picture).find("<svg") != std::string::npos, "edsim draws the level jedrec wrote");
}

// --- The registration ------------------------------------------------------------------------------

// A real editor's registration, as an installer leaves one: per user, and another machine-wide.
constexpr const wchar_t* kUserEditor = L"{5A1C0D2E-7B3F-4E61-8C90-1D2E3F405162}";
constexpr const wchar_t* kMachineEditor = L"{6B2D1E3F-8C40-4F72-9DA1-2E3F40516273}";

// Every key a takeover of "JED.App" may touch: the per-user classes, the takeovers' journals, and
// machine-wide "JED.App", the machine-wide editor's class and the class of each jedrec run noted (every
// run has a class of its own).
class RegistrationKeys {
public:
  explicit RegistrationKeys(const Context& context) : file_(context.OutFile(context.name + L"-key.reg")) {}

  // Notes the class that "JED.App" names now, while a jedrec holds it.
  void NoteHolder() { classes_.push_back(L"HKLM\\Software\\Classes\\CLSID\\" + ClassOfProgId(L"JED.App")); }
  // The keys, and those of the classes noted that are there.
  std::string Export() const {
    std::string exported;
    for (const std::wstring& key : keys_) exported += Narrow(key) + ": " + Exported(key, file_) + "\n";
    for (const std::wstring& key : classes_)
      if (const std::string text = Exported(key, file_); text != "absent") exported += Narrow(key) + ": " + text + "\n";
    return exported;
  }
  // Whether they read `expected` within the recorder's time-out (a guard gives back a moment after a
  // kill); when not, what they read is left beside `expected` in files of the scenario's.
  bool Become(const std::string& expected) const {
    std::string now;
    if (WaitFor(
            kRecorderTimeoutMs, [&] { return (now = Export()) == expected; }, 200))
      return true;
    std::ofstream(std::filesystem::path(file_ + L".expected.txt"), std::ios::binary) << expected;
    std::ofstream(std::filesystem::path(file_ + L".found.txt"), std::ios::binary) << now;
    return false;
  }
  // The keys that a jedrec's takeover wrote, each exported into a file of its own, for Import.
  std::vector<std::wstring> Save(const Context& context) const {
    std::vector<std::wstring> files;
    std::vector<std::wstring> keys = keys_;
    keys.insert(keys.end(), classes_.begin(), classes_.end());
    for (const std::wstring& key : keys) {
      files.push_back(context.OutFile(context.name + L"-saved-" + std::to_wstring(files.size()) + L".reg"));
      if (Exported(key, files.back()) == "absent") files.pop_back();
    }
    return files;
  }
  static void Import(const std::vector<std::wstring>& files) {
    for (const std::wstring& file : files) Reg(L"import " + Quote(file));
  }

private:
  std::wstring file_;
  std::vector<std::wstring> keys_ = {L"HKCU\\Software\\Classes", L"HKCU\\Software\\Vorlane",
                                     L"HKLM\\Software\\Classes\\JED.App",
                                     L"HKLM\\Software\\Classes\\CLSID\\" + std::wstring(kMachineEditor)};
  std::vector<std::wstring> classes_;
};

// Whether any jedrec.exe runs, a guard included.
bool AnyJedrecRuns() {
  const win32::UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot && Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry))
    if (_wcsicmp(entry.szExeFile, L"jedrec.exe") == 0) return true;
  return false;
}

// A registry holding another "JED.App" holds it again after jedrec, whether it ended or was killed: by
// its guard when jedrec alone was killed, and otherwise by jedrec restore or the next jedrec record.
void RecorderRegistration(Context& context) {
  Checks& checks = context.checks;
  RegisterAnotherEditor(kUserEditor, kMachineEditor);
  RegistrationKeys keys(context);
  const std::string before = keys.Export();
  const std::wstring recording = context.OutFile(L"recorder-registration.jsonl");
  const std::wstring jedrec = JedrecOf(context);

  {
    Jedrec recorder(context, L"record --out " + Quote(recording), context.OutFile(L"registration-normal.txt"), false);
    keys.NoteHolder();
    checks.That(keys.Export() != before, "while it records, jedrec holds \"JED.App\"");
    checks.Equal("jedrec record's exit code", recorder.Stop(), DWORD{0});
    checks.That(recorder.Printed().find("names another program") != std::string::npos,
                "jedrec says which program \"JED.App\" named before (it printed \"" + recorder.Printed() + "\")");
  }
  checks.Equal("the registry after a recording that ended", keys.Export(), before);

  // Killed alone, or with its guard, as when every jedrec.exe is ended.
  const auto killRecorder = [&](const wchar_t* printed, bool guardToo) {
    Jedrec recorder(context, L"record --out " + Quote(recording), context.OutFile(printed), false);
    keys.NoteHolder();
    recorder.Kill(guardToo);
  };
  killRecorder(L"registration-killed-alone.txt", false);
  checks.That(keys.Become(before), "a killed recorder's guard gives \"JED.App\" back as it was");

  killRecorder(L"registration-killed.txt", true);
  checks.That(keys.Export() != before, "a recorder killed with its guard leaves \"JED.App\" taken over");
  checks.Equal("jedrec restore's exit code", Run(jedrec, L"restore", kRecorderTimeoutMs), DWORD{0});
  checks.Equal("the registry after a killed recording and jedrec restore", keys.Export(), before);

  killRecorder(L"registration-killed-again.txt", true);
  {
    Jedrec recorder(context, L"record --out " + Quote(recording), context.OutFile(L"registration-next.txt"), false);
    keys.NoteHolder();
    checks.Equal("the next jedrec record's exit code", recorder.Stop(), DWORD{0});
  }
  checks.That(keys.Become(before), "the registry after a killed recording and the next jedrec record");
}

// --- A recorder or an editor killed ----------------------------------------------------------------

// The tool started against "JED.App", and its peer killed while the tool is idle or in the middle of a
// CREATE: the error report, the button back at CREATE, and the window closed, which ends the tool within
// seconds.
void PeerKilled(Context& context, bool midRun, const std::function<void()>& kill, const std::string& what) {
  Checks& checks = context.checks;
  Process vorlane = Process::Start(context.vorlane, L"");
  const Form form = StartTool(vorlane);
  const HWND create = form["CreateButton"];
  if (!midRun) kill();
  PostMessageW(create, BM_CLICK, 0, 0);
  if (midRun) {
    if (!WaitFor(10000, [&] { return TextOf(create) == L"WAIT"; })) throw Fatal(what + ": the run never started");
    Sleep(700);  // into the building, which takes seconds
    checks.That(TextOf(create) == L"WAIT", what + ": the run is still going when the peer is killed");
    kill();
  }
  const HWND box = WaitForTopWindow(vorlane.Id(), L"#32770", kRecorderTimeoutMs, what + ": the error report");
  checks.Note(what + ": the error report reads " + Quoted(ReadMessageBox(box).text));
  PressOk(box);
  checks.That(WaitFor(5000, [&] { return TextOf(create) == L"CREATE"; }), what + ": the button reads CREATE again");
  CloseAndExpectExit(checks, form, vorlane);
}

// jedrec killed while it holds "JED.App", in the middle of a run and idle, and the editor killed behind
// it: each time the tool reports it and ends within seconds of its window closing; the guard gives
// "JED.App" back, so that the tool started next reaches the editor and a recording started next records.
// A takeover left behind where no jedrec's class object lives (after a restart) is given back by the
// jedrec that COM starts for the tool, which hands it the editor. The registry ends as it was.
void RecorderKilled(Context& context) {
  Checks& checks = context.checks;
  const Inputs inputs{1, L"1.5", true};
  Editor editor(context, L"--select " + EverySector(6));
  RegistrationKeys keys(context);
  const std::string before = keys.Export();
  const std::wstring recording = context.OutFile(L"recorder-killed.jsonl");
  const auto record = [&](const wchar_t* printed) {
    auto recorder = std::make_unique<Jedrec>(context, L"record --out " + Quote(recording), context.OutFile(printed));
    keys.NoteHolder();
    return recorder;
  };

  {
    const auto recorder = record(L"killed-mid-run.txt");
    PeerKilled(
        context, true, [&] { recorder->Kill(); }, "the recorder killed in the middle of a run");
  }
  checks.That(keys.Become(before), "after the recorder was killed, \"JED.App\" is as it was");
  checks.That(PressCreateOnce(context, inputs).empty(), "the tool started next reaches the editor and runs through");

  {
    const auto recorder = record(L"killed-next.txt");
    checks.That(PressCreateOnce(context, inputs).empty(), "the tool runs through the next recording");
    checks.Equal("the next jedrec record's exit code", recorder->Stop(), DWORD{0});
    checks.That(!recorder::ReadRecording(std::filesystem::path(recording)).calls.empty(),
                "the recording started after a killed one holds the tool's calls");
  }

  {
    const auto recorder = record(L"killed-idle.txt");
    PeerKilled(
        context, false, [&] { recorder->Kill(); }, "the recorder killed while the tool is idle");
  }
  checks.That(keys.Become(before), "after the recorder was killed again, \"JED.App\" is as it was");

  // Left behind as by a recorder killed before a restart: the keys of a takeover, and no class object.
  {
    const auto recorder = record(L"left-behind.txt");
    const std::vector<std::wstring> saved = keys.Save(context);
    recorder->Stop();
    checks.That(WaitFor(kRecorderTimeoutMs, [] { return !AnyJedrecRuns(); }), "jedrec and its guard end");
    RegistrationKeys::Import(saved);
  }
  checks.That(keys.Export() != before, "the takeover left behind names jedrec");
  try {
    checks.That(PressCreateOnce(context, inputs).empty(),
                "the tool reaches the editor through the jedrec that COM starts for the takeover left behind");
  } catch (const Fatal& failed) {
    // Whether that jedrec ran as far as giving the takeover back tells where the hand-over broke.
    throw Fatal(std::string(failed.what()) + "; \"JED.App\" was then " +
                (keys.Export() == before ? "given back" : "still taken over"));
  }
  checks.That(keys.Become(before), "that jedrec gives \"JED.App\" back as it was");

  {
    const auto recorder = record(L"editor-killed.txt");
    PeerKilled(
        context, true, [&] { editor.Crash(); }, "the editor killed behind the recorder in the middle of a run");
    recorder->Stop();
  }
  checks.That(keys.Become(before), "in the end, \"JED.App\" is as it was");
}

const RegisterScenario kRecorderCreate(L"recorder-create", {RecorderCreate});
const RegisterScenario kRecordings(L"recordings", {Recordings});
const RegisterScenario kRecorderCase(L"recorder-case", {RecorderCase});
const RegisterScenario kRecorderRegistration(L"recorder-registration", {RecorderRegistration});
const RegisterScenario kRecorderKilled(L"recorder-killed", {RecorderKilled});

}  // namespace
}  // namespace e2e
