// edsim's command line.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "simulator/edsim/Options.h"
#include "simulator/model/LevelFile.h"

namespace simulator {
namespace {

using testing::ErrorOf;

// Checks edsim's command line in two stages. ParseOptions turns the arguments into Options without
// looking at a level, so it can refuse only what is wrong in the text itself. ApplySelection then
// resolves the selection and the current sector against a loaded document, which is where indexes
// out of range and sectors named twice are found. Some options belong to the Windows server, so
// part of the expectations depends on the platform.
TEST(EdsimOptions, ReadsTheCommandLine) {
  const std::vector<std::string> args = {"room.json",      "--select", "2,0,1", "--current", "3",
                                         "--save-on-exit", "out.json", "--svg", "out.svg"};
  const Options o = ParseOptions(args);
  EXPECT_EQ(o.command, Options::Command::Run);
  EXPECT_EQ(o.level, "room.json");
  // The flag is false because the list is not the word all. Each entry is a range from first to
  // last, so a single index such as 2 is held as 2 to 2, and the order typed is kept.
  EXPECT_EQ(o.select, (Selection{false, {{2, 2}, {0, 0}, {1, 1}}}));
  EXPECT_EQ(o.current, 3);
  EXPECT_EQ(o.saveOnExit, "out.json");
  EXPECT_EQ(o.svg, "out.svg");
  EXPECT_FALSE(o.embedding);
  EXPECT_TRUE(ParseOptions(std::vector<std::string>{}).level.empty());

  // Help wins even when it comes last, after a level and other options. The command may also carry
  // an option of its own, as /register does with the registry change.
  const struct {
    std::vector<std::string> args;
    Options::Command command;
  } commands[] = {
      {{"--help"}, Options::Command::Help},
      {{"-h"}, Options::Command::Help},
      {{"room.json", "--select", "0", "--help"}, Options::Command::Help},
#ifdef _WIN32
      {{"/register"}, Options::Command::Register},
      {{"/unregister"}, Options::Command::Unregister},
      {{"/register", "--crash-at-registry-change", "3"}, Options::Command::Register},
      {{"--quit"}, Options::Command::Quit},
#endif
  };
  for (const auto& c : commands) EXPECT_EQ(ParseOptions(c.args).command, c.command) << c.args[0];
}

TEST(EdsimOptions, ReadsTheViewAndWhichSectorsShow) {
  // An azimuth wraps round the circle, so 400 becomes 400 - 360 = 40, while an elevation is
  // limited, with -90 still allowed. Giving only --show fills in the default angles, and giving
  // only --view shows all sectors.
  const struct {
    std::vector<std::string> args;
    double azimuth, elevation;
    Shown shown;
  } cases[] = {
      {{"--view", "30,20"}, 30, 20, Shown::All},
      {{"--view", "-135,35.5", "--show", "new"}, -135, 35.5, Shown::New},
      {{"--show", "loaded"}, -135, 35.264389682754654, Shown::Loaded},
      {{"--view", "400,-90", "--show", "all"}, 40, -90, Shown::All},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const Options o = ParseOptions(c.args);
    // Stops the test here if there is no view, since the lines below dereference it.
    ASSERT_TRUE(o.view);
    EXPECT_DOUBLE_EQ(o.view->Azimuth(), c.azimuth);
    EXPECT_DOUBLE_EQ(o.view->Elevation(), c.elevation);
    EXPECT_EQ(o.view->Showing(), c.shown);
  }
  // With neither --view nor --show the option stays empty, which differs from a view that holds
  // the default angles.
  EXPECT_FALSE(ParseOptions(std::vector<std::string>{"room.json"}).view) << "the default picture";
}

TEST(EdsimOptions, RefusesWhatItCannotFollow) {
  // The quoted part is the piece that failed, not always the whole argument: 1,,2 splits into
  // three entries with an empty one in the middle, and 3- has nothing after its hyphen. The word
  // all is matched by case and cannot be mixed with indexes. The rows at the end differ by
  // platform, because elsewhere the server's options are refused by name.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"--select"}, "--select needs a value"},
      {{"--select", "1,,2"}, "--select: \"\" is not a valid number"},
      {{"--select", "1-x"}, "--select: \"x\" is not a valid number"},
      {{"--select", "3-"}, "--select: \"\" is not a valid number"},
      {{"--select", "All"}, "--select: \"All\" is not a valid number"},
      {{"--select", "all,1"}, "--select all stands alone: \"all,1\""},
      {{"--current", "x"}, "--current: \"x\" is not a valid number"},
      {{"a.json", "b.json"}, "a second level: b.json (edsim shows one level, a.json)"},
      {{"--colour"}, "unknown option: --colour"},
      {{"room.json", "-x"}, "unknown option: -x"},
      {{"--view", "30"}, "--view takes an azimuth and an elevation in degrees, such as 30,20: \"30\""},
      {{"--view", "30,x"}, "--view takes an azimuth and an elevation in degrees, such as 30,20: \"30,x\""},
      {{"--view", "inf,20"}, "--view takes an azimuth and an elevation in degrees, such as 30,20: \"inf,20\""},
      {{"--view", "30,20,10"}, "--view takes an azimuth and an elevation in degrees, such as 30,20: \"30,20,10\""},
      {{"--view", "0,90.5"}, "--view: the elevation 90.5 lies outside -90 to 90 degrees"},
      {{"--show", "before"}, "--show takes all, loaded or new, not \"before\""},
      {{"--show"}, "--show needs a value"},
#ifdef _WIN32
      {{"--version", "i4:x"}, "--version: \"x\" is not a valid i4 value"},
      {{"/register", "room.json"}, "/register takes no other arguments"},
      {{"--answer", "NVertices"}, "--answer takes MEMBER:KIND, such as NVertices:str"},
      {{"--answer", ":str"}, "--answer takes MEMBER:KIND, such as NVertices:str"},
      {{"--answer", "NVertices:text"}, "--answer: unknown kind \"text\" (r8, r4, cy, i2, i4, ui1, date, bool, str)"},
      {{"--normal-length", "0"}, "--normal-length takes a length above 0, not 0"},
      {{"--normal-length", "nan"}, "--normal-length takes a length above 0, not nan"},
      {{"--normal-length", "two"}, "--normal-length: \"two\" is not a valid number"},
      {{"/unregister", "--crash-at-registry-change", "0"}, "--crash-at-registry-change counts from 1"},
      {{"room.json", "--crash-at-registry-change", "2"},
       "--crash-at-registry-change goes with /register or /unregister"},
      {{"/register", "--crash-at-registry-change", "2", "room.json"}, "/register takes no other arguments"},
#else
      {{"--answer", "NVertices:str"},
       "--answer is an option of the Windows edsim.exe, the server that Vorlane talks to"},
      // The Linux edsim serves no client: the server's options are refused, not ignored.
      {{"/register"}, "/register is an option of the Windows edsim.exe, the server that Vorlane talks to"},
      {{"/unregister"}, "/unregister is an option of the Windows edsim.exe, the server that Vorlane talks to"},
      {{"--quit"}, "--quit is an option of the Windows edsim.exe, the server that Vorlane talks to"},
      {{"room.json", "--version", "0.85"},
       "--version is an option of the Windows edsim.exe, the server that Vorlane talks to"},
#endif
  };
  for (const auto& c : bad) EXPECT_EQ(ErrorOf([&] { ParseOptions(c.args); }), c.message) << c.args.back();
}

#ifdef _WIN32
TEST(EdsimOptions, TheServerReadsItsVersionAndComsStart) {
  // -Embedding is the switch COM puts on the command line when it starts a local server for a
  // client.
  const Options o = ParseOptions(std::vector<std::string>{"--version", "cy:0.85", "-Embedding"});
  EXPECT_EQ(o.version, "cy:0.85");
  EXPECT_TRUE(o.embedding);
  // 0 stands for no crash asked for. It cannot be mistaken for a request, because the option
  // counts from 1 and refuses 0.
  EXPECT_EQ(o.crashAtRegistryChange, 0u);
  EXPECT_EQ(
      ParseOptions(std::vector<std::string>{"/unregister", "--crash-at-registry-change", "12"}).crashAtRegistryChange,
      12u);
}

// Each --answer adds one entry to the dialect, so the option may be repeated; the kind after the
// colon becomes a variant type, with str giving VT_BSTR and r8 giving VT_R8.
TEST(EdsimOptions, TheServerAnswersAsAnotherEditorWhenToldTo) {
  const Options o = ParseOptions(
      std::vector<std::string>{"--answer", "NVertices:str", "--answer", "AddSector:r8", "--normal-length", "2.5"});
  EXPECT_EQ(o.dialect.resultKinds, (std::map<std::string, VARTYPE>{{"AddSector", VT_R8}, {"NVertices", VT_BSTR}}));
  EXPECT_EQ(o.dialect.normalLength, 2.5);
  // Without the option the normals keep a length of 1.
  EXPECT_EQ(ParseOptions(std::vector<std::string>{}).dialect.normalLength, 1.0);
}
#endif

TEST(EdsimOptions, TheUsageListsWhatThisEdsimDoes) {
  const std::string usage = kUsage;
  for (const char* option : {"--select", "--current", "--save-on-exit", "--svg", "--view", "--show", "--help"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // The server's options have to be in the usage on Windows and must be missing from it elsewhere,
  // where the parser refuses them.
  for (const char* option : {"/register", "/unregister", "--quit", "--version"}) {
#ifdef _WIN32
    EXPECT_NE(usage.find(option), std::string::npos) << option;
#else
    EXPECT_EQ(usage.find(option), std::string::npos) << option << " is the Windows server's alone";
#endif
  }
}

// The sample room has 6 sectors.
TEST(EdsimOptions, SelectsByIndexByRangeOrAll) {
  const Document room = LoadLevelFile(EDSIM_SAMPLE_LEVEL);
  ASSERT_EQ(room.level.SectorCount(), 6);
  // A range may run downwards and then selects in that order: 5-3,0 gives 5, 4, 3, 0. A range with
  // equal ends, such as 1-1, is one sector.
  const struct {
    const char* list;
    std::vector<int32_t> selection;
  } cases[] = {
      {"2,0,1", {2, 0, 1}}, {"0-5", {0, 1, 2, 3, 4, 5}}, {"5-3,0", {5, 4, 3, 0}}, {"4,0-2", {4, 0, 1, 2}},
      {"1-1", {1}},         {"all", {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    // Each case works on its own copy, so a selection does not carry over into the next and the
    // room can serve for comparison.
    Document d = room;
    ApplySelection(ParseOptions(std::vector<std::string>{"--select", c.list}), d);
    EXPECT_EQ(d.selection, c.selection) << c.list;
  }
  // In 3--1 the first hyphen separates the ends and the second is a minus sign, so the range runs
  // from 3 down to -1. The list 0-2,1 expands to 0, 1, 2, 1, so the repeated sector is reported at
  // position 3 of the expanded list, not at the second entry typed.
  const struct {
    const char* list;
    const char* message;
  } refused[] = {
      {"0-6", "the command line: --select 0-6: sector index 6 is out of range (the level has 6 sectors)"},
      {"3--1", "the command line: --select 3--1: sector index -1 is out of range (the level has 6 sectors)"},
      {"0-2,1", "the command line: selection[3]: sector 1 is selected twice"},
  };
  for (const auto& c : refused) {
    Document d = room;
    EXPECT_EQ(ErrorOf([&] {
                ApplySelection(ParseOptions(std::vector<std::string>{"--select", c.list}), d);
              }),
              c.message);
    EXPECT_EQ(d.selection, room.selection) << "a refused selection changes nothing";
  }
  // The word all is resolved only against the level, so with no sectors it gives an empty
  // selection and no error.
  Document empty;
  ApplySelection(ParseOptions(std::vector<std::string>{"--select", "all"}), empty);
  EXPECT_TRUE(empty.selection.empty()) << "every sector of an empty level is none";
}

TEST(EdsimOptions, AppliesTheSelectionToTheLevel) {
  Document d = testing::TwoBoxes();
  ApplySelection(ParseOptions(std::vector<std::string>{"--select", "1,0", "--current", "1"}), d);
  EXPECT_EQ(d.selection, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(d.currentSector, 1);
  // Only a sector can be named on the command line, so the current surface is the sector's first.
  EXPECT_EQ(d.currentSurface, 0);
  // The position in the message counts from 0, so selection[1] is the second entry, the 2 that a
  // level with sectors 0 and 1 does not have.
  EXPECT_EQ(ErrorOf([&] {
              ApplySelection(ParseOptions(std::vector<std::string>{"--select", "0,2"}), d);
            }),
            "the command line: selection[1]: sector index 2 is out of range (the level has 2 sectors)");
  EXPECT_EQ(ErrorOf([&] {
              ApplySelection(ParseOptions(std::vector<std::string>{"--current", "7"}), d);
            }),
            "the command line: current: sector index 7 is out of range (the level has 2 sectors)");
  // Neither refused call left a trace: the selection and the current sector are still those of the
  // first, accepted command line.
  EXPECT_EQ(d.selection, (std::vector<int32_t>{1, 0})) << "a refused selection changes nothing";
  EXPECT_EQ(d.currentSector, 1);
}

}  // namespace
}  // namespace simulator
