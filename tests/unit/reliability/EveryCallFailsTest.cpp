// A reference CREATE run again and again, each time with one more of its calls failing, in every way a
// call can fail: the Invoke with a description or with a bare failing code, the name lookup as an
// unknown name or with another code. Every failure must end the run with one error report, leave the
// editor's map mode and the tool's references where the run had got to, hold no other reference, and
// leave the command ready for a run that builds the prisms the geometry calls for. Three configurations:
// a multi-selection with the adjoin box ticked, the current sector alone, and the box unticked.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/model/LevelFile.h"
#include "tests/model/InversionModel.h"
#include "tests/support/HeldReferences.h"
#include "tests/support/SystemText.h"
#include "tests/support/ToolFixture.h"
#include "tests/unit/reliability/Scale.h"

namespace reliability {
namespace {

// One call of a CREATE run, and what it leaves behind when it succeeds.
struct ExpectedCall {
  enum class Effect { None, SetsCurrentSector, SetsCurrentSurface, WritesMapMode };
  std::string member;
  Effect effect = Effect::None;
  std::string object;   // the object CurrentSector or CurrentSurface then holds, as the call log names it
  int32_t mapMode = 0;  // the value written to MapMode
};
using Effect = ExpectedCall::Effect;

// The walked sectors and the box, as the window is set for a configuration.
struct Configuration {
  const char* label;
  bool multiSelection;  // else the current sector alone
  bool adjoin;
};

const Configuration kConfigurations[] = {
    {"a multi-selection, adjoin ticked", true, true},
    {"the current sector alone", false, true},
    {"adjoin unticked", true, false},
};

std::string SectorName(int sector) { return "sector[" + std::to_string(sector) + "]"; }
std::string SurfaceName(int sector, size_t surface) {
  return "surface[" + std::to_string(sector) + ":" + std::to_string(surface) + "]";
}

// The calls that one CREATE along the Z axis makes over the walked sectors, listed from the command's,
// the survey's and the builder's steps and the level's geometry.
std::vector<ExpectedCall> ExpectedCreate(const model::Level& level, const Configuration& configuration) {
  std::vector<ExpectedCall> calls;
  const auto add = [&](const char* member, Effect effect = Effect::None, std::string object = {}, int32_t mode = 0) {
    calls.push_back({member, effect, std::move(object), mode});
  };
  const auto repeat = [&](size_t times, std::initializer_list<const char*> members) {
    for (size_t i = 0; i < times; ++i)
      for (const char* member : members) add(member);
  };
  // A multi-selection is counted twice, then walked position by position; the current sector is asked
  // for once.
  const auto walk = [&](auto&& perSector) {
    add("NMultiSelected");
    if (configuration.multiSelection) add("NMultiSelected");
    for (const int sector : level.selection) {
      add(configuration.multiSelection ? "GetSelectedSC" : "CurSC");
      add("Level");
      add("GetSector", Effect::SetsCurrentSector, SectorName(sector));
      perSector(level.sectors[static_cast<size_t>(sector)], sector);
    }
  };

  walk([&](const model::Sector& sector, int) {
    add("NVertices");
    repeat(sector.vertices.size(), {"GetVertex"});
  });
  walk([&](const model::Sector& sector, int index) {
    add("NSurfaces");
    for (size_t i = 0; i < sector.surfaces.size(); ++i) {
      add("GetSurface", Effect::SetsCurrentSurface, SurfaceName(index, i));
      add("GetNormal");
      if (model::NormalComponent(model::Corners(level, {index, static_cast<int>(i)}), 2) == 0) continue;
      const size_t n = sector.surfaces[i].vertices.size();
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
      if (configuration.adjoin) {
        add("NSurfaces");
        repeat(n + 2, {"SetCurSF", "SendKey"});
      }
      add("MapMode", Effect::WritesMapMode, {}, 0);
      add("Update");
    }
  });
  return calls;
}

// What the tool holds after a run that ended where `calls` end: the application object, and the sector
// and surface the calls last put into CurrentSector and CurrentSurface.
Held HeldAfter(const std::vector<ExpectedCall>& calls) {
  std::string sector, surface;
  for (const ExpectedCall& call : calls) {
    if (call.effect == Effect::SetsCurrentSector) sector = call.object;
    if (call.effect == Effect::SetsCurrentSurface) surface = call.object;
  }
  Held held{{"app", 1}};
  if (!sector.empty()) ++held[sector];
  if (!surface.empty()) ++held[surface];
  return held;
}

model::Level ModelOf(const simulator::Document& document) {
  return model::LevelFromText(simulator::FormatLevel(document));
}

// How the failing call fails, and the text the error report then shows.
struct FailureKind {
  const char* label;
  bool lookup;  // the name lookup fails, so the failing call makes no Invoke
  void (*stage)(simulator::FaultPlan& plan, uint64_t call);
  std::string (*text)(uint64_t call, const std::string& member);
};

constexpr HRESULT kBareCode = E_FAIL;
constexpr HRESULT kLookupCode = RPC_E_DISCONNECTED;

std::string Described(uint64_t call) { return "The editor refused call " + std::to_string(call); }

const FailureKind kFailureKinds[] = {
    {"Invoke, DISP_E_EXCEPTION with a description", false,
     [](simulator::FaultPlan& plan, uint64_t call) {
       plan.FailInvoke(call, {DISP_E_EXCEPTION, Described(call)});
     },
     [](uint64_t call, const std::string&) { return Described(call) + "."; }},
    {"Invoke, a bare failing code", false,
     [](simulator::FaultPlan& plan, uint64_t call) {
       plan.FailInvoke(call, {kBareCode, {}});
     },
     [](uint64_t, const std::string&) { return testing_support::SystemText(kBareCode) + "."; }},
    {"GetIDsOfNames, DISP_E_UNKNOWNNAME", true,
     [](simulator::FaultPlan& plan, uint64_t call) { plan.FailLookup(call, DISP_E_UNKNOWNNAME); },
     [](uint64_t, const std::string& member) { return "Method '" + member + "' not supported by automation object."; }},
    {"GetIDsOfNames, another failing code", true,
     [](simulator::FaultPlan& plan, uint64_t call) { plan.FailLookup(call, kLookupCode); },
     [](uint64_t, const std::string&) { return testing_support::SystemText(kLookupCode) + "."; }},
};

std::vector<const simulator::LoggedCall*> InvokesOf(const simulator::CallLog& log) {
  std::vector<const simulator::LoggedCall*> invokes;
  for (const auto& call : log.Calls())
    if (call.step == simulator::LoggedCall::Step::Invoke) invokes.push_back(&call);
  return invokes;
}

class EveryCallFails : public tooltest::ToolTest, public ::testing::WithParamInterface<int> {
protected:
  static constexpr int32_t kMapModeBefore = 3;
  static constexpr int32_t kCurrent = 1;
  const std::vector<int32_t> selection = {1, 0};

  // An editor holding two boxes of different heights, the second current, both selected for a
  // multi-selection, with a map mode neither of the two the builder writes.
  std::unique_ptr<simulator::Editor> ReferenceEditor(const Configuration& configuration) {
    auto editor = std::make_unique<simulator::Editor>();
    simulator::AddBox(editor->GetLevel(), {0, 0, 0}, {1, 1, 1});
    simulator::AddBox(editor->GetLevel(), {1, 0, -2}, {2, 1, 3});
    editor->GetDocument().currentSector = kCurrent;
    if (configuration.multiSelection) editor->GetDocument().selection = selection;
    editor->SetMapMode(kMapModeBefore);
    return editor;
  }

  // The level as the model sees it, walked as the configuration walks it.
  model::Level ModelWalk(simulator::Editor& editor, const Configuration& configuration) {
    model::Level level = ModelOf(editor.GetDocument());
    level.selection = configuration.multiSelection ? std::vector<int>(selection.begin(), selection.end())
                                                   : std::vector<int>{kCurrent};
    return level;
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

  // A run with no failure that builds, after the sectors the level had, exactly the prisms of the model,
  // adjoined as the model has them, and holds what the model's complete run leaves.
  void ExpectRecovery(TForm1& form, simulator::Editor& editor, const std::vector<model::Prism>& prisms,
                      const std::vector<ExpectedCall>& expected) {
    // Adjoining makes the new sectors current; the user makes the source current again. The log, which
    // nothing below reads, stays off: it is most of the cost of a run.
    editor.GetDocument().currentSector = kCurrent;
    editor.Log().Enable(false);
    const int32_t before = editor.GetLevel().SectorCount();
    const size_t boxesBefore = Boxes().size();
    Press(form);
    ASSERT_EQ(Boxes().size(), boxesBefore) << Boxes().back().text;
    ASSERT_EQ(editor.GetLevel().SectorCount() - before, static_cast<int32_t>(prisms.size()));
    for (size_t k = 0; k < prisms.size(); ++k) {
      const int32_t sector = before + static_cast<int32_t>(k);
      const simulator::Sector& made = editor.GetLevel().GetSector(sector);
      std::vector<model::Vertex> vertices;
      for (const simulator::Vec3& v : made.vertices) vertices.push_back({v.x, v.y, v.z});
      std::vector<std::vector<int>> lists;
      for (const simulator::Surface& surface : made.surfaces)
        lists.emplace_back(surface.vertices.begin(), surface.vertices.end());
      EXPECT_EQ(vertices, prisms[k].vertices) << "prism " << k;
      EXPECT_EQ(lists, prisms[k].surfaces) << "prism " << k;
      // With the box ticked the near face and its source surface name each other. Nothing else of these
      // prisms meets a surface face to face, not even the twins a failed run left, which face the same way.
      const simulator::SurfaceRef source{prisms[k].source[0], prisms[k].source[1]};
      const std::optional<simulator::SurfaceRef> none;
      for (size_t f = 0; f < made.surfaces.size(); ++f)
        EXPECT_EQ(made.surfaces[f].adjoin, prisms[k].adjoin && f == 0 ? source : none)
            << "prism " << k << ", surface " << f;
      const simulator::SurfaceRef nearFace{sector, 0};
      EXPECT_EQ(editor.GetLevel().GetSurface(source).adjoin, prisms[k].adjoin ? nearFace : none)
          << "the source of prism " << k;
    }
    EXPECT_EQ(editor.MapMode(), 0);
    EXPECT_EQ(editor.ReferencesByObject(), HeldAfter(expected)) << "after the recovery run";
  }
};

// Each shard takes every kShards-th position, so that the shards run side by side.
TEST_P(EveryCallFails, EachFailureEndsTheRunCleanlyWhereItArose) {
  TForm1& form = Window();
  ASSERT_TRUE(form.ZButton->Down());
  for (const Configuration& configuration : kConfigurations) {
    SCOPED_TRACE(configuration.label);
    if (form.AdjoinCheckBox->Checked() != configuration.adjoin) ui::headless::Click(*form.AdjoinCheckBox);

    const std::unique_ptr<simulator::Editor> reference = ReferenceEditor(configuration);
    const model::Level walked = ModelWalk(*reference, configuration);
    const std::vector<ExpectedCall> expected = ExpectedCreate(walked, configuration);
    const std::vector<model::Prism> prisms = model::ExpectedPrisms(walked, {2, L"0.5", 0.5, configuration.adjoin});
    ASSERT_FALSE(prisms.empty());
    Connect(*reference);
    const size_t boxesBefore = Boxes().size();
    Press(form);
    ASSERT_EQ(Boxes().size(), boxesBefore) << Boxes().back().text;
    std::vector<std::string> members, expectedMembers;
    for (const auto* call : InvokesOf(reference->Log())) members.push_back(call->member);
    for (const ExpectedCall& call : expected) expectedMembers.push_back(call.member);
    ASSERT_EQ(members, expectedMembers) << "the reference run is not the run the model lists";
    EXPECT_EQ(reference->ReferencesByObject(), HeldAfter(expected));

    for (size_t k = 1 + static_cast<size_t>(GetParam()); k <= expected.size(); k += kShards) {
      const ExpectedCall& failing = expected[k - 1];
      for (const FailureKind& kind : kFailureKinds) {
        SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(expected.size()) + ", " + failing.member +
                     ", failing at " + kind.label);
        const std::unique_ptr<simulator::Editor> editor = ReferenceEditor(configuration);
        Connect(*editor);
        kind.stage(editor->Faults(), k);
        const size_t boxesBefore = Boxes().size();
        Press(form);

        // What the calls before the failing one left; the reference the failing one was to fill was
        // emptied before it.
        std::vector<ExpectedCall> done(expected.begin(), expected.begin() + static_cast<ptrdiff_t>(k - 1));
        int32_t mapMode = kMapModeBefore;
        for (const ExpectedCall& call : done)
          if (call.effect == Effect::WritesMapMode) mapMode = call.mapMode;
        if (failing.effect == Effect::SetsCurrentSector || failing.effect == Effect::SetsCurrentSurface)
          done.push_back({failing.member, failing.effect, "", 0});

        const std::vector<ui::headless::Box> shown(Boxes().begin() + static_cast<ptrdiff_t>(boxesBefore),
                                                   Boxes().end());
        ASSERT_EQ(shown, std::vector<ui::headless::Box>{ErrorReport(kind.text(k, failing.member))});
        const auto invokes = InvokesOf(editor->Log());
        ASSERT_EQ(invokes.size(), kind.lookup ? k - 1 : k) << "the run went on after the failure";
        const simulator::LoggedCall& last = editor->Log().Calls().back();
        EXPECT_NE(last.outcome, S_OK);
        EXPECT_EQ(last.member, failing.member);
        EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
        EXPECT_EQ(editor->MapMode(), mapMode);
        EXPECT_EQ(editor->ReferencesByObject(), HeldAfter(done))
            << "beyond EditorApp, only CurrentSector and CurrentSurface may hold an object, once each";
        EXPECT_EQ(HeldByTheTool(editor->Log()), HeldAfter(done)) << "the call log read as the hostile suites read it";

        editor->Faults().Clear();
        ExpectRecovery(form, *editor, prisms, expected);
        if (HasFatalFailure() || HasNonfatalFailure()) return;  // one failing position tells the story
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Reliability, EveryCallFails, ::testing::Range(0, kShards));

}  // namespace
}  // namespace reliability
