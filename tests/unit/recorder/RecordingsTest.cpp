// Every recording in tests/recordings replays against the tool in process: the tool starts as it does on
// Windows, attaches to "JED.App" (here the replayer, in the stand-ins' activation table), is worked with
// the window's inputs the recording was made with, and makes exactly the recorded calls. A recording
// becomes a case by being dropped there with its inputs (NAME.jsonl and NAME.inputs.json).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Vorlane.h"
#include "platform/com/StandIn.h"
#include "recorder/core/RecordingFile.h"
#include "recorder/core/Replayer.h"
#include "tests/unit/recorder/CommittedRecordings.h"
#include "tests/unit/recorder/ToolRun.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;

const CLSID kReplayClass = {0x3c1f2a6e, 0x51b0, 0x4d8e, {0x9a, 0x37, 0x0c, 0x6d, 0x21, 0x84, 0xe5, 0x90}};

Inputs ReadInputs(const fs::path& path) {
  std::ifstream in(path);
  const nlohmann::json json = nlohmann::json::parse(in);
  Inputs inputs;
  inputs.axis = json.at("axis").get<std::string>().at(0);
  inputs.length = json.at("length").get<std::string>();
  inputs.adjoin = json.at("adjoin").get<bool>();
  return inputs;
}

TEST(Recordings, EachReplaysAgainstTheToolWithItsInputs) {
  const std::vector<fs::path> recordings = CommittedRecordings();
  ASSERT_FALSE(recordings.empty()) << "no recording in " << VORLANE_RECORDINGS;
  for (const fs::path& file : recordings) {
    SCOPED_TRACE(file.filename().string());
    fs::path inputsFile = file;
    inputsFile.replace_extension(".inputs.json");
    ASSERT_TRUE(fs::exists(inputsFile)) << "its inputs, " << inputsFile.filename() << ", are missing";
    const Inputs inputs = ReadInputs(inputsFile);

    Replayer replayer(ReadRecording(file));
    standin::RegisterServer(u"JED.App", kReplayClass,
                            [&](REFIID riid, void** object) { return replayer.CreateApplication(riid, object); });
    ui::headless::Reset();
    ui::headless::Post([&] {
      PressCreate(*Form1, inputs);
      ui::headless::CloseWindow(*Form1);
    });
    EXPECT_EQ(RunVorlane(), 0);
    standin::ClearRegistrations();
    EXPECT_TRUE(replayer.AllMatched()) << replayer.Verdict();
  }
}

}  // namespace
}  // namespace recorder
