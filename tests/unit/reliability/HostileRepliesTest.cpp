// CREATE against an editor that answers badly: seeded scripts of the simulator's fault plan give
// counts, indices, coordinates and objects of every wrong kind and size, fail calls and hide members.
// Whatever a script does, the run ends normally or with exactly one error report, the command is ready
// again, and the tool holds exactly the references its rules call for (HeldReferences.h). The call
// budget bounds every run, but only a script whose answers allow a long run may use it up; a call limit
// breaks off one that goes on calling past it, and the sanitizers watch for undefined behaviour.

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "automation/DispatchText.h"
#include "simulator/dispatch/CallLog.h"
#include "tests/support/Choices.h"
#include "tests/support/HeldReferences.h"
#include "tests/support/HostileValues.h"
#include "tests/support/ToolFixture.h"
#include "tests/unit/reliability/Scale.h"

namespace reliability {
namespace {

using automation::OleVariant;
using simulator::Fault;
using simulator::Reply;
using namespace testing_support;

constexpr uint64_t kBaseSeed = 0x5EED0F417ull;

// Every member a CREATE run calls.
const std::vector<const char*> kMembers = {
    "NMultiSelected", "CurSC",     "GetSelectedSC", "Level",     "GetSector", "AddSector",
    "NVertices",      "NSurfaces", "GetSurface",    "GetVertex", "AddVertex", "AddSurface",
    "Update",         "GetNormal", "InsertVertex",  "SetCurSF",  "SendKey",   "MapMode"};

// Stages one script on a fresh editor and the window: the level and its selection, the axis, the adjoin
// box, the length and the fault plan. Account() tells what was staged, AllowsALongRun() whether its
// answers may take a run as far as the call budget (HostileValues.h).
class Script : private SeededChoices {
public:
  Script(uint64_t seed, simulator::Editor& editor, TForm1& form) : SeededChoices(seed), editor_(editor), form_(form) {
    StageLevel();
    StageWindow();
    // The objects that replies hand out are made before the plan starts counting calls.
    objects_ = {editor_.Application()};
    objects_.push_back(objects_[0].Get("Level"));
    objects_.push_back(objects_[1].Get("GetSector", 0));
    for (size_t rules = 1 + Below(6); rules > 0; --rules) StageRule();
    objects_.clear();  // the replies hold their own references
  }

  const std::string& Account() const { return account_; }
  bool AllowsALongRun() const { return allowsALongRun_; }

private:
  void Tell(const std::string& text) { account_ += text + "; "; }

  void Answer(const char* member, Reply reply, uint64_t nth = 0) {
    allowsALongRun_ = allowsALongRun_ || AnswerMayLengthenTheRun(member);
    editor_.Faults().Answer(member, std::move(reply), nth);
  }

  void StageLevel() {
    simulator::Level& level = editor_.GetLevel();
    const auto coordinate = [&] { return static_cast<double>(Below(11)) - 5; };
    for (size_t boxes = 1 + Below(3); boxes > 0; --boxes) {
      const simulator::Vec3 lo{coordinate(), coordinate(), coordinate()};
      simulator::AddBox(level, lo, {lo.x + 1 + Below(3), lo.y + 1 + Below(3), lo.z + 1 + Below(3)});
    }
    if (Chance(0.3)) tooltest::AddSector(level, {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}}, {{0, 1, 2}});
    const auto sector = [&] {
      return Chance(0.05) ? Pick<int32_t>({-1, 99, std::numeric_limits<int32_t>::max()})
                          : static_cast<int32_t>(Below(static_cast<size_t>(level.SectorCount())));
    };
    simulator::Document& document = editor_.GetDocument();
    document.currentSector = sector();
    if (Chance(0.6)) {
      for (size_t count = 1 + Below(3); count > 0; --count) document.selection.push_back(sector());
    }
    Tell(std::to_string(level.SectorCount()) + " sectors, current " + std::to_string(document.currentSector) + ", " +
         std::to_string(document.selection.size()) + " selected");
  }

  void StageWindow() {
    ui::SpeedButton* axes[] = {form_.XButton, form_.YButton, form_.ZButton};
    const size_t axis = Below(3);
    ui::headless::Click(*axes[axis]);
    const bool adjoin = Chance(0.5);
    if (form_.AdjoinCheckBox->Checked() != adjoin) ui::headless::Click(*form_.AdjoinCheckBox);
    const char* length = Pick<const char*>({"0.2", "1", "7.5", "1e-300", "1e300"});
    form_.OffsetBox->SetText(length);
    Tell(std::string("axis ") + "XYZ"[axis] + (adjoin ? ", adjoined" : ", not adjoined") + ", length " + length);
  }

  void StageRule() {
    simulator::FaultPlan& plan = editor_.Faults();
    const char* member = kMembers[Below(kMembers.size())];
    switch (Below(20)) {
      case 0: {
        // A count that would run a loop for ever, with every element it asks for answered.
        const auto [count, element] = Pick<std::pair<const char*, const char*>>(
            {{"NMultiSelected", "GetSelectedSC"}, {"NVertices", "GetVertex"}, {"NSurfaces", "GetSurface"}});
        const OleVariant index = I4Variant(0);
        const OleVariant answer = std::string(element) == "GetSurface" ? objects_[2] : index;
        Answer(count, Reply{I4Variant(std::numeric_limits<LONG>::max()), {}});
        Answer(element, Reply{answer, {}});
        Tell(std::string("runaway ") + count + " with every " + element + " answered");
        return;
      }
      case 1: {
        plan.Hide(member);
        Tell(std::string("hide ") + member);
        return;
      }
      case 2:
      case 3:
      case 4: {
        const uint64_t nth = 1 + Below(900);
        const Fault fault = HostileFault(*this);
        plan.FailInvoke(nth, fault);
        Tell("fail invoke " + std::to_string(nth) + " with " + DescribeFault(fault));
        return;
      }
      case 5:
      case 6:
      case 7: {
        const uint64_t nth = Below(30);
        const Fault fault = HostileFault(*this);
        plan.FailCall(member, nth, fault);
        Tell(std::string("fail ") + member + " #" + std::to_string(nth) + " with " + DescribeFault(fault));
        return;
      }
      default: {
        // The doubles GetVertex and GetNormal write, and the integers passed by reference, are the likelier
        // targets of written outputs.
        if (Chance(0.3))
          member = Pick<const char*>({"GetVertex", "GetNormal", "GetSector", "InsertVertex", "SetCurSF"});
        Reply reply{Chance(0.8) ? HostileValue(*this, objects_) : OleVariant(), HostileOutputs(*this),
                    HostileIntegers(*this)};
        const uint64_t nth = Chance(0.3) ? 0 : 1 + Below(12);
        std::string outputs;
        for (const double d : reply.outputs) {
          char number[32];
          std::snprintf(number, sizeof number, " %.17g", d);
          outputs += number;
        }
        std::string integers;
        for (const int32_t i : reply.integers) integers += " " + std::to_string(i);
        Tell(std::string("answer ") + member + " #" + std::to_string(nth) + " with " +
             automation::DescribeVariant(reply.result.Value()) + (outputs.empty() ? "" : ", outputs" + outputs) +
             (integers.empty() ? "" : ", integers" + integers));
        Answer(member, std::move(reply), nth);
        return;
      }
    }
  }

  simulator::Editor& editor_;
  TForm1& form_;
  std::vector<OleVariant> objects_;
  std::string account_;
  bool allowsALongRun_ = false;
};

class HostileReplies : public tooltest::ToolTest, public ::testing::WithParamInterface<int> {};

TEST_P(HostileReplies, EveryScriptEndsInANormalRunOrOneErrorReport) {
  const std::optional<uint64_t> rerun = SeedToRerun();
  if (rerun && GetParam() != 0) GTEST_SKIP() << "rerunning one seed, in the first shard";
  const uint64_t scripts = BySize<uint64_t>(2'000, 100'000);
  TForm1& form = Window();
  // The generator has to reach every way a run can end, or the scripts prove less than they seem to.
  uint64_t normal = 0, reported = 0, budgetUsedUp = 0;
  for (uint64_t i = static_cast<uint64_t>(GetParam()); i < scripts; i += kShards) {
    const uint64_t seed = rerun ? *rerun : CaseSeed(kBaseSeed, i);
    simulator::Editor editor;
    EditorApp = editor.Application();
    const Script script(seed, editor, form);
    SCOPED_TRACE("seed " + Hex(seed) + " (rerun alone with VORLANE_RELIABILITY_SEED=" + Hex(seed) +
                 "): " + script.Account());
    editor.Log().Clear();
    bool brokenOff = false;
    BoundTheRun(editor, brokenOff);
    const size_t boxesBefore = Boxes().size();
    ui::headless::Click(*form.CreateButton);
    ASSERT_FALSE(brokenOff) << "the run made " << kCallLimit << " calls without ending";

    const std::vector<ui::headless::Box> shown(Boxes().begin() + static_cast<ptrdiff_t>(boxesBefore), Boxes().end());
    ASSERT_LE(shown.size(), 1u) << shown[0].text << " / " << shown[1].text;
    ++(shown.empty() ? normal : reported);
    if (editor.CallBudgetUsedUp()) {
      ++budgetUsedUp;
      EXPECT_TRUE(script.AllowsALongRun()) << "the run used up its call budget, which the script's answers do not "
                                              "allow for: "
                                           << (shown.empty() ? "no error report" : shown[0].text);
    }
    if (!shown.empty()) {
      EXPECT_EQ(shown[0].kind, ui::backend::BoxKind::Error) << shown[0].text;
      EXPECT_EQ(shown[0].caption, "Vorlane");
      EXPECT_FALSE(shown[0].text.empty());
    }
    EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
    // Once the script's replies let go of their objects, only the tool's references are left.
    editor.Faults().Clear();
    EXPECT_EQ(editor.ReferencesByObject(), HeldByTheTool(editor.Log()));
    CurrentSurface.Clear();
    CurrentSector.Clear();
    EditorApp.Clear();
    if (HasFailure() || rerun) break;
  }
  if (rerun) return;
  EXPECT_GT(normal, 0u);
  EXPECT_GT(reported, 0u);
  EXPECT_GT(budgetUsedUp, 0u);
}

INSTANTIATE_TEST_SUITE_P(Reliability, HostileReplies, ::testing::Range(0, kShards));

}  // namespace
}  // namespace reliability
