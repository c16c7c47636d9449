// The fault plan: calls and name lookups that fail, and members that answer what a test chose.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EditorFixture.h"
#include "simulator/dispatch/VariantText.h"

namespace simulator {
namespace {

using automation::OleVariant;
using automation::Ref;
using automation::ToInt32;
using testing::EditorForTests;
using testing::ErrorOf;

TEST_F(EditorForTests, FailsTheNthInvokeWithTheChosenFault) {
  // Every invoke counts, whatever its object or member. Fetching Level is the first and the first
  // AddSector the second, so the fault meets the second AddSector.
  editor.Faults().FailInvoke(3, {DISP_E_EXCEPTION, "The editor is busy.\r\n"});
  const OleVariant level = app.Get("Level");
  EXPECT_EQ(ToInt32(level.Get("AddSector")), 2);
  // The fault's text ends in a full stop and a line break. The message that reaches the caller has
  // lost both.
  EXPECT_EQ(ErrorOf([&] { (void)level.Get("AddSector"); }), "The editor is busy");
  EXPECT_EQ(ToInt32(level.Get("AddSector")), 3);
  EXPECT_EQ(editor.GetLevel().SectorCount(), 4) << "only the failed call was refused";
  // The failed call keeps its place in the log, as entry 2 counted from zero, with the HRESULT in
  // hexadecimal instead of a result.
  EXPECT_EQ(editor.Log().Invokes()[2], "MG level.AddSector -> error 0x80020009");
}

TEST_F(EditorForTests, FailsTheNthCallOfAMember) {
  double x = 0;
  const OleVariant sector = app.Get("Level").Get("GetSector", 0);
  // The rule spells the member in lower case and the calls below do not, so the match must ignore
  // case.
  editor.Faults().FailCall("getvertex", 2, {E_OUTOFMEMORY, ""});
  const struct {
    int32_t vertex;
    HRESULT hr;
  } calls[] = {{0, S_OK}, {1, E_OUTOFMEMORY}, {2, S_OK}};
  for (const auto& c : calls) {
    (void)sector.Get("NVertices");  // other members do not count
    EXPECT_EQ(CodeOf([&] { sector.Call("GetVertex", c.vertex, Ref(x), Ref(x), Ref(x)); }), c.hr) << c.vertex;
  }
  // A count of 0 makes the rule fail every call of the member, where a positive count picks out a
  // single one. The sector count below stays at the initial 2.
  editor.Faults().FailCall("AddSector", 0, {RPC_E_DISCONNECTED, ""});
  const OleVariant level = app.Get("Level");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CodeOf([&] { (void)level.Get("AddSector"); }), RPC_E_DISCONNECTED);
  EXPECT_EQ(editor.GetLevel().SectorCount(), 2);
}

TEST_F(EditorForTests, FirstApplicableRuleDecidesAndEveryRuleCounts) {
  // The first two calls show both halves of the rule. Call 1 matches the first and the third rule,
  // and the earlier one gives E_ACCESSDENIED. Call 2 gets E_ABORT only because the second rule
  // also counted call 1, which it did not decide. By call 3 each count has gone by.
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
  // An answer holds a result and the values for the by-reference arguments. GetNormal has an empty
  // result and three such values, and its final 2 lets the first call through to the model.
  editor.Faults()
      .Answer("NMultiSelected", {ParseVariant("i4:2147483647"), {}})
      .Answer("CurSC", {ParseVariant("str:three"), {}})
      .Answer("Version", {ParseVariant("empty"), {}})
      .Answer("GetNormal", {{}, {0.0, 0.6, nan}}, 2);
  EXPECT_EQ(ToInt32(app.Get("NMultiSelected", 0)), 2147483647);
  EXPECT_EQ(ErrorOf([&] { (void)ToInt32(app.Get("CurSC")); }), "Invalid variant type conversion");
  EXPECT_TRUE(app.Get("Version").IsEmpty());

  const OleVariant surface = app.Get("Level").Get("GetSector", 0).Get("GetSurface", 1);
  // Nine occurs in neither answer, so an argument that was never written would show.
  double nx = 9, ny = 9, nz = 9;
  surface.Call("GetNormal", Ref(nx), Ref(ny), Ref(nz));
  EXPECT_EQ((Vec3{nx, ny, nz}), (Vec3{0, 0, -1})) << "the first call answers from the model: the top faces down";
  surface.Call("GetNormal", Ref(nx), Ref(ny), Ref(nz));
  EXPECT_EQ(nx, 0.0);
  EXPECT_EQ(ny, 0.6);
  // NaN compares unequal to itself, so this one needs isnan.
  EXPECT_TRUE(std::isnan(nz));
  EXPECT_EQ(editor.Log().Invokes()[0], "M app.NMultiSelected(0) -> 2147483647");
}

TEST_F(EditorForTests, HiddenMembersAreUnknown) {
  editor.Faults().Hide("Version");
  EXPECT_EQ(ErrorOf([&] { (void)app.Get("Version"); }), "Method 'Version' not supported by automation object");
  // The lookup is the whole log: a name that is not found never leads to an invoke.
  EXPECT_EQ(editor.Log().Text(), "lookup app.Version -> unknown\n");
}

TEST_F(EditorForTests, FailsTheNthNameLookupWithAChosenCode) {
  // Lookups are counted across all names, and each Get looks its name up again. Lookup 2 is
  // therefore the second CurSC, and lookup 3 the first Level.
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
        // The explicit optional gives both branches a common type; a bare HRESULT and nullopt have
        // none.
        return name == "Version" ? std::optional<HRESULT>(E_FAIL) : std::nullopt;
      });
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), E_ABORT);
  EXPECT_EQ(ToInt32(app.Get("CurSC")), 7);
  EXPECT_EQ(ToInt32(app.Get("NMultiSelected", 0)), 0) << "nothing decided: the model answers";
  EXPECT_EQ(CodeOf([&] { (void)app.Get("Version"); }), E_FAIL);
  // Version is missing because it failed at the lookup, before there was a call to ask about.
  EXPECT_EQ(asked, (std::vector<std::string>{"CurSC", "NMultiSelected"})) << "the rule decided the first call";
}

}  // namespace
}  // namespace simulator
