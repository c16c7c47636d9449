// From a recording to the user's case and back: the level and inputs each recording of tests/recordings
// shows, on which the tool in process makes exactly the recorded calls; recordings the tool could not have
// made, refused by the call; and the comparison of a recording's answers with edsim's, which finds nothing
// for a recording made against edsim and exactly the differences planted in an edsim answering otherwise.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "Vorlane.h"
#include "platform/com/StandIn.h"
#include "recorder/core/CallRecorder.h"
#include "recorder/core/Comparison.h"
#include "recorder/core/Matching.h"
#include "recorder/core/RecordedCase.h"
#include "recorder/core/RecordingFile.h"
#include "recorder/core/Variants.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/VariantText.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "tests/unit/recorder/CommittedRecordings.h"
#include "tests/unit/recorder/ToolRun.h"
#include "tests/unit/recorder/Values.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;

const CLSID kEditorClass = {0x7a2c4e19, 0x0b3d, 0x4f61, {0x8e, 0x52, 0x19, 0xc4, 0x3a, 0x77, 0x0d, 0x2b}};

// One upright square facing along y, selected.
simulator::Document Upright() {
  simulator::Document document;
  // All four corners have y = 0, so the normal lies along y and a CREATE along Z finds nothing to
  // build from.
  simulator::AddSector(document.level, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 2, 3}});
  document.selection = {0};
  return document;
}

// Takes away both things a CREATE can start from, the selection and the current sector; -1 stands
// for none.
simulator::Document Unselected(simulator::Document document) {
  document.selection.clear();
  document.currentSector = document.currentSurface = -1;
  return document;
}

simulator::Document Example(const std::string& name, std::vector<int32_t> selection) {
  simulator::Document document = simulator::LoadLevelFile(std::string(EDSIM_EXAMPLES) + "/" + name);
  document.selection = std::move(selection);
  return document;
}

// The tool started against the editor, through the recorder, and worked for each CREATE: the recording.
Recording RecordTool(simulator::Editor& editor, const std::vector<Inputs>& creates) {
  Recording recording;
  CallRecorder recorder([&recording](const Call& call) { recording.calls.push_back(call); });
  // A client that creates JED.App gets the recorder's wrapper in place of the editor, so its calls
  // pass through the recorder. QueryInterface gives the caller its own reference and answers with
  // the interface it asked for.
  standin::RegisterServer(u"JED.App", kEditorClass, [&](REFIID riid, void** object) {
    const automation::OleVariant app = editor.Application();
    return recorder.Wrap(app.Dispatch())->QueryInterface(riid, object);
  });
  ui::headless::Reset();
  // Queued beforehand, because RunVorlane does not return until the tool is done: the queued work
  // presses CREATE for each entry and then closes the window to end it.
  ui::headless::Post([&] {
    for (const Inputs& inputs : creates) PressCreate(*Form1, inputs);
    ui::headless::CloseWindow(*Form1);
  });
  EXPECT_EQ(RunVorlane(), 0);
  // The factory holds references to the recorder and the editor, so it must be gone before the
  // recorder is destroyed. Finish then lets the recorder hand over a call it still holds, such as
  // a lookup waiting for its Invoke, before the recording is returned.
  standin::ClearRegistrations();
  recorder.Finish();
  return recording;
}

// The case's level as its file holds it.
simulator::Document LevelOf(const RecordedCase& found) {
  // Going through the file's text shows what a user would load, not what CaseOf holds in memory,
  // so a value the format loses can show up in the tests.
  return simulator::ParseLevel(simulator::FormatLevel(found.document), "level.json");
}

// Sets the editor up as the case's inputs file tells edsim to: the version and the calls to fail, as edsim's
// --version and --fail MEMBER:N:TEXT take them.
void AnswerAsTheCaseDid(const RecordedCase& found, simulator::Editor& editor) {
  const nlohmann::json inputs = nlohmann::json::parse(InputsText(found));
  // A flat list of option and value in turn, hence the even size and the step of 2. Without the
  // key the list is empty and the editor stays as built.
  const std::vector<std::string> edsim = inputs.value("edsim", std::vector<std::string>{});
  ASSERT_EQ(edsim.size() % 2, 0u) << inputs.dump();
  for (size_t i = 0; i < edsim.size(); i += 2) {
    const std::string& value = edsim[i + 1];
    if (edsim[i] == "--version") {
      editor.SetVersion(simulator::ParseVariant(value));
    } else {
      ASSERT_EQ(edsim[i], "--fail");
      // Only the first two colons split the value, so the text may hold more. In AddSector:3:The
      // level is locked they stand at 9 and 11, giving the member, call 3 and the rest. With no
      // colon at all, first + 1 wraps to 0 and second is npos too, so the one assertion covers
      // both.
      const size_t first = value.find(':'), second = value.find(':', first + 1);
      ASSERT_NE(second, std::string::npos) << value;
      editor.Faults().FailCall(value.substr(0, first), std::stoull(value.substr(first + 1, second - first - 1)),
                               simulator::Fault{DISP_E_EXCEPTION, value.substr(second + 1)});
    }
  }
}

std::vector<Inputs> InputsOf(const RecordedCase& found) {
  std::vector<Inputs> creates;
  for (const WindowInputs& w : found.creates) creates.push_back({w.axis, w.length, w.adjoin});
  return creates;
}

// Whether the calls are the recording's, made the same way and answered the same. In process the tool
// passes no result variant where it wants none; across processes the proxy always passes one.
void ExpectSameCalls(const Recording& expected, const Recording& came) {
  // Calls are compared by position, so the counts must agree first. The assertions in the loop
  // stop at the first mismatch, since later calls may differ merely as a result of it.
  ASSERT_EQ(came.calls.size(), expected.calls.size());
  for (size_t i = 0; i < came.calls.size(); ++i) {
    const std::optional<std::string> made = Difference(expected.calls[i], came.calls[i]);
    ASSERT_FALSE(made) << "call " << i + 1 << ": " << *made;
    Call wanted = expected.calls[i];
    if (!came.calls[i].resultWanted) wanted.result.reset();
    const std::optional<std::string> answered = AnswerDifference(wanted, came.calls[i]);
    ASSERT_FALSE(answered) << "call " << i + 1 << ": " << *answered;
  }
}

// Replays the recorded calls on a fresh edsim that holds the level drawn from the recording, and
// compares the two sets of answers. setUp runs before the first call, so it can make this edsim
// answer otherwise; an empty function leaves it as it is.
Comparison CompareWithEdsim(const Recording& recording, const std::function<void(simulator::Editor&)>& setUp = {}) {
  simulator::Editor edsim(LevelToCompare(CaseOf(recording).document));
  if (setUp) setUp(edsim);
  return Compare(recording, AnswersOf(recording, edsim.Application().Dispatch()));
}

// Goes the whole way round: recording to case, case to level file and inputs, and the tool run on
// those must make the recorded calls again.
TEST(Case, EachRecordingGivesALevelAndInputsOnWhichTheToolMakesItsCalls) {
  const std::vector<fs::path> recordings = CommittedRecordings();
  // An empty folder would let the loop pass without a check.
  ASSERT_FALSE(recordings.empty());
  for (const fs::path& file : recordings) {
    SCOPED_TRACE(file.filename().string());
    const Recording recording = ReadRecording(file);
    const RecordedCase found = CaseOf(recording);
    ASSERT_EQ(found.creates.size(), 1u);

    // The inputs are the ones it was made with, each told.
    fs::path inputsFile = file;
    // replace_extension changes inputsFile in place, so box-z.jsonl leads to box-z.inputs.json
    // beside it. The recording's own path stays intact because inputsFile is a copy.
    std::ifstream in(inputsFile.replace_extension(".inputs.json"));
    const nlohmann::json made = nlohmann::json::parse(in);
    const nlohmann::json told = nlohmann::json::parse(InputsText(found));
    for (const char* input : {"axis", "length", "adjoin"}) EXPECT_EQ(told.at(input), made.at(input)) << input;
    EXPECT_FALSE(told.contains("untold")) << told.dump();

    simulator::Editor editor(LevelOf(found));
    AnswerAsTheCaseDid(found, editor);
    ExpectSameCalls(recording, RecordTool(editor, InputsOf(found)));
  }
}

TEST(Case, TheLevelHoldsTheSectorsReadAtTheEditorsIndices) {
  // What the level shows of each sector of the room: the count is what AddSector answered first.
  enum Shown { kRead, kVerticesAlone, kStandIn };
  constexpr Shown R = kRead, V = kVerticesAlone, S = kStandIn;
  const auto failingThirdAddSector = [](simulator::Editor& e) {
    e.Faults().FailCall("AddSector", 3, {DISP_E_EXCEPTION, "The level is locked"});
  };
  // The current sector is set after Unselected, which resets it to -1; with no sector selected,
  // the tool works on this one.
  simulator::Document currentAlone = Unselected(Example("room.json", {}));
  currentAlone.currentSector = 4;
  currentAlone.currentSurface = 0;
  const struct {
    const char* label;
    simulator::Document document;
    std::function<void(simulator::Editor&)> setUp;
    Inputs inputs;
    std::array<Shown, 6> shown;
    int32_t current;  // -1: not read
    std::string description;
  } cases[] = {
      {"sectors 3 and 1 selected, in that order",
       Example("room.json", {3, 1}),
       {},
       {'Y', "1.5", true},
       {S, R, S, R, S, S},
       -1,
       "the level: 6 sectors: 2 read, 4 never read, standing in for the editor's indices (marked unread); 2 "
       "selected; the current sector not read"},
      {"nothing selected, sector 4 current",
       currentAlone,
       {},
       {'Y', "1.5", true},
       {S, S, S, S, R, S},
       4,
       "the level: 6 sectors: 1 read, 5 never read, standing in for the editor's indices (marked unread); 0 "
       "selected; current sector 4\n"},
      // The CREATE ends in the ceiling's first surface: the walls' surfaces were never reached.
      {"the editor failing the third AddSector",
       Example("room.json", {0, 1, 2, 3, 4, 5}),
       failingThirdAddSector,
       {'Z', "0.5", true},
       {R, R, V, V, V, V},
       -1,
       "the level: 6 sectors: 2 read, 4 with their vertices alone, as the CREATE ended before their surfaces "
       "(marked unread); 6 selected"},
  };
  // Binding the reference to a member keeps the whole temporary document alive to the end of the
  // test.
  const simulator::Level& room = Example("room.json", {}).level;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The editor gets a copy because the tool changes its document, and c.document is still needed
    // for the comparison below.
    simulator::Editor editor{simulator::Document(c.document)};
    if (c.setUp) c.setUp(editor);
    const Recording recording = RecordTool(editor, {c.inputs});
    const RecordedCase found = CaseOf(recording);
    const simulator::Document level = LevelOf(found);
    ASSERT_EQ(level.level.SectorCount(), 6);
    EXPECT_EQ(level.selection, c.document.selection);
    EXPECT_EQ(level.currentSector, c.current);
    const size_t axis = static_cast<size_t>(c.inputs.axis - 'X');
    for (int32_t s = 0; s < 6; ++s) {
      SCOPED_TRACE("sector " + std::to_string(s));
      const simulator::Sector& sector = level.level.GetSector(s);
      const Shown shown = c.shown[static_cast<size_t>(s)];
      EXPECT_EQ(sector.unread, shown != kRead);
      EXPECT_EQ(sector.vertices, shown == kStandIn ? std::vector<simulator::Vec3>{} : room.GetSector(s).vertices);
      if (shown != kRead) {
        EXPECT_TRUE(sector.surfaces.empty());
        continue;
      }
      ASSERT_EQ(sector.surfaces.size(), room.GetSector(s).surfaces.size());
      for (int32_t f = 0; f < static_cast<int32_t>(sector.surfaces.size()); ++f) {
        const simulator::Surface& surface = level.level.GetSurface({s, f});
        const simulator::Vec3 normal = room.Normal({s, f});
        // Each normal as answered where it was read; the corners of the surfaces built from, those facing
        // along the axis, as a CREATE that ran to its end shows them.
        if (surface.answeredNormal) {
          EXPECT_EQ(*surface.answeredNormal, normal) << "surface " << f;
        }
        // A CREATE that ran to its end has asked for the normal of each surface here, and read
        // corners just where the normal has a part along the axis. For Y, a normal of (0, 0, 1)
        // has y = 0 and the surface stays unread, while (0, -1, 0) means its corners were read.
        // After a failure neither is certain, so the check is skipped.
        if (found.failures.empty()) {
          EXPECT_TRUE(surface.answeredNormal) << "surface " << f;
          EXPECT_EQ(surface.unread, (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) == 0.0) << "surface " << f;
        }
        if (!surface.unread) {
          EXPECT_EQ(surface.vertices, room.GetSurface({s, f}).vertices) << "surface " << f;
        }
      }
    }
    // Only the opening is compared, as the description may go on. The second case ends in a line
    // break, which pins the end of that line too.
    EXPECT_TRUE(Description(found).starts_with(c.description)) << Description(found);

    // The tool makes the same calls on the level, the editor failing as it did.
    simulator::Editor again(level);
    // This editor starts from the case's level, not from the document recorded, so what is marked
    // unread must not matter to the calls the tool makes.
    AnswerAsTheCaseDid(found, again);
    ExpectSameCalls(recording, RecordTool(again, {c.inputs}));
  }
}

TEST(Case, WhatTheRecordingCannotTellIsSaidAndStillMakesTheSameCalls) {
  const struct {
    const char* label;
    simulator::Document document;
    std::vector<Inputs> creates;
    // The inputs the recorded calls do not depend on, which InputsText must list as untold; empty
    // where each input shows.
    std::vector<std::string> untold;
  } cases[] = {
      // Nothing selected and no current sector: the tool reads CurSC, fails on sector -1 and builds nothing.
      {"nothing to build from",
       Unselected(Example("box.json", {})),
       {{'X', "2.5", false}},
       {"axis", "length", "adjoin"}},
      {"no surface faces along the axis", Upright(), {{'Z', "1.5", true}}, {"axis", "length", "adjoin"}},
      {"two CREATEs", Example("box.json", {0}), {{'Z', "1.5", true}, {'X', "0.25", false}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    simulator::Editor editor{simulator::Document(c.document)};
    const Recording recording = RecordTool(editor, c.creates);
    const RecordedCase found = CaseOf(recording);
    ASSERT_EQ(found.creates.size(), c.creates.size());
    const nlohmann::json inputs = nlohmann::json::parse(InputsText(found));
    // With a single CREATE the inputs stand at the top level of the file, with several in a
    // creates array, of which the first is looked at.
    const nlohmann::json& first = c.creates.size() == 1 ? inputs : inputs.at("creates").at(0);
    for (const std::string& input : c.untold) EXPECT_TRUE(first.at("untold").contains(input)) << inputs.dump();
    if (c.untold.empty()) {
      for (size_t i = 0; i < c.creates.size(); ++i) {
        EXPECT_EQ(found.creates[i].axis, c.creates[i].axis);
        EXPECT_EQ(found.creates[i].length, c.creates[i].length);
        EXPECT_EQ(found.creates[i].adjoin, c.creates[i].adjoin);
      }
    }
    // Untold inputs still come back with some value, and that value has to lead to the same calls.
    simulator::Editor again(LevelOf(found));
    AnswerAsTheCaseDid(found, again);
    ExpectSameCalls(recording, RecordTool(again, InputsOf(found)));
  }
}

TEST(Case, TheInputsGiveTheVersionAsEdsimsVersionTakesIt) {
  // The texts include values that are easily lost on the way: negative zero, the lowest currency
  // amount, a string with a colon in it and an empty string.
  for (const char* version :
       {"0.9", "r8:1e-300", "r8:-0.0", "cy:0.85", "cy:-922337203685477.5808", "r4:0.85", "date:45000.25", "i2:-3",
        "i4:2147483647", "ui1:200", "bool:true", "bool:false", "str:JED 8.5: beta", "str:", "null", "empty"}) {
    SCOPED_TRACE(version);
    Recording recording;
    // A single Version call is enough for a case: no CREATE has begun, so the recording does not
    // count as cut short. Its answer is written in by hand.
    recording.calls.push_back(Invoked(1, "Version", 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET));
    recording.calls[0].result = ValueOf(simulator::ParseVariant(version).Value(), nullptr);
    simulator::Editor editor{simulator::Document()};
    AnswerAsTheCaseDid(CaseOf(recording), editor);
    // Compares kind as well as value, so a currency 0.85 that came back as a double would fail.
    EXPECT_EQ(ValueOf(editor.Version().Value(), nullptr), recording.calls[0].result);
  }
}

TEST(Case, TheLengthIsTheShortestTextThatPutsTheFarPlanes) {
  // 0.1 + 0.2 is not 0.3 in doubles; the text typed must give the same far plane to the bit.
  for (const char* length : {"0.2", "1e-05", "0.30000000000000004", "1234.5678"}) {
    SCOPED_TRACE(length);
    simulator::Document document;
    simulator::AddBox(document.level, {0.0, 0.0, 0.1}, {1.0, 1.0, 0.3});
    document.selection = {0};
    simulator::Editor editor(std::move(document));
    const RecordedCase found = CaseOf(RecordTool(editor, {{'Z', length, true}}));
    ASSERT_EQ(found.creates.size(), 1u);
    // Compares the texts, not the numbers. Subtracting back would not do: 0.1 + 0.2 gives
    // 0.30000000000000004, and taking 0.1 off that gives 0.20000000000000004, not the 0.2 that was
    // typed.
    EXPECT_EQ(found.creates[0].length, length);
  }
}

TEST(Case, RecordingsTheToolCouldNotHaveMadeAreRefusedByTheCall) {
  const Recording box = ReadRecording(fs::path(VORLANE_RECORDINGS) / "box-z.jsonl");
  const struct {
    const char* label;
    std::function<void(Recording&)> change;
    std::string error;
  } cases[] = {
      {"no call", [](Recording& r) { r.calls.clear(); }, "the recording holds no call"},
      {"cut short", [](Recording& r) { r.calls.resize(100); },
       "the recording is cut short: it ends after call 100, in the middle of a CREATE, where the tool makes"},
      {"two calls swapped", [](Recording& r) { std::swap(r.calls[6], r.calls[7]); },
       "call 7 (M #3.GetVertex(0, &0.0, &0.0, &0.0)) is not a call the tool makes here: it makes #3.NVertices"},
      {"a lookup alone", [](Recording& r) { r.calls[1].invoked = false; },
       "call 2 (lookup #1.NMultiSelected) is a lookup alone"},
      {"another vertex asked for", [](Recording& r) { r.calls[8].args[0].in.integer = 5; },
       "call 9 (M #3.GetVertex(5, &0.0, &0.0, &0.0)) is not the call the tool makes here: its argument 1 would be 1"},
      {"an extra call at the end", [](Recording& r) { r.calls.push_back(r.calls[4]); },
       "call 212 (MG #1.Level) is not a call the tool makes here: it makes #1.NMultiSelected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case spoils its own copy of the one recording. Indices in the table count from 0 and
    // the messages from 1, so swapping calls[6] and calls[7] is reported at call 7.
    Recording changed = box;
    c.change(changed);
    try {
      CaseOf(changed);
      ADD_FAILURE() << "a level was made";
    } catch (const RecordingError& e) {
      EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
    }
  }
}

TEST(Compare, FindsNothingForTheRecordingsMadeAgainstEdsim) {
  for (const fs::path& file : CommittedRecordings()) {
    SCOPED_TRACE(file.filename().string());
    const Recording recording = ReadRecording(file);
    const Comparison comparison = CompareWithEdsim(recording);
    // The editor's failure is its own: edsim started with the level alone does not make it.
    const size_t expected = CaseOf(recording).failures.size();
    EXPECT_EQ(comparison.differences.size(), expected) << comparison.Report();
    for (const std::string& line : comparison.differences)
      EXPECT_NE(line.find("the editor failed it"), std::string::npos) << line;
    if (expected == 0) {
      EXPECT_EQ(comparison.Report(),
                "compare: edsim answered all " + std::to_string(recording.calls.size()) + " calls as the editor did\n");
    }
  }
}

// Whether call i is the kth of the member, or a GetNormal the tool built a sector from.
bool NthOf(const Recording& r, size_t i, const char* member, size_t k) {
  // Without this check the calls of other members that follow the kth would also find a count of
  // k.
  if (r.calls[i].member != member) return false;
  // Counts up to and including call i, hence the + 1; k starts at 1.
  return static_cast<size_t>(std::count_if(r.calls.begin(), r.calls.begin() + static_cast<long>(i) + 1,
                                           [&](const Call& c) { return c.member == member; })) == k;
}
bool BuiltFrom(const Recording& r, size_t i) {
  // The AddSector built from a normal comes two calls after it. The bound on i + 2 keeps the last
  // two calls of the recording from reading past the end.
  return r.calls[i].member == "GetNormal" && i + 2 < r.calls.size() && r.calls[i + 2].member == "AddSector";
}

TEST(Compare, FindsExactlyTheDifferencesPlantedInAnEdsimAnsweringOtherwise) {
  using Pick = std::function<bool(const Recording&, size_t)>;
  using SetUp = std::function<void(simulator::Editor&)>;
  // Makes a set-up that has an editor answer the named members in other variant kinds and give
  // normals of the length asked for. The returned function copies both, as it runs after this call
  // has ended.
  const auto dialect = [](const std::map<std::string, VARTYPE>& kinds, double length = 1.0) {
    return [=](simulator::Editor& e) { e.SetDialect({kinds, length}); };
  };
  const struct {
    const char* label;
    SetUp recorded;      // the editor the recording is made against
    SetUp comparedWith;  // the edsim compare starts, beyond the level
    Pick differs;
    std::string words;
  } cases[] = {
      {"counts as text",
       dialect({{"NVertices", VT_BSTR}, {"NSurfaces", VT_BSTR}, {"NMultiSelected", VT_BSTR}}),
       {},
       [](const Recording& r, size_t i) {
         const std::string& m = r.calls[i].member;
         return m == "NVertices" || m == "NSurfaces" || m == "NMultiSelected";
       },
       "the editor answered the count as text (\""},
      {"indices as doubles",
       dialect({{"AddSector", VT_R8}, {"GetSelectedSC", VT_R8}}),
       {},
       [](const Recording& r, size_t i) {
         return r.calls[i].member == "AddSector" || r.calls[i].member == "GetSelectedSC";
       },
       "the index as a double"},
      {"normals of length 2", dialect({}, 2.0), {}, BuiltFrom, "the normal: the editor answered ("},
      {"another version",
       [](simulator::Editor& e) { e.SetVersion(simulator::ParseVariant("cy:0.85")); },
       {},
       [](const Recording&, size_t i) { return i == 0; },
       "the editor answered the version as a currency value (cy 0.85), edsim as a double (0.9)"},
      {"an error the editor gave",
       [](simulator::Editor& e) {
         // The room's sectors are 0 to 5, so the first AddSector answers 6; the second, which
         // fails here, is the one an edsim without the fault answers with 7.
         e.Faults().FailCall("AddSector", 2, {DISP_E_EXCEPTION, "The level is locked"});
       },
       {},
       [](const Recording& r, size_t i) { return NthOf(r, i, "AddSector", 2); },
       "the editor failed it (error 0x80020009, JED.App: The level is locked); edsim answered 7"},
      {"another error",
       [](simulator::Editor& e) {
         e.Faults().FailCall("AddSector", 2, {DISP_E_EXCEPTION, "The level is locked"});
       },
       [](simulator::Editor& e) {
         // Both editors fail the same call with the same code, so the difference must be found in
         // the text alone.
         e.Faults().FailCall("AddSector", 2, {DISP_E_EXCEPTION, "No room"});
       },
       [](const Recording& r, size_t i) { return NthOf(r, i, "AddSector", 2); },
       "the editor failed it (error 0x80020009, JED.App: The level is locked), edsim failed it (error 0x80020009, "
       "JED.App: No room)"},
      {"a name the editor does not know",
       [](simulator::Editor& e) { e.Faults().Hide("GetNormal"); },
       {},
       [](const Recording& r, size_t i) { return r.calls[i].member == "GetNormal"; },
       "the editor does not know the name (error 0x80020006); edsim knows the name"},
      {"an error edsim gives",
       {},
       [](simulator::Editor& e) {
         // The fault sits in the edsim compared with, so the recording holds an answer and the
         // wording turns round: edsim failed, the editor answered.
         e.Faults().FailCall("GetNormal", 3, {DISP_E_EXCEPTION, "No normal"});
       },
       [](const Recording& r, size_t i) { return NthOf(r, i, "GetNormal", 3); },
       "edsim failed it (error 0x80020009, JED.App: No normal); the editor answered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    simulator::Editor editor(Example("room.json", {0, 1, 2, 3, 4, 5}));
    if (c.recorded) c.recorded(editor);
    const Recording recording = RecordTool(editor, {{'Y', "1.5", true}});
    const Comparison comparison = CompareWithEdsim(recording, c.comparedWith);
    std::set<size_t> expected, found;
    for (size_t i = 0; i < recording.calls.size(); ++i)
      if (c.differs(recording, i)) expected.insert(i + 1);
    // A pick that matches nothing would let the case pass without a planted difference.
    ASSERT_FALSE(expected.empty());
    for (const std::string& line : comparison.differences) {
      // A line opens with the word call and its number, counted from 1; stoul stops at the first
      // character that is not a digit.
      found.insert(std::stoul(line.substr(std::string("call ").size())));
      EXPECT_NE(line.find(c.words), std::string::npos) << line;
    }
    // Equal sets mean that no planted difference was missed and no other call was reported.
    EXPECT_EQ(found, expected) << comparison.Report();
    EXPECT_NE(comparison.Report().find("compare: " + std::to_string(expected.size()) + " of " +
                                       std::to_string(recording.calls.size()) + " calls answered otherwise by edsim"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace recorder
