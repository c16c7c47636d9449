// The bare replay is the denominator of the benchmarks' ratios: it must make exactly the calls the tool
// made, so that the editor sees the same run and builds the same level.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bench/Replay.h"
#include "bench/Workload.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/model/LevelFile.h"
#include "win32/ComApartment.h"

namespace {

using simulator::LoggedCall;

// Holds a COM apartment for the length of each test. The editors, tools and scripts are locals of
// the test bodies, so they are gone before the apartment member is destroyed.
class ReplayTest : public ::testing::Test {
protected:
  const win32::ComApartment apartment_;
};

TEST_F(ReplayTest, AFreshEditorSeesTheToolsRunCallForCallAndEndsWithTheSameLevel) {
  for (const bool adjoin : {true, false}) {
    SCOPED_TRACE(adjoin ? "adjoin ticked" : "adjoin unticked");
    // Both editors start from this one document, so a difference in the final levels comes from
    // the calls made and not from the input.
    const simulator::Document start = bench::BoxRow(2);
    simulator::Editor toolEditor(start);
    {
      bench::Tool tool(toolEditor.Application());
      tool.SetAdjoin(adjoin);
      tool.Create();
    }
    // Taken after the tool's block has closed, so the log also holds whatever the tool still calls
    // while it is being destroyed.
    bench::ReplayScript script = bench::ScriptOf(toolEditor.Log());

    simulator::Editor replayEditor(start);
    bench::Replay(script, replayEditor.Application());
    EXPECT_EQ(replayEditor.Log().Text(), toolEditor.Log().Text());
    EXPECT_EQ(simulator::FormatLevel(replayEditor.GetDocument()), simulator::FormatLevel(toolEditor.GetDocument()));
    EXPECT_EQ(replayEditor.MapMode(), 0);
    EXPECT_EQ(replayEditor.LiveObjects(), 0) << "the replay holds an object after its last call";
  }
}

// Replays against two editors taking turns, a few calls at a time: each sees the whole run, as if alone.
TEST_F(ReplayTest, ReplaysTakingTurnsEachMakeTheWholeRun) {
  const simulator::Document start = bench::BoxRow(2);
  const bench::RecordedCreate recorded = bench::RecordCreate(start);
  const size_t calls = recorded.script.calls.size();
  // Each replayer gets a script of its own, so neither can depend on what the other does to it.
  bench::ReplayScript first = recorded.script, second = recorded.script;
  simulator::Editor a(start), b(start);
  bench::Replayer one(first, a.Application()), other(second, b.Application());
  size_t made = 0;
  // Make returns how many calls it made, which is less than 7 when fewer are left: a run of 16
  // calls would go 7, 7, 2. Both replayers must report the same step each round.
  while (one.Left() > 0) {
    const size_t step = one.Make(7);
    EXPECT_EQ(other.Make(7), step);
    // The total is raised inside this check, and the next line compares against the raised value,
    // so the two must stay in this order.
    EXPECT_EQ(a.Log().Invokes().size(), made += step);
    EXPECT_EQ(b.Log().Invokes().size(), made);
  }
  EXPECT_EQ(made, calls);
  EXPECT_EQ(one.Make(7), 0u) << "nothing is left";
  for (simulator::Editor* editor : {&a, &b}) {
    EXPECT_EQ(simulator::FormatLevel(editor->GetDocument()), recorded.level);
    EXPECT_EQ(editor->LiveObjects(), 0);
  }
}

TEST_F(ReplayTest, ACallThatAnswersOtherwiseThanInTheLogStopsTheReplay) {
  const simulator::Document start = bench::BoxRow(1);
  simulator::Editor toolEditor(start);
  {
    bench::Tool tool(toolEditor.Application());
    tool.Create();
  }
  bench::ReplayScript script = bench::ScriptOf(toolEditor.Log());

  simulator::Editor replayEditor(start);
  // Calls are counted from 1: the fifth invoke fails, the message names call 5, and the log ends
  // with 5 invokes, the refused one included.
  replayEditor.Faults().FailInvoke(5, {DISP_E_EXCEPTION, "refused"});
  try {
    bench::Replay(script, replayEditor.Application());
    FAIL() << "the replay went on";
  } catch (const bench::ReplayError& e) {
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the call's number.
    EXPECT_EQ(e.Message().rfind("call 5, ", 0), 0u) << e.Message();
    // 0x80020009 is DISP_E_EXCEPTION, the injected failure; 0x00000000 is the S_OK that the
    // recorded run got for the same call.
    EXPECT_NE(e.Message().find("0x80020009 instead of 0x00000000"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(replayEditor.Log().Invokes().size(), 5u);
}

// Builds the log entry for a name lookup. A script needs one directly before each invoke, for the
// same member.
LoggedCall Lookup(simulator::ObjectId object, std::string member) {
  LoggedCall call;
  call.step = LoggedCall::Step::Lookup;
  call.object = object;
  call.member = std::move(member);
  return call;
}

// Builds the log entry for a method call. The step keeps its default, and no result is asked for
// unless the test sets resultWanted and result afterwards.
LoggedCall Invoke(simulator::ObjectId object, std::string member, std::vector<simulator::LoggedArg> args = {}) {
  LoggedCall call;
  call.object = object;
  call.member = std::move(member);
  call.flags = DISPATCH_METHOD;
  call.args = std::move(args);
  return call;
}

TEST_F(ReplayTest, ALogThatAReplayCouldNotMakeAgainIsRefused) {
  // A default ObjectId stands for the application, the one object a replay has without an earlier
  // call answering it.
  const simulator::ObjectId app{};
  const simulator::ObjectId sector{simulator::ObjectKind::Sector, 0};
  struct Case {
    const char* label;
    std::vector<LoggedCall> calls;
    // Only a fragment of the expected message; it is searched for, not compared whole.
    const char* message;
  };
  const Case cases[] = {
      {"an invoke without its lookup", {Invoke(app, "CurSC")}, "no lookup just before M app.CurSC"},
      {"a lookup of another member", {Lookup(app, "Level"), Invoke(app, "CurSC")}, "no lookup just before"},
      {"an object no call answered",
       {Lookup(sector, "Update"), Invoke(sector, "Update")},
       "no earlier call answered the object of M sector[0].Update"},
      {"a text argument",
       {Lookup(app, "SendKey"), Invoke(app, "SendKey", {{VT_BSTR, false, "\"A\""}})},
       "an argument of a kind the replay does not make: \"A\""},
      {"an integer that does not read back",
       {Lookup(app, "SendKey"), Invoke(app, "SendKey", {{VT_I4, false, "6x"}})},
       "does not read back: 6x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    simulator::CallLog log;
    for (const LoggedCall& call : c.calls) log.Add(call);
    try {
      (void)bench::ScriptOf(log);
      ADD_FAILURE() << "refused nothing";
    } catch (const bench::ReplayError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
  }
}

TEST_F(ReplayTest, DoublesComeBackBitForBit) {
  // The sector has to be reached the way a real run reaches it: the application answers the level,
  // the level answers sector 0. Without those two calls AddVertex would be refused for an object
  // no call answered.
  simulator::CallLog log;
  log.Add(Lookup({}, "Level"));
  LoggedCall level = Invoke({}, "Level");
  level.resultWanted = true;
  level.result = "level";
  log.Add(level);
  const simulator::ObjectId sector{simulator::ObjectKind::Sector, 0};
  LoggedCall get = Invoke({simulator::ObjectKind::Level}, "GetSector", {{VT_I4, true, "0"}});
  get.resultWanted = true;
  get.result = "sector[0]";
  log.Add(Lookup({simulator::ObjectKind::Level}, "GetSector"));
  log.Add(get);
  log.Add(Lookup(sector, "AddVertex"));
  log.Add(Invoke(sector, "AddVertex", {{VT_R8, true, "0.1"}, {VT_R8, true, "-1e-300"}, {VT_R8, true, "nan"}}));

  const bench::ReplayScript script = bench::ScriptOf(log);
  // Six log entries make three calls, because each lookup is folded into its invoke. Objects are
  // numbered in the order they turn up: application 0, level 1, sector 2. GetSector therefore
  // answers object 2, and AddVertex targets it.
  ASSERT_EQ(script.calls.size(), 3u);
  EXPECT_EQ(script.objects, 3u);
  EXPECT_EQ(script.calls[1].resultObject, 2u);
  EXPECT_EQ(script.calls[2].target, 2u);
  const auto& args = script.calls[2].args;
  // Compared exactly, with no tolerance, since the text in the log has to give back the same
  // double. NaN equals nothing, itself included, so it needs isnan.
  EXPECT_EQ(args[0].real, 0.1);
  EXPECT_EQ(args[1].real, -1e-300);
  EXPECT_TRUE(std::isnan(args[2].real));
  EXPECT_TRUE(script.calls[1].args[0].byRef);
}

}  // namespace
