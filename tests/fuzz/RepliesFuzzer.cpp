// The editor's replies: the fuzzer's bytes stage a level, the window and the length, and then decide
// every call the tool makes: whether its name lookup fails, and whether the editor answers from the model
// or with a value of any kind, writes into the by-reference arguments, or fails with or without a
// description. Once the bytes run out the model answers. Every CREATE must end normally or with exactly
// one error report, with the caption back to CREATE and the tool holding exactly the references its rules
// call for; the call budget and limit bound every run, and only replies that allow a long run
// (HostileValues.h) may use the budget up; the sanitizers watch the rest.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simulator/model/Boxes.h"
#include "tests/fuzz/ToolSession.h"
#include "tests/support/HeldReferences.h"
#include "tests/support/HostileValues.h"
#include "ui/headless/Headless.h"

namespace {

using automation::OleVariant;
using simulator::Action;

// Choices read from the fuzzer's bytes. Once they run out every choice is 0, the first of its menu.
class ByteChoices : public reliability::Choices {
public:
  explicit ByteChoices(FuzzedDataProvider& bytes) : bytes_(bytes) {}
  size_t Below(size_t n) override { return bytes_.ConsumeIntegralInRange<size_t>(0, n - 1); }
  bool Chance(double p) override { return bytes_.ConsumeProbability<double>() >= 1 - p; }
  double Between(double lo, double hi) override { return lo + (hi - lo) * bytes_.ConsumeProbability<double>(); }
  uint64_t Bits() override { return bytes_.ConsumeIntegral<uint64_t>(); }

private:
  FuzzedDataProvider& bytes_;
};

simulator::Document StageLevel(reliability::Choices& choose) {
  simulator::Document document;
  simulator::Level& level = document.level;
  const auto coordinate = [&] { return static_cast<double>(choose.Below(11)) - 5; };
  for (size_t boxes = 1 + choose.Below(3); boxes > 0; --boxes) {
    const simulator::Vec3 lo{coordinate(), coordinate(), coordinate()};
    simulator::AddBox(level, lo, {lo.x + 1 + choose.Below(3), lo.y + 1 + choose.Below(3), lo.z + 1 + choose.Below(3)});
  }
  const auto sector = [&] {
    return static_cast<int32_t>(choose.Below(static_cast<size_t>(level.SectorCount()) + 1)) - 1;
  };
  document.currentSector = sector();
  for (size_t count = choose.Below(4); count > 0; --count) document.selection.push_back(sector());
  return document;
}

void StageWindow(reliability::Choices& choose, TForm1& form) {
  ui::SpeedButton* axes[] = {form.ZButton, form.XButton, form.YButton};
  ui::headless::Click(*axes[choose.Below(3)]);
  if (choose.Chance(0.5)) ui::headless::Click(*form.AdjoinCheckBox);
  form.OffsetBox->SetText(choose.Pick<const char*>({"0.5", "1", "1e-300", "1e300", "7.5"}));
}

// The editor's answer to one Invoke.
std::optional<Action> Decide(reliability::Choices& choose, const std::vector<OleVariant>& objects) {
  switch (choose.Below(6)) {
    case 0: return std::nullopt;
    case 1:
      return simulator::Reply{reliability::HostileValue(choose, objects), reliability::HostileOutputs(choose),
                              reliability::HostileIntegers(choose)};
    case 2: return simulator::Reply{{}, reliability::HostileOutputs(choose), reliability::HostileIntegers(choose)};
    case 3: return simulator::Reply{reliability::HostileValue(choose, objects), {}};
    default: return reliability::HostileFault(choose);
  }
}

std::optional<HRESULT> DecideLookup(reliability::Choices& choose) {
  if (choose.Below(32) != 31) return std::nullopt;
  return choose.Pick<HRESULT>({DISP_E_UNKNOWNNAME, E_FAIL, RPC_E_DISCONNECTED});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider bytes(data, size);
  ByteChoices choose(bytes);
  fuzz::ToolSession session(StageLevel(choose));
  TForm1& form = session.Window();
  simulator::Editor& editor = session.editor;
  StageWindow(choose, form);

  // The objects that replies hand out, made before the run.
  std::vector<OleVariant> objects = {editor.Application()};
  objects.push_back(objects[0].Get("Level"));
  objects.push_back(objects[1].Get("GetSector", 0));
  objects.push_back(objects[2].Get("GetSurface", 0));
  editor.Log().Clear();
  bool allowsALongRun = false;
  editor.Faults()
      .AnswerWith([&](std::string_view member) {
        std::optional<Action> action = Decide(choose, objects);
        if (action && std::holds_alternative<simulator::Reply>(*action))
          allowsALongRun = allowsALongRun || reliability::AnswerMayLengthenTheRun(member);
        return action;
      })
      .FailLookupsWith([&](std::string_view) { return DecideLookup(choose); });
  bool brokenOff = false;
  reliability::BoundTheRun(editor, brokenOff);

  const size_t before = ui::headless::Boxes().size();
  ui::headless::Click(*form.CreateButton);
  const std::vector<ui::headless::Box> shown(ui::headless::Boxes().begin() + static_cast<ptrdiff_t>(before),
                                             ui::headless::Boxes().end());
  if (brokenOff) fuzz::Finding("the run went on calling long after its budget was used up");
  if (editor.CallBudgetUsedUp() && !allowsALongRun)
    fuzz::Finding("the run used up its call budget, which the replies do not allow for");
  if (shown.size() > 1) fuzz::Finding("more than one box: \"" + shown[0].text + "\", \"" + shown[1].text + "\"");
  if (!shown.empty() &&
      (shown[0].kind != ui::backend::BoxKind::Error || shown[0].caption != "Vorlane" || shown[0].text.empty()))
    fuzz::Finding("a box that is not an error report: \"" + shown[0].text + "\"");
  if (form.CreateButton->Caption() != "CREATE")
    fuzz::Finding("the caption stays \"" + form.CreateButton->Caption() + "\"");

  editor.Faults().Clear();
  objects.clear();
  const reliability::Held held = editor.ReferencesByObject();
  const reliability::Held expected = reliability::HeldByTheTool(editor.Log());
  if (held != expected) {
    std::string text;
    for (const auto& [name, count] : held) text += " " + name + " " + std::to_string(count);
    text += " where the tool's rules call for";
    for (const auto& [name, count] : expected) text += " " + name + " " + std::to_string(count);
    fuzz::Finding("references held:" + text);
  }
  return 0;
}
