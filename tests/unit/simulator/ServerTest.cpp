// Making the editor "JED.App" for a client in this process, and edsim's command line.

#include <gtest/gtest.h>

#include <tuple>

#include "Fixtures.h"
#include "automation/Attach.h"
#include "automation/AutomationError.h"
#include "simulator/dispatch/Registration.h"
#include "simulator/dispatch/VariantText.h"
#include "simulator/edsim/Options.h"
#include "win32/ComApartment.h"
#ifdef _WIN32
#include "simulator/dispatch/win32/SystemRegistry.h"
#endif

namespace simulator {
namespace {

using automation::OleVariant;
using automation::ToInt32;
using testing::ErrorOf;

TEST(InProcessServer, AttachingToTheProgIdGivesTheEditor) {
  const win32::ComApartment com;
  EXPECT_TRUE(SUCCEEDED(com.Result()));
  Editor editor(testing::TwoBoxes());
#ifdef _WIN32
  const auto entries = [] {
    return std::tuple(SystemRegistry().ClassOf(kEditorProgId),
                      SystemRegistry().Read(Hive::CurrentUser, std::string("Software\\Classes\\") + kEditorProgId),
                      SystemRegistry().Read(Hive::ClassesRoot, kEditorProgId));
  };
  const auto before = entries();
#endif
  {
    const InProcessServer server(editor);
    OleVariant app = automation::AttachToServer(kEditorProgId);
    EXPECT_EQ(ToInt32(app.Get("Level").Get("AddSector")), 2);
    EXPECT_EQ(editor.GetLevel().SectorCount(), 3);
    OleVariant second = automation::AttachToServer(kEditorProgId);
    EXPECT_EQ(ToInt32(second.Get("CurSC")), 0);
    EXPECT_EQ(editor.LiveObjects(), 2) << "each activation makes its own application object";
  }
  EXPECT_EQ(editor.LiveObjects(), 0);
#ifdef _WIN32
  EXPECT_TRUE(entries() == before) << "the registry's \"JED.App\" is not given back";
#else
  // Windows would now look for the registered local server; the stand-ins have no such fallback.
  EXPECT_NE(ErrorOf([] { (void)automation::AttachToServer(kEditorProgId); }), "");
#endif
}

TEST(VariantText, ReadsEveryKind) {
  const struct {
    const char* text;
    VARTYPE kind;
    std::string logged;  // as the call log writes the value
  } cases[] = {
      {"0.85", VT_R8, "0.85"},
      {"r8:-1e-12", VT_R8, "-1e-12"},
      {"r8:nan", VT_R8, "nan"},
      {"r4:0.85", VT_R4, "r4 0.85"},
      {"cy:0.85", VT_CY, "cy 0.85"},
      {"cy:-12.0001", VT_CY, "cy -12.0001"},
      {"i2:-7", VT_I2, "i2 -7"},
      {"i4:2147483647", VT_I4, "2147483647"},
      {"ui1:255", VT_UI1, "ui1 255"},
      {"date:1.5", VT_DATE, "date 1.5"},
      {"bool:true", VT_BOOL, "true"},
      {"bool:false", VT_BOOL, "false"},
      {"str:0,85 x", VT_BSTR, "\"0,85 x\""},
      {"str:", VT_BSTR, "\"\""},
      {"null", VT_NULL, "null"},
      {"empty", VT_EMPTY, "empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const OleVariant v = ParseVariant(c.text);
    EXPECT_EQ(v.Type(), c.kind);
    EXPECT_EQ(DescribeVariant(v.Value()), c.logged);
  }
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"0,85", "\"0,85\" is not a valid r8 value"},
      {"i2:40000", "\"40000\" is not a valid i2 value"},
      {"cy:0.00001", "a cy value has at most four decimal places"},
      {"bool:yes", "a bool value is true or false"},
      {"word:1", "unknown kind \"word\" (r8, r4, cy, i2, i4, ui1, date, bool, str, null, empty)"},
  };
  for (const auto& c : bad) EXPECT_EQ(ErrorOf([&] { ParseVariant(c.text); }), c.message) << c.text;
}

TEST(EdsimOptions, ReadsTheCommandLine) {
  const std::vector<std::string> args = {"room.json",      "--select", "2,0,1", "--current", "3",
                                         "--save-on-exit", "out.json", "--svg", "out.svg"};
  const Options o = ParseOptions(args);
  EXPECT_EQ(o.command, Options::Command::Run);
  EXPECT_EQ(o.level, "room.json");
  EXPECT_EQ(o.select, (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(o.current, 3);
  EXPECT_EQ(o.saveOnExit, "out.json");
  EXPECT_EQ(o.svg, "out.svg");
  EXPECT_FALSE(o.embedding);
  EXPECT_TRUE(ParseOptions(std::vector<std::string>{}).level.empty());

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
      {{"--quit"}, Options::Command::Quit},
#endif
  };
  for (const auto& c : commands) EXPECT_EQ(ParseOptions(c.args).command, c.command) << c.args[0];
}

TEST(EdsimOptions, RefusesWhatItCannotFollow) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"--select"}, "--select needs a value"},
      {{"--select", "1,,2"}, "--select: \"\" is not a valid number"},
      {{"--current", "x"}, "--current: \"x\" is not a valid number"},
      {{"a.json", "b.json"}, "a second level: b.json (edsim shows one level, a.json)"},
      {{"--colour"}, "unknown option: --colour"},
      {{"room.json", "-x"}, "unknown option: -x"},
#ifdef _WIN32
      {{"--version", "i4:x"}, "--version: \"x\" is not a valid i4 value"},
      {{"/register", "room.json"}, "/register takes no other arguments"},
#else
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
  const Options o = ParseOptions(std::vector<std::string>{"--version", "cy:0.85", "-Embedding"});
  EXPECT_EQ(o.version, "cy:0.85");
  EXPECT_TRUE(o.embedding);
}
#endif

TEST(EdsimOptions, TheUsageListsWhatThisEdsimDoes) {
  const std::string usage = kUsage;
  for (const char* option : {"--select", "--current", "--save-on-exit", "--svg", "--help"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  for (const char* option : {"/register", "/unregister", "--quit", "--version"}) {
#ifdef _WIN32
    EXPECT_NE(usage.find(option), std::string::npos) << option;
#else
    EXPECT_EQ(usage.find(option), std::string::npos) << option << " is the Windows server's alone";
#endif
  }
}

TEST(EdsimOptions, AppliesTheSelectionToTheLevel) {
  Document d = testing::TwoBoxes();
  ApplySelection(ParseOptions(std::vector<std::string>{"--select", "1,0", "--current", "1"}), d);
  EXPECT_EQ(d.selection, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(d.currentSector, 1);
  EXPECT_EQ(d.currentSurface, 0);
  EXPECT_EQ(ErrorOf([&] {
              ApplySelection(ParseOptions(std::vector<std::string>{"--select", "0,2"}), d);
            }),
            "the command line: selection[1]: sector index 2 is out of range (the level has 2 sectors)");
  EXPECT_EQ(ErrorOf([&] {
              ApplySelection(ParseOptions(std::vector<std::string>{"--current", "7"}), d);
            }),
            "the command line: current: sector index 7 is out of range (the level has 2 sectors)");
  EXPECT_EQ(d.selection, (std::vector<int32_t>{1, 0})) << "a refused selection changes nothing";
  EXPECT_EQ(d.currentSector, 1);
}

}  // namespace
}  // namespace simulator
