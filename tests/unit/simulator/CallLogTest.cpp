// The call log, the fault plan and the call budget: what a test of the tool stands on.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Dispatch.h"
#include "Fixtures.h"
#include "automation/AutomationError.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/VariantText.h"

namespace simulator {
namespace {

using automation::AutomationError;
using automation::OleVariant;
using automation::Ref;
using automation::ToInt32;
using testing::ErrorOf;

class EditorForTests : public ::testing::Test {
protected:
  EditorForTests() { editor.Log().Clear(); }

  HRESULT CodeOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const AutomationError& e) {
      return e.Code();
    }
    return S_OK;
  }

  Editor editor{testing::TwoBoxes()};
  OleVariant app = editor.Application();
};

TEST_F(EditorForTests, LogReadsAsAScript) {
  const OleVariant level = app.Get("Level");
  int32_t s = 1;
  const OleVariant sector = level.Get("GetSector", Ref(s));
  double x = 0, y = 0.5, z = -0.0;
  sector.Call("GetVertex", 6, Ref(x), Ref(y), Ref(z));
  sector.Call("GetVertex", 7, Ref(x), Ref(y), Ref(z));
  app.Put("MapMode", 1);
  EXPECT_NE(ErrorOf([&] { (void)level.Get("GetSector", 9); }), "");
  EXPECT_NE(ErrorOf([&] { (void)app.Get("Colour"); }), "");

  EXPECT_EQ(editor.Log().Text(),
            "lookup app.Level\n"
            "MG app.Level -> level\n"
            "lookup level.GetSector\n"
            "M level.GetSector(&1) -> sector[1]\n"
            "lookup sector[1].GetVertex\n"
            "M sector[1].GetVertex(6, &0.0, &0.5, &-0.0)\n"
            "lookup sector[1].GetVertex\n"
            "M sector[1].GetVertex(7, &2.0, &1.0, &1.0)\n"
            "lookup app.MapMode\n"
            "P app.MapMode = 1\n"
            "lookup level.GetSector\n"
            "M level.GetSector(9) -> error 0x80020009\n"
            "lookup app.Colour -> unknown\n");
  const LoggedCall& failed = editor.Log().Calls()[11];
  EXPECT_EQ(failed.description, "GetSector: sector index 9 is out of range (the level has 2 sectors)");
  const LoggedCall& put = editor.Log().Calls()[9];
  EXPECT_TRUE(put.propertyPut);
  EXPECT_FALSE(put.resultWanted);
  ASSERT_EQ(put.args.size(), 1u);
  EXPECT_EQ(put.args[0].kind, VT_I4);
  EXPECT_FALSE(put.args[0].byRef);
}

TEST_F(EditorForTests, LogShowsEveryKindAndWhetherAResultWasPassed) {
  const OleVariant cy = ParseVariant("cy:0.85"), text = ParseVariant("str:say \"hi\""), empty,
                   yes = ParseVariant("bool:true");
  const OleVariant i2 = ParseVariant("i2:-3"), r4 = ParseVariant("r4:0.5"), null = ParseVariant("null");
  testing::Invoke(app.Dispatch(), "SetCurSF",
                  {testing::View(cy), testing::View(text), testing::View(empty), testing::View(yes), testing::View(i2),
                   testing::View(r4), testing::View(null)},
                  {DISPATCH_METHOD, false});
  testing::Invoke(app.Dispatch(), "CurSC", {}, {DISPATCH_METHOD | DISPATCH_PROPERTYGET, true});
  EXPECT_EQ(editor.Log().Invokes(),
            (std::vector<std::string>{
                "M app.SetCurSF(cy 0.85, \"say \\\"hi\\\"\", empty, true, i2 -3, r4 0.5, null) -> error 0x80020009",
                "MG app.CurSC -> 0"}));
  EXPECT_FALSE(editor.Log().Calls()[1].resultWanted);
  EXPECT_TRUE(editor.Log().Calls()[3].resultWanted);
}

TEST_F(EditorForTests, LogCanBeSwitchedOff) {
  editor.Log().Enable(false);
  (void)app.Get("CurSC");
  EXPECT_TRUE(editor.Log().Calls().empty());
}

TEST_F(EditorForTests, FailsTheNthInvokeWithTheChosenFault) {
  editor.Faults().FailInvoke(3, {DISP_E_EXCEPTION, "The editor is busy.\r\n"});
  const OleVariant level = app.Get("Level");
  EXPECT_EQ(ToInt32(level.Get("AddSector")), 2);
  EXPECT_EQ(ErrorOf([&] { (void)level.Get("AddSector"); }), "The editor is busy");
  EXPECT_EQ(ToInt32(level.Get("AddSector")), 3);
  EXPECT_EQ(editor.GetLevel().SectorCount(), 4) << "only the failed call was refused";
  EXPECT_EQ(editor.Log().Invokes()[2], "MG level.AddSector -> error 0x80020009");
}

TEST_F(EditorForTests, FailsTheNthCallOfAMember) {
  double x = 0;
  const OleVariant sector = app.Get("Level").Get("GetSector", 0);
  editor.Faults().FailCall("getvertex", 2, {E_OUTOFMEMORY, ""});
  const struct {
    int32_t vertex;
    HRESULT hr;
  } calls[] = {{0, S_OK}, {1, E_OUTOFMEMORY}, {2, S_OK}};
  for (const auto& c : calls) {
    (void)sector.Get("NVertices");  // other members do not count
    EXPECT_EQ(CodeOf([&] { sector.Call("GetVertex", c.vertex, Ref(x), Ref(x), Ref(x)); }), c.hr) << c.vertex;
  }
  editor.Faults().FailCall("AddSector", 0, {RPC_E_DISCONNECTED, ""});
  const OleVariant level = app.Get("Level");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CodeOf([&] { (void)level.Get("AddSector"); }), RPC_E_DISCONNECTED);
  EXPECT_EQ(editor.GetLevel().SectorCount(), 2);
}

TEST_F(EditorForTests, FirstApplicableRuleDecidesAndEveryRuleCounts) {
  editor.Faults()
      .FailCall("CurSC", 1, {E_ACCESSDENIED, ""})
      .FailCall("CurSC", 2, {E_ABORT, ""})
      .FailInvoke(1, {E_FAIL, ""});
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), E_ACCESSDENIED);
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), E_ABORT);
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), S_OK);
}

TEST_F(EditorForTests, AnswersAMemberWithAChosenValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  editor.Faults()
      .Answer("NMultiSelected", {ParseVariant("i4:2147483647"), {}})
      .Answer("CurSC", {ParseVariant("str:three"), {}})
      .Answer("Version", {ParseVariant("empty"), {}})
      .Answer("GetNormal", {{}, {0.0, 0.6, nan}}, 2);
  EXPECT_EQ(ToInt32(app.Get("NMultiSelected", 0)), 2147483647);
  EXPECT_EQ(ErrorOf([&] { (void)ToInt32(app.Get("CurSC")); }), "Invalid variant type conversion");
  EXPECT_TRUE(app.Get("Version").IsEmpty());

  const OleVariant surface = app.Get("Level").Get("GetSector", 0).Get("GetSurface", 1);
  double nx = 9, ny = 9, nz = 9;
  surface.Call("GetNormal", Ref(nx), Ref(ny), Ref(nz));
  EXPECT_EQ((Vec3{nx, ny, nz}), (Vec3{0, 0, -1})) << "the first call answers from the model: the top faces down";
  surface.Call("GetNormal", Ref(nx), Ref(ny), Ref(nz));
  EXPECT_EQ(nx, 0.0);
  EXPECT_EQ(ny, 0.6);
  EXPECT_TRUE(std::isnan(nz));
  EXPECT_EQ(editor.Log().Invokes()[0], "M app.NMultiSelected(0) -> 2147483647");
}

TEST_F(EditorForTests, HiddenMembersAreUnknown) {
  editor.Faults().Hide("Version");
  EXPECT_EQ(ErrorOf([&] { (void)app.Get("Version"); }), "Method 'Version' not supported by automation object");
  EXPECT_EQ(editor.Log().Text(), "lookup app.Version -> unknown\n");
}

TEST_F(EditorForTests, FailsTheNthNameLookupWithAChosenCode) {
  editor.Faults().FailLookup(2, DISP_E_UNKNOWNNAME).FailLookup(3, RPC_E_DISCONNECTED);
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), S_OK);
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(CodeOf([&] { (void)app.Get("Level"); }), RPC_E_DISCONNECTED);
  EXPECT_EQ(CodeOf([&] { (void)app.Get("Level"); }), S_OK);
  EXPECT_EQ(editor.Log().Text(),
            "lookup app.CurSC\nMG app.CurSC -> 0\nlookup app.CurSC -> unknown\nlookup app.Level -> error 0x80010108\n"
            "lookup app.Level\nMG app.Level -> level\n");
}

TEST_F(EditorForTests, ADeciderAnswersWhatNoRuleDecided) {
  std::vector<std::string> asked;
  editor.Faults()
      .FailCall("CurSC", 1, {E_ABORT, ""})
      .AnswerWith([&](std::string_view member) -> std::optional<Action> {
        asked.emplace_back(member);
        if (member == "CurSC") return Reply{ParseVariant("i4:7"), {}};
        return std::nullopt;
      })
      .FailLookupsWith([](std::string_view name) -> std::optional<HRESULT> {
        return name == "Version" ? std::optional<HRESULT>(E_FAIL) : std::nullopt;
      });
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), E_ABORT);
  EXPECT_EQ(ToInt32(app.Get("CurSC")), 7);
  EXPECT_EQ(ToInt32(app.Get("NMultiSelected", 0)), 0) << "nothing decided: the model answers";
  EXPECT_EQ(CodeOf([&] { (void)app.Get("Version"); }), E_FAIL);
  EXPECT_EQ(asked, (std::vector<std::string>{"CurSC", "NMultiSelected"})) << "the rule decided the first call";
}

TEST_F(EditorForTests, ACallLimitTellsOfEveryCallPastIt) {
  int past = 0;
  editor.SetCallLimit(3, [&] { ++past; });
  (void)app.Get("CurSC");  // a lookup and an Invoke
  (void)app.Get("CurSC");
  EXPECT_EQ(past, 1) << "the fourth call is past the limit of three";
  editor.SetCallLimit(0, [] { throw std::runtime_error("broken off"); });
  EXPECT_THROW((void)app.Get("CurSC"), std::runtime_error);
  editor.SetCallLimit(std::nullopt, {});
  EXPECT_EQ(ToInt32(app.Get("CurSC")), 0);
}

TEST_F(EditorForTests, CallBudgetStopsAHostileCount) {
  editor.Faults().Answer("NMultiSelected", {ParseVariant("i4:2147483647"), {}});
  editor.GetDocument().selection = {0};
  editor.SetCallBudget(100);
  const int32_t last = ToInt32(app.Get("NMultiSelected", 0)) - 1;
  int32_t p = 0;
  const std::string error = ErrorOf([&] {
    for (; p <= last; ++p) (void)app.Get("GetSelectedSC", 0);
  });
  EXPECT_EQ(error, "GetSelectedSC: The call budget of 100 calls is used up");
  EXPECT_EQ(p, 99);
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), DISP_E_EXCEPTION) << "every later call fails too";
  editor.SetCallBudget(std::nullopt);
  EXPECT_EQ(ToInt32(app.Get("CurSC")), 0);
}

}  // namespace
}  // namespace simulator
