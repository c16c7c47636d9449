// Every recording in tests/recordings replays against the tool in process: the tool starts as it does on
// Windows, attaches to "JED.App" (here the replayer, in the stand-ins' activation table), is worked with
// the window's inputs the recording was made with, makes exactly the recorded calls and shows the boxes
// they imply. A recording becomes a case by being dropped there with its inputs (NAME.jsonl and
// NAME.inputs.json). Those that edsim answered are made again in process, through the recorder against the
// editor set up as edsim was, and must hold what edsim answers now.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "Vorlane.h"
#include "comserver/ComObject.h"
#include "platform/com/StandIn.h"
#include "recorder/core/CallRecorder.h"
#include "recorder/core/RecordingFile.h"
#include "recorder/core/Replayer.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/model/LevelFile.h"
#include "tests/unit/recorder/CommittedRecordings.h"
#include "tests/unit/recorder/EdsimRecordings.h"
#include "tests/unit/recorder/ToolRun.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;

const CLSID kEditorClass = {0x3c1f2a6e, 0x51b0, 0x4d8e, {0x9a, 0x37, 0x0c, 0x6d, 0x21, 0x84, 0xe5, 0x90}};

Inputs ReadInputs(const fs::path& path) {
  std::ifstream in(path);
  const nlohmann::json json = nlohmann::json::parse(in);
  Inputs inputs;
  inputs.axis = json.at("axis").get<std::string>().at(0);
  inputs.length = json.at("length").get<std::string>();
  inputs.adjoin = json.at("adjoin").get<bool>();
  return inputs;
}

fs::path InputsOf(fs::path recording) { return recording.replace_extension(".inputs.json"); }

// The tool started against what `serve` hands out as "JED.App", worked with the inputs for one CREATE and
// closed; the texts of the boxes it showed, each of which must be an error box.
std::vector<std::string> RunTheTool(const Inputs& inputs, std::function<HRESULT(REFIID, void**)> serve) {
  standin::RegisterServer(u"JED.App", kEditorClass, std::move(serve));
  ui::headless::Reset();
  ui::headless::Post([&] {
    PressCreate(*Form1, inputs);
    ui::headless::CloseWindow(*Form1);
  });
  EXPECT_EQ(RunVorlane(), 0);
  standin::ClearRegistrations();
  std::vector<std::string> texts;
  for (const ui::headless::Box& box : ui::headless::Boxes()) {
    EXPECT_EQ(box.kind, ui::backend::BoxKind::Error) << box;
    texts.push_back(box.text);
  }
  return texts;
}

TEST(Recordings, EachReplaysAgainstTheToolWithItsInputs) {
  const std::vector<fs::path> recordings = CommittedRecordings();
  ASSERT_FALSE(recordings.empty()) << "no recording in " << VORLANE_RECORDINGS;
  for (const fs::path& file : recordings) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_TRUE(fs::exists(InputsOf(file))) << "its inputs, " << InputsOf(file).filename() << ", are missing";
    const Recording recording = ReadRecording(file);
    Replayer replayer(recording);
    const std::vector<std::string> boxes = RunTheTool(ReadInputs(InputsOf(file)), [&](REFIID riid, void** object) {
      return replayer.CreateApplication(riid, object);
    });
    EXPECT_TRUE(replayer.AllMatched()) << replayer.Verdict();
    EXPECT_EQ(boxes, ImpliedBoxTexts(recording)) << "the boxes the tool showed; " << replayer.Verdict();
  }
}

// Stands between the tool and the recorder as COM's proxy does across processes: every Invoke passes the
// server a result variant (dropped when the client passed none), and every object the server answers
// reaches the tool through a proxy of its own.
class LikeAProxy final : public comserver::DispatchObject {
public:
  explicit LikeAProxy(automation::ComPtr<IDispatch> server) : server_(std::move(server)) {}

  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return server_->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    VARIANT dropped;
    VariantInit(&dropped);
    VARIANT* answer = result ? result : &dropped;
    const HRESULT hr = server_->Invoke(id, riid, lcid, flags, params, answer, exception, argError);
    if (answer->vt == VT_DISPATCH && answer->pdispVal)
      answer->pdispVal = new LikeAProxy(automation::ComPtr<IDispatch>(answer->pdispVal));
    VariantClear(&dropped);
    return hr;
  }

private:
  automation::ComPtr<IDispatch> server_;
};

TEST(Recordings, ThoseEdsimMadeHoldWhatEdsimAnswersNow) {
  for (const EdsimRecording& made : EdsimRecordings()) {
    SCOPED_TRACE(made.name);
    const fs::path file = fs::path(VORLANE_RECORDINGS) / (std::string(made.name) + ".jsonl");
    const Inputs inputs = ReadInputs(InputsOf(file));
    EXPECT_EQ(std::string(1, inputs.axis) + " " + inputs.length + (inputs.adjoin ? " adjoin" : ""),
              std::string(1, made.axis) + " " + made.length + (made.adjoin ? " adjoin" : ""))
        << "the committed inputs";
    Recording committed = ReadRecording(file);
    for (Call& call : committed.calls) call.editorMicroseconds = 0;

    const std::vector<std::string> arguments = {std::string(EDSIM_EXAMPLES) + "/" + made.level, "--select",
                                                std::string(made.select)};
    simulator::Options options = simulator::ParseOptions(arguments);
    options.failures = made.failures;  // --fail, which the Windows edsim alone takes
    simulator::Document document = simulator::LoadLevelFile(options.level);
    simulator::ApplySelection(options, document);
    simulator::Editor editor(std::move(document));
    simulator::SetUpEditor(options, editor);
    Recording now;
    CallRecorder calls([&](Call call) {
      call.editorMicroseconds = 0;
      now.calls.push_back(std::move(call));
    });
    RunTheTool(inputs, [&](REFIID riid, void** object) {
      const automation::ComPtr<IDispatch> proxy(new LikeAProxy(calls.Wrap(editor.Application().Dispatch())));
      return proxy->QueryInterface(riid, object);
    });
    calls.Finish();

    const auto differs =
        std::mismatch(now.calls.begin(), now.calls.end(), committed.calls.begin(), committed.calls.end());
    if (differs.first != now.calls.end() || differs.second != committed.calls.end()) {
      const size_t at = static_cast<size_t>(differs.first - now.calls.begin());
      ADD_FAILURE() << "call " << at + 1 << " of " << committed.calls.size() << " committed differs: edsim now makes "
                    << (differs.first != now.calls.end() ? CallLine(*differs.first, at + 1) : "no such call")
                    << "\nand the recording holds "
                    << (differs.second != committed.calls.end() ? CallLine(*differs.second, at + 1) : "no such call")
                    << "\n(scripts/update-recordings makes them again)";
    }
  }
}

}  // namespace
}  // namespace recorder
