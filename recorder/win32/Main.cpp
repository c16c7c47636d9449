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
#include "simulator/model/LevelFile.h"
#include "win32/Utf16.h"

namespace recorder {

namespace {

void Say(const std::string& text) {
  std::printf("jedrec: %s\n", text.c_str());
  std::fflush(stdout);
}

// A takeover a killed jedrec left behind goes back first, unless a jedrec runs and holds it.
void GiveBackWhatAKilledRecorderLeft() {
  if (!RecorderRunning() && comserver::GiveBackInterruptedTakeover(kOwnerName))
    Say("gave \"JED.App\" back as it was before a recording that did not end");
}

// The class "JED.App" named before the takeover: the editor whose calls are recorded.
CLSID EditorClass(const comserver::ProgIdTakeover& takeover) {
  const std::optional<comserver::ProgIdOwner>& previous = takeover.Previous();
  CLSID editor{};
  if (!previous || FAILED(CLSIDFromString(win32::Widen(previous->classId).c_str(), &editor)) ||
      IsEqualCLSID(editor, kRecorderClassId))
    throw rtl::Exception("\"JED.App\" names no editor to record: start or register the editor first");
  return editor;
}

int Record(comserver::LocalServer& server, const std::string& file) {
  const RunningRecorder running;
  RecordingWriter writer(PathFromUtf8(file));
  comserver::ProgIdTakeover takeover = TakeOver();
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
    return "Recording the calls to \"JED.App\"\n" + std::to_string(calls.Calls()) + " calls so far, into\n" + file +
           (calls.Failure() ? "\nThe file could not be written: " + *calls.Failure() : "") +
           "\n\nClose this window to end the recording.";
  };
  Say("recording the calls to \"JED.App\" into " + file + "; close its window or run jedrec stop to end");
  Serve(server, running, {"jedrec - recording", status, create});
  calls.Finish();
  takeover.GiveBack();
  Say(std::to_string(writer.Count()) + " calls recorded in " + file + "; \"JED.App\" is given back");
  if (calls.Failure()) throw rtl::Exception("the recording is incomplete: " + *calls.Failure());
  return 0;
}

int Replay(comserver::LocalServer& server, const std::string& file) {
  const RunningRecorder running;
  Replayer replayer(ReadRecording(PathFromUtf8(file)));
  comserver::ProgIdTakeover takeover = TakeOver();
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

int Run(const Options& options) {
  if (options.command == Options::Command::Summary) {
    std::fputs(Summarize(ReadRecording(PathFromUtf8(options.file))).c_str(), stdout);
    return 0;
  }
  if (options.command == Options::Command::Level) return WriteLevel(options);
  if (options.command == Options::Command::Stop) {
    const int stopped = StopRunningRecorder();
    if (stopped == 1) std::fprintf(stderr, "jedrec: no recording or replay is running\n");
    if (stopped == 2) std::fprintf(stderr, "jedrec: the running jedrec did not end in time\n");
    return stopped;
  }
  comserver::LocalServer server;
  GiveBackWhatAKilledRecorderLeft();
  switch (options.command) {
    case Options::Command::Record: return Record(server, options.file);
    case Options::Command::Replay: return Replay(server, options.file);
    case Options::Command::Compare: return CompareWithEdsim(options);
    case Options::Command::Restore:
      if (RecorderRunning()) throw rtl::Exception("a jedrec is running and holds \"JED.App\"; jedrec stop ends it");
      Say("\"JED.App\" is as it was before jedrec");
      return 0;
    default: return 0;  // started by COM for a takeover that is given back now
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
