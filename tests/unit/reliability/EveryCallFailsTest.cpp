// A reference CREATE run again and again, each time with one more of its calls failing: every failure
// must end the run with one error report, leave the editor's map mode and the tool's references where
// the run had got to, release everything else, and leave the command ready for a run that builds a full
// set.

#include <memory>
#include <string>
#include <vector>

#include "tests/unit/reliability/Scale.h"
#include "tests/unit/shell/ShellFixture.h"

namespace reliability {
namespace {

using shelltest::Shape;
using shelltest::ShapeOf;

// One call of a CREATE run, and what it leaves behind when it succeeds.
struct ExpectedCall {
  enum class Effect { None, SetsCurrentSector, SetsCurrentSurface, WritesMapMode };
  std::string member;
  Effect effect = Effect::None;
  std::string object;   // the object CurrentSector or CurrentSurface then holds, as the call log names it
  int32_t mapMode = 0;  // the value written to MapMode
};
using Effect = ExpectedCall::Effect;

// The calls that one CREATE makes over a multi-selection along the Z axis, listed from the command's,
// the survey's and the builder's steps and the level's geometry.
std::vector<ExpectedCall> ExpectedCreate(const simulator::Level& level, const std::vector<int32_t>& selection,
                                         bool adjoin) {
  std::vector<ExpectedCall> calls;
  const auto add = [&](const char* member, Effect effect = Effect::None, std::string object = {}, int32_t mode = 0) {
    calls.push_back({member, effect, std::move(object), mode});
  };
  const auto repeat = [&](size_t times, std::initializer_list<const char*> members) {
    for (size_t i = 0; i < times; ++i)
      for (const char* member : members) add(member);
  };
  // A multi-selection is counted twice, then walked position by position.
  const auto walk = [&](auto&& perSector) {
    repeat(2, {"NMultiSelected"});
    for (const int32_t sector : selection) {
      add("GetSelectedSC");
      add("Level");
      add("GetSector", Effect::SetsCurrentSector, "sector[" + std::to_string(sector) + "]");
      perSector(sector);
    }
  };

  walk([&](int32_t sector) {
    add("NVertices");
    repeat(level.GetSector(sector).vertices.size(), {"GetVertex"});
  });
  walk([&](int32_t sector) {
    add("NSurfaces");
    const auto& surfaces = level.GetSector(sector).surfaces;
    for (size_t i = 0; i < surfaces.size(); ++i) {
      add("GetSurface", Effect::SetsCurrentSurface,
          "surface[" + std::to_string(sector) + ":" + std::to_string(i) + "]");
      add("GetNormal");
      if (level.Normal({sector, static_cast<int32_t>(i)}).z == 0) continue;
      const size_t n = surfaces[i].vertices.size();
      repeat(1, {"Level", "AddSector", "Level", "GetSector", "NVertices"});
      repeat(2 * n, {"GetVertex", "GetVertex", "AddVertex"});
      add("Update");
      // Near face and far face have n corners, each side face four.
      for (size_t face = 0; face < n + 2; ++face) {
        repeat(1, {"AddSurface", "GetSurface"});
        repeat(face == 0 || face == n + 1 ? n : 4, {"InsertVertex"});
        add("Update");
      }
      add("Update");
      add("MapMode", Effect::WritesMapMode, {}, 1);
      if (adjoin) {
        add("NSurfaces");
        repeat(n + 2, {"SetCurSF", "SendKey"});
      }
      add("MapMode", Effect::WritesMapMode, {}, 0);
      add("Update");
    }
  });
  return calls;
}

std::vector<const simulator::LoggedCall*> InvokesOf(const simulator::CallLog& log) {
  std::vector<const simulator::LoggedCall*> invokes;
  for (const auto& call : log.Calls())
    if (call.step == simulator::LoggedCall::Step::Invoke) invokes.push_back(&call);
  return invokes;
}

class EveryCallFails : public shelltest::ShellTest, public ::testing::WithParamInterface<int> {
protected:
  static constexpr int32_t kMapModeBefore = 3;
  const std::vector<int32_t> selection = {1, 0};

  // An editor holding two boxes of different heights, both selected, whose map mode is neither of the
  // two the builder writes.
  std::unique_ptr<simulator::Editor> ReferenceEditor() {
    auto editor = std::make_unique<simulator::Editor>();
    simulator::AddBox(editor->GetLevel(), {0, 0, 0}, {1, 1, 1});
    simulator::AddBox(editor->GetLevel(), {1, 0, -2}, {2, 1, 3});
    editor->GetDocument().selection = selection;
    editor->SetMapMode(kMapModeBefore);
    return editor;
  }

  // Points the tool at `editor` as a fresh start would leave it.
  void Connect(simulator::Editor& editor) {
    CurrentSurface.Clear();
    CurrentSector.Clear();
    EditorApp = editor.Application();
  }

  void Press(TForm1& form) {
    form.OffsetBox->SetText("0.5");
    ui::headless::Click(*form.CreateButton);
  }
};

// Each shard takes every kShards-th call, so that the shards run side by side.
TEST_P(EveryCallFails, EachFailureEndsTheRunCleanlyWhereItArose) {
  TForm1& form = Window();
  ASSERT_TRUE(form.AdjoinCheckBox->Checked());
  ASSERT_TRUE(form.ZButton->Down());

  const std::unique_ptr<simulator::Editor> reference = ReferenceEditor();
  const int32_t sourceSectors = reference->GetLevel().SectorCount();
  const std::vector<ExpectedCall> expected = ExpectedCreate(reference->GetLevel(), selection, true);
  Connect(*reference);
  Press(form);
  ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
  std::vector<std::string> members;
  for (const auto* call : InvokesOf(reference->Log())) members.push_back(call->member);
  std::vector<std::string> expectedMembers;
  for (const ExpectedCall& call : expected) expectedMembers.push_back(call.member);
  ASSERT_EQ(members, expectedMembers) << "the reference run is not the run the model lists";
  std::vector<Shape> fullSet;
  for (int32_t s = sourceSectors; s < reference->GetLevel().SectorCount(); ++s)
    fullSet.push_back(ShapeOf(reference->GetLevel(), s));
  ASSERT_EQ(fullSet.size(), 4u) << "top and bottom of each box";

  for (size_t k = 1 + static_cast<size_t>(GetParam()); k <= expected.size(); k += kShards) {
    const ExpectedCall& failing = expected[k - 1];
    SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(expected.size()) + ", " + failing.member);
    const std::unique_ptr<simulator::Editor> editor = ReferenceEditor();
    Connect(*editor);
    const std::string description = "The editor refused call " + std::to_string(k);
    editor->Faults().FailInvoke(k, {DISP_E_EXCEPTION, description});
    const size_t boxesBefore = Boxes().size();
    Press(form);

    // What the calls before the failing one left, and the reference the failing one was to fill,
    // emptied before it.
    int32_t mapMode = kMapModeBefore;
    std::string sector, surface;
    for (size_t j = 0; j < k - 1; ++j) {
      const ExpectedCall& done = expected[j];
      if (done.effect == Effect::SetsCurrentSector) sector = done.object;
      if (done.effect == Effect::SetsCurrentSurface) surface = done.object;
      if (done.effect == Effect::WritesMapMode) mapMode = done.mapMode;
    }
    if (failing.effect == Effect::SetsCurrentSector) sector.clear();
    if (failing.effect == Effect::SetsCurrentSurface) surface.clear();

    const std::vector<ui::headless::Box> shown(Boxes().begin() + static_cast<ptrdiff_t>(boxesBefore), Boxes().end());
    ASSERT_EQ(shown, std::vector<ui::headless::Box>{ErrorReport(description + ".")});
    const auto invokes = InvokesOf(editor->Log());
    ASSERT_EQ(invokes.size(), k) << "the run went on after the failure";
    EXPECT_EQ(invokes.back()->outcome, DISP_E_EXCEPTION);
    EXPECT_EQ(invokes.back()->member, failing.member);
    EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
    EXPECT_EQ(editor->MapMode(), mapMode);
    EXPECT_EQ(editor->LiveObjects(), 1 + !sector.empty() + !surface.empty())
        << "beyond EditorApp, only CurrentSector and CurrentSurface may hold an object";
    EXPECT_EQ(CurrentSector.IsEmpty(), sector.empty());
    EXPECT_EQ(CurrentSurface.IsEmpty(), surface.empty());
    if (!sector.empty()) {
      EXPECT_EQ(shelltest::ObjectOf(*editor, CurrentSector), sector);
    }
    if (!surface.empty()) {
      EXPECT_EQ(shelltest::ObjectOf(*editor, CurrentSurface), surface);
    }

    editor->Faults().Clear();
    const int32_t before = editor->GetLevel().SectorCount();
    Press(form);
    ASSERT_EQ(Boxes().size(), boxesBefore + 1) << Boxes().back().text;
    std::vector<Shape> built;
    for (int32_t s = before; s < editor->GetLevel().SectorCount(); ++s) built.push_back(ShapeOf(editor->GetLevel(), s));
    EXPECT_EQ(built, fullSet);
    EXPECT_EQ(editor->MapMode(), 0);
    if (HasFatalFailure() || HasNonfatalFailure()) break;  // one failing position tells the story
  }
}

INSTANTIATE_TEST_SUITE_P(Reliability, EveryCallFails, ::testing::Range(0, kShards));

}  // namespace
}  // namespace reliability
