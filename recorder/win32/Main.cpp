// jedrec: records what Vorlane and the editor say to each other, replays a recording as the editor, and
// tells what a recording holds. Windows only; the portable core in recorder/core does the work.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "recorder/core/CallRecorder.h"
#include "recorder/core/Comparison.h"
#include "recorder/core/Options.h"
#include "recorder/core/RecordedCase.h"
#include "recorder/core/RecordingFile.h"
#include "recorder/core/Replayer.h"
#include "recorder/core/Summary.h"
#include "recorder/win32/EdsimProcess.h"
#include "recorder/win32/Server.h"
#include "rtl/NumberText.h"
#include "simulator/model/LevelFile.h"
#include "win32/Utf16.h"

namespace recorder {

namespace {

// How long jedrec, started by COM for a left-behind takeover, waits for the client it was started for.
constexpr UINT kLeftBehindClientMs = 30000;
// How long it stays after handing that client the editor. The reply that carries the editor leaves from
// one of COM's own threads once the call has returned, and the client then lets go of the class object:
// a process that ended at once could cut the reply off, which the client takes for an editor not running.
constexpr UINT kHandOverMs = 3000;

void Say(const std::string& text) {
  std::printf("jedrec: %s\n", text.c_str());
  std::fflush(stdout);
}

// A takeover a killed jedrec left behind goes back first; the caller is the running jedrec by then.
void GiveBackWhatAKilledRecorderLeft() {
  if (comserver::GiveBackInterruptedTakeover(kOwnerName))
    Say("gave \"JED.App\" back as it was before a recording that did not end");
}

// The class "JED.App" names now; nullopt when it names none.
std::optional<CLSID> ClassOfJedApp() {
  CLSID found{};
  if (FAILED(CLSIDFromProgID(L"JED.App", &found))) return std::nullopt;
  return found;
}

// The class "JED.App" named before the takeover: the editor whose calls are recorded.
CLSID EditorClass(const comserver::ProgIdTakeover& takeover) {
  const std::optional<comserver::ProgIdOwner>& previous = takeover.Previous();
  CLSID editor{};
  if (!previous || FAILED(CLSIDFromString(win32::Widen(previous->classId).c_str(), &editor)) ||
      IsThisRecorder(previous->localServer))
    throw rtl::Exception("\"JED.App\" names no editor to record: start or register the editor first");
  return editor;
}

int Record(comserver::LocalServer& server, const RunningRecorder& running, const std::string& file) {
  RecordingWriter writer(PathFromUtf8(file));
  comserver::ProgIdTakeover takeover = TakeOver(running);
  const CLSID editor = EditorClass(takeover);
  if (!takeover.PreviousOwner().empty()) Say(takeover.PreviousOwner());
  CallRecorder calls([&writer](const Call& call) { writer.Add(call); });
  const auto create = [&](REFIID riid, void** object) {
    automation::ComPtr<IDispatch> app;
    const HRESULT hr =
        CoCreateInstance(editor, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(app.Put()));
    if (FAILED(hr)) return hr;
    return calls.Wrap(app.Get())->QueryInterface(riid, object);
  };
  const auto status = [&] {
    return "Recording the calls to \"JED.App\"\n" + rtl::Counted(calls.Calls(), "call", "calls") + " so far, into\n" +
           file + (calls.Failure() ? "\nThe file could not be written: " + *calls.Failure() : "") +
           "\n\nClose this window to end the recording.";
  };
  Say("recording the calls to \"JED.App\" into " + file + "; close its window or run jedrec stop to end");
  Serve(server, running, {"jedrec - recording", status, create});
  calls.Finish();
  takeover.GiveBack();
  Say(rtl::Counted(writer.Count(), "call", "calls") + " recorded in " + file + "; \"JED.App\" is given back");
  if (calls.Failure()) throw rtl::Exception("the recording is incomplete: " + *calls.Failure());
  return 0;
}

int Replay(comserver::LocalServer& server, const RunningRecorder& running, const std::string& file) {
  Replayer replayer(ReadRecording(PathFromUtf8(file)));
  comserver::ProgIdTakeover takeover = TakeOver(running);
  if (!takeover.PreviousOwner().empty()) Say(takeover.PreviousOwner());
  const auto status = [&] {
    return "Replaying " + file + " as \"JED.App\"\n" + std::to_string(replayer.Matched()) + " of " +
           std::to_string(replayer.Expected()) + " calls matched" +
           (replayer.FirstDifference() ? "\n" + *replayer.FirstDifference() : "") +
           "\n\nClose this window to end the replay.";
  };
  Say("replaying " + file + " as \"JED.App\"; close its window or run jedrec stop to end");
  Serve(server, running, {"jedrec - replay", status, [&](REFIID riid, void** object) {
                            return replayer.CreateApplication(riid, object);
                          }});
  takeover.GiveBack();
  std::printf("%s\n", replayer.Verdict().c_str());
  return replayer.AllMatched() ? 0 : 1;
}

// The level and inputs the recording shows, written only once the whole recording has been followed.
int WriteLevel(const Options& options) {
  const RecordedCase found = CaseOf(ReadRecording(PathFromUtf8(options.file)));
  const std::string inputs = InputsPathFor(options.out);
  simulator::SaveLevelFile(options.out, found.document);
  simulator::WriteTextFile(inputs, InputsText(found));
  std::fputs(Description(found).c_str(), stdout);
  Say("wrote " + options.out + " and " + inputs);
  return 0;
}

// A level file of its own for the edsim that compare starts, removed when done.
class ScratchLevel {
public:
  explicit ScratchLevel(const simulator::Document& document) {
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    path_ = std::wstring(folder) + L"jedrec-compare-" + std::to_wstring(GetCurrentProcessId()) + L".json";
    simulator::SaveLevelFile(win32::Narrow(path_), document);
  }
  ~ScratchLevel() { DeleteFileW(path_.c_str()); }
  ScratchLevel(const ScratchLevel&) = delete;
  ScratchLevel& operator=(const ScratchLevel&) = delete;
  const std::wstring& Path() const { return path_; }

private:
  std::wstring path_;
};

int CompareWithEdsim(const Options& options) {
  const Recording recording = ReadRecording(PathFromUtf8(options.file));
  const ScratchLevel level(LevelToCompare(CaseOf(recording).document));
  EdsimProcess edsim(options.edsim.empty() ? EdsimBesideThisProgram() : win32::Widen(options.edsim), level.Path());
  const Comparison comparison = Compare(recording, AnswersOf(recording, edsim.Application()));
  edsim.Close();
  std::fputs(comparison.Report().c_str(), stdout);
  return comparison.differences.empty() ? 0 : 1;
}

void CALLBACK GiveUpWaiting(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

// Started by COM for a client of the class that a killed jedrec left "JED.App" naming: gives the takeover
// back, then hands the client the editor that "JED.App" names again, and ends. Without a client in time,
// or with nothing left to give back, it just ends.
int PassOnLeftBehindClient(comserver::LocalServer& server) {
  const std::optional<CLSID> asked = ClassOfJedApp();
  if (!asked) return 0;
  {
    const RunningRecorder running;
    if (!comserver::GiveBackInterruptedTakeover(kOwnerName)) return 0;
  }
  const std::optional<CLSID> editor = ClassOfJedApp();
  if (!editor || IsEqualCLSID(*editor, *asked)) return 0;
  bool handedOver = false;
  server.Offer(*asked, [&editor, &handedOver](REFIID riid, void** object) {
    const HRESULT hr = CoCreateInstance(*editor, nullptr, CLSCTX_LOCAL_SERVER, riid, object);
    handedOver = SUCCEEDED(hr);
    if (handedOver) PostQuitMessage(0);
    return hr;
  });
  const UINT_PTR patience = SetTimer(nullptr, 0, kLeftBehindClientMs, &GiveUpWaiting);
  server.Serve(nullptr, nullptr, "jedrec");  // the class is withdrawn on its way out
  KillTimer(nullptr, patience);
  if (handedOver) {
    const UINT_PTR handOver = SetTimer(nullptr, 0, kHandOverMs, &GiveUpWaiting);
    server.Serve(nullptr, nullptr, "jedrec");  // what the client still asks of this apartment meanwhile
    KillTimer(nullptr, handOver);
  }
  return 0;
}

int Run(const Options& options) {
  switch (options.command) {
    case Options::Command::Summary:
      std::fputs(Summarize(ReadRecording(PathFromUtf8(options.file))).c_str(), stdout);
      return 0;
    case Options::Command::Stop: {
      const int stopped = StopRunningRecorder();
      if (stopped == 1) std::fprintf(stderr, "jedrec: no recording or replay is running\n");
      if (stopped == 2) std::fprintf(stderr, "jedrec: the running jedrec did not end in time\n");
      return stopped;
    }
    case Options::Command::Guard: return Guard(options.guarded);
    case Options::Command::Level: return WriteLevel(options);
    case Options::Command::Restore:
      if (RecorderRunning()) throw rtl::Exception("a jedrec is running and holds \"JED.App\"; jedrec stop ends it");
      break;
    default: break;
  }
  comserver::LocalServer server;
  // A client's call while a jedrec is starting to serve: that one answers it.
  if (options.command == Options::Command::Embedding) return RecorderRunning() ? 0 : PassOnLeftBehindClient(server);
  if (options.command == Options::Command::Compare) return CompareWithEdsim(options);
  const RunningRecorder running;
  switch (options.command) {
    case Options::Command::Record:
      GiveBackWhatAKilledRecorderLeft();
      StartGuard();
      return Record(server, running, options.file);
    case Options::Command::Replay:
      GiveBackWhatAKilledRecorderLeft();
      StartGuard();
      return Replay(server, running, options.file);
    case Options::Command::Restore:
      GiveBackWhatAKilledRecorderLeft();
      Say("\"JED.App\" is as it was before jedrec");
      return 0;
    default: return 0;
  }
}

}  // namespace

}  // namespace recorder

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(win32::Narrow(argv[i]));
  try {
    const recorder::Options options = recorder::ParseOptions(args);
    if (options.command == recorder::Options::Command::Help) {
      std::fputs(recorder::kUsage, stdout);
      return 0;
    }
    return recorder::Run(options);
  } catch (const recorder::OptionsError& e) {
    std::fprintf(stderr, "jedrec: %s\n\n%s", e.Message().c_str(), recorder::kUsage);
    return 2;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "jedrec: %s\n", e.Message().c_str());
  }
  return 1;
}
