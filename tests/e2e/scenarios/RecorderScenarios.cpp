// jedrec from outside: the tool through the recorder against edsim, the replayer in the editor's place,
// and the registration the recorder takes and gives back.
//
// Through the recorder the tool must make exactly the calls edsim logs, get the same answers and leave the
// same level and window as without it; the recording must hold those calls. Replayed with the same inputs
// every call must match; with another length the first call that differs is refused, the tool shows the
// replayer's error and goes on. A registry holding another "JED.App" per user and machine-wide must hold
// exactly that again after a recording that ended, and after one that was killed once jedrec restore or
// the next jedrec record has run.

#include "comserver/AttachWhenReachable.h"
#include "recorder/core/RecordingFile.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/Form.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"
#include "tests/e2e/harness/ToolWindow.h"
#include "tests/unit/recorder/CallLogWords.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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

// One CREATE against edsim holding the level, directly or through jedrec record into `recording`.
Outcome CreateAgainstEdsim(Context& context, const std::wstring& level, const std::wstring& select,
                           const std::wstring& edsimOptions, const Inputs& inputs, const std::wstring& name,
                           const std::wstring& recording = L"") {
  Context editorContext = context;
  editorContext.level = level;
  const std::wstring saved = context.OutFile(name + L"-level.json"), log = context.OutFile(name + L"-calls.txt");
  Editor editor(editorContext, L"--select " + select + L" --save-on-exit " + Quote(saved) + L" --call-log " +
                                   Quote(log) + L" " + edsimOptions);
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
  const std::wstring every = EverySector(6);
  const std::wstring recording = context.OutFile(L"recorder-create.jsonl");

  const Outcome direct = CreateAgainstEdsim(context, context.level, every, L"", inputs, L"recorder-direct");
  const Outcome recorded =
      CreateAgainstEdsim(context, context.level, every, L"", inputs, L"recorder-recorded", recording);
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

// The recordings of tests/recordings, each made through the recorder against edsim and held against
// edsim's own log of the run; the recording and its inputs are left in out/recordings/.
void Recordings(Context& context) {
  const std::filesystem::path examples = std::filesystem::path(context.level).parent_path();
  const struct {
    const wchar_t* name;
    const wchar_t* level;
    size_t sectors;
    Inputs inputs;
    const wchar_t* edsimOptions;
    const wchar_t* box;  // what the tool shows, when the editor fails a call
  } cases[] = {
      {L"box-z", L"box.json", 1, {2, L"1.5", true}, L"", nullptr},
      {L"room-y", L"room.json", 6, {1, L"1.5", true}, L"", nullptr},
      {L"sloped-x", L"sloped.json", 3, {0, L"0.5", true}, L"", nullptr},
      {L"room-x-unadjoined", L"room.json", 6, {0, L"0.25", false}, L"", nullptr},
      {L"room-z-editor-fails",
       L"room.json",
       6,
       {2, L"0.5", true},
       L"--fail \"AddSector:3:The level is locked\"",
       L"The level is locked."},
  };
  const std::wstring folder = context.OutFile(L"recordings");
  std::filesystem::create_directories(std::filesystem::path(folder));
  for (const auto& c : cases) {
    const std::wstring recording = folder + L"\\" + c.name + L".jsonl";
    const Outcome run = CreateAgainstEdsim(context, (examples / c.level).wstring(), EverySector(c.sectors),
                                           c.edsimOptions, c.inputs, c.name, recording);
    const std::string name = Narrow(c.name);
    context.checks.Equal(name + ": the boxes the tool showed", run.boxes.size(), size_t{c.box ? 1u : 0u});
    if (c.box && !run.boxes.empty()) context.checks.Equal(name + ": the box", Narrow(run.boxes[0]), Narrow(c.box));
    CheckRecordingHoldsTheLog(context.checks, recording, run.log, name);
    std::ofstream inputs{std::filesystem::path(folder + L"\\" + c.name + L".inputs.json"), std::ios::binary};
    inputs << "{\"axis\": \""
           << "XYZ"[c.inputs.axis] << "\", \"length\": \"" << Narrow(c.inputs.length)
           << "\", \"adjoin\": " << (c.inputs.adjoin ? "true" : "false") << "}\n";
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
  CreateAgainstEdsim(context, (examples / L"box.json").wstring(), L"0", L"--answer NVertices:str --normal-length 2",
                     inputs, L"case", recording);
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

void Reg(const std::wstring& arguments) {
  if (Run(L"C:\\windows\\system32\\reg.exe", arguments, kRecorderTimeoutMs) != 0)
    throw Fatal("reg " + Narrow(arguments) + " failed");
}

// `reg export` of every key a takeover of "JED.App" could touch, each as its text, or "absent".
std::string ExportedKeys(const Context& context) {
  const std::wstring keys[] = {
      L"HKCU\\Software\\Classes\\JED.App",
      L"HKCU\\Software\\Classes\\CLSID\\" + std::wstring(kUserEditor),
      L"HKLM\\Software\\Classes\\JED.App",
      L"HKLM\\Software\\Classes\\CLSID\\" + std::wstring(kMachineEditor),
      L"HKCR\\JED.App",
      L"HKCU\\Software\\Classes\\CLSID\\{6D0B3F52-8E4A-4F1C-9B7D-2A5E61C0D4F3}",
      L"HKCR\\CLSID\\{6D0B3F52-8E4A-4F1C-9B7D-2A5E61C0D4F3}",
  };
  std::string exported;
  const std::wstring file = context.OutFile(L"recorder-registration.reg");
  for (const std::wstring& key : keys) {
    std::filesystem::remove(std::filesystem::path(file));
    const bool found = Run(L"C:\\windows\\system32\\reg.exe", L"export " + Quote(key) + L" " + Quote(file) + L" /y",
                           kRecorderTimeoutMs) == 0;
    exported += Narrow(key) + ": " + (found ? ReadText(file) : std::string("absent")) + "\n";
  }
  return exported;
}

// A registry holding another "JED.App" holds it again after jedrec, whether it ended or was killed.
void RecorderRegistration(Context& context) {
  Checks& checks = context.checks;
  Reg(L"add HKCU\\Software\\Classes\\JED.App\\CLSID /ve /d " + std::wstring(kUserEditor) + L" /f");
  Reg(L"add HKCU\\Software\\Classes\\CLSID\\" + std::wstring(kUserEditor) +
      L"\\LocalServer32 /ve /d \"C:\\JED\\jed.exe\" /f");
  Reg(L"add HKLM\\Software\\Classes\\JED.App\\CLSID /ve /d " + std::wstring(kMachineEditor) + L" /f");
  Reg(L"add HKLM\\Software\\Classes\\CLSID\\" + std::wstring(kMachineEditor) +
      L"\\LocalServer32 /ve /d \"C:\\Program Files\\JED\\jed.exe\" /f");
  const std::string before = ExportedKeys(context);
  const std::wstring recording = context.OutFile(L"recorder-registration.jsonl");
  const std::wstring jedrec = JedrecOf(context);

  {
    Jedrec recorder(context, L"record --out " + Quote(recording), context.OutFile(L"registration-normal.txt"), false);
    checks.That(ExportedKeys(context) != before, "while it records, jedrec holds \"JED.App\"");
    checks.Equal("jedrec record's exit code", recorder.Stop(), DWORD{0});
    checks.That(recorder.Printed().find("names another program") != std::string::npos,
                "jedrec says which program \"JED.App\" named before (it printed \"" + recorder.Printed() + "\")");
  }
  checks.Equal("the registry after a recording that ended", ExportedKeys(context), before);

  const auto killRecorder = [&](const wchar_t* printed) {
    Jedrec recorder(context, L"record --out " + Quote(recording), context.OutFile(printed), false);
    const HWND window = FindWindowW(L"JedrecWindow", nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    checks.Equal("taskkill /f's exit code",
                 Run(L"C:\\windows\\system32\\taskkill.exe", L"/f /pid " + std::to_wstring(pid), kRecorderTimeoutMs),
                 DWORD{0});
    checks.That(WaitFor(kRecorderTimeoutMs, [] { return FindWindowW(L"JedrecWindow", nullptr) == nullptr; }),
                "the killed recorder's window goes");
  };
  killRecorder(L"registration-killed.txt");
  checks.That(ExportedKeys(context) != before, "a killed recorder leaves \"JED.App\" taken over");
  checks.Equal("jedrec restore's exit code", Run(jedrec, L"restore", kRecorderTimeoutMs), DWORD{0});
  checks.Equal("the registry after a killed recording and jedrec restore", ExportedKeys(context), before);

  killRecorder(L"registration-killed-again.txt");
  {
    Jedrec recorder(context, L"record --out " + Quote(recording), context.OutFile(L"registration-next.txt"), false);
    checks.Equal("the next jedrec record's exit code", recorder.Stop(), DWORD{0});
  }
  checks.Equal("the registry after a killed recording and the next jedrec record", ExportedKeys(context), before);
}

const RegisterScenario kRecorderCreate(L"recorder-create", {RecorderCreate});
const RegisterScenario kRecordings(L"recordings", {Recordings});
const RegisterScenario kRecorderCase(L"recorder-case", {RecorderCase});
const RegisterScenario kRecorderRegistration(L"recorder-registration", {RecorderRegistration});

}  // namespace
}  // namespace e2e
