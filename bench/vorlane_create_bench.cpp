// What one CREATE costs against the in-process simulated editor:
//   - the calls it issues per new sector (counters; with the adjoin box ticked 17n + 21 for n source
//     vertices, unticked 15n + 16);
//   - the time of the tool against a bare replay of exactly the calls it made, straight through
//     IDispatch, so that the tool's own share shows;
//   - how the time grows with the size of the selection.
//
// The selection is a row of unit boxes, all multi-selected, built along Z: each box gives two sectors.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "Main.h"
#include "automation/OleText.h"
#include "automation/OleVariant.h"
#include "platform/com.h"
#include "simulator/Editor.h"
#include "simulator/Shapes.h"
#include "ui/headless/Headless.h"

namespace {

using automation::OleVariant;

simulator::Document Row(int32_t boxes) {
  simulator::Document document;
  for (int32_t i = 0; i < boxes; ++i) {
    simulator::AddBox(document.level, {2.0 * i, 0, 0}, {2.0 * i + 1, 1, 1});
    document.selection.push_back(i);
  }
  return document;
}

// A single source surface with n corners (a regular polygon facing +z), as the current sector.
simulator::Document Polygon(int n) {
  simulator::Document document;
  const int32_t sector = document.level.AddSector();
  const int32_t surface = document.level.AddSurface(sector);
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * std::numbers::pi * i / n;
    document.level.AddVertex(sector, {std::cos(angle), std::sin(angle), 1.0});
    document.level.InsertVertex({sector, surface}, i, i);
  }
  document.level.UpdateSector(sector);
  document.currentSector = sector;
  return document;
}

// The main window connected to one editor, as after start-up.
class Tool {
public:
  explicit Tool(simulator::Editor& editor) {
    CoInitialize(nullptr);
    ui::App().SetTitle("Vorlane");
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    EditorApp = editor.Application();
  }
  ~Tool() {
    form_.reset();
    Form1 = nullptr;
    CurrentSurface.Clear();
    CurrentSector.Clear();
    EditorApp.Clear();
    ui::headless::Reset();
    CoUninitialize();
  }
  void SetAdjoin(bool adjoin) {
    if (form_->AdjoinCheckBox->Checked() != adjoin) ui::headless::Click(*form_->AdjoinCheckBox);
  }
  void Press() { ui::headless::Click(*form_->CreateButton); }
  // Nothing but message boxes or error reports would show a failed run here.
  bool Failed() const { return !ui::headless::Boxes().empty(); }

private:
  std::unique_ptr<TForm1> form_;
};

// One logged Invoke, ready to be made again without the tool.
struct ReplayCall {
  std::string target;  // the object, as the log names it
  automation::OleString name;
  WORD flags = 0;
  bool propertyPut = false;
  bool wantResult = false;
  std::string resultObject;  // the object the result names, if any
  std::vector<VARTYPE> kinds;
  std::vector<bool> byRef;
  std::vector<int32_t> integers;
  std::vector<double> doubles;
};

bool NamesObject(const std::string& text) {
  return text == "app" || text == "level" || text.starts_with("sector[") || text.starts_with("surface[");
}

std::vector<ReplayCall> Script(const simulator::CallLog& log) {
  std::vector<ReplayCall> script;
  for (const simulator::LoggedCall& call : log.Calls()) {
    if (call.step != simulator::LoggedCall::Step::Invoke) continue;
    ReplayCall r;
    r.target = call.object.Text();
    r.name = automation::OleFromUtf8(call.member);
    r.flags = call.flags;
    r.propertyPut = call.propertyPut;
    r.wantResult = call.resultWanted;
    if (NamesObject(call.result)) r.resultObject = call.result;
    for (const simulator::LoggedArg& arg : call.args) {
      r.kinds.push_back(arg.kind);
      r.byRef.push_back(arg.byRef);
      r.integers.push_back(arg.kind == VT_I4 ? std::stoi(arg.value) : 0);
      r.doubles.push_back(arg.kind == VT_R8 ? std::stod(arg.value) : 0.0);
    }
    script.push_back(std::move(r));
  }
  return script;
}

// Makes the script's calls: the name resolved for every call, as the tool does, the arguments last
// first, results that are objects kept under their names for the calls on them.
void Replay(std::vector<ReplayCall>& script, const OleVariant& app) {
  std::map<std::string, OleVariant> objects{{"app", app}};
  std::vector<VARIANTARG> args;
  for (ReplayCall& call : script) {
    IDispatch* target = objects[call.target].Dispatch();
    DISPID id = 0;
    LPOLESTR name = call.name.data();
    target->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    const size_t count = call.kinds.size();
    args.assign(count, VARIANTARG{});
    for (size_t i = 0; i < count; ++i) {
      VARIANTARG& v = args[count - 1 - i];
      if (call.kinds[i] == VT_I4) {
        v.vt = call.byRef[i] ? VT_I4 | VT_BYREF : VT_I4;
        if (call.byRef[i]) v.plVal = reinterpret_cast<decltype(v.plVal)>(&call.integers[i]);
        else v.lVal = call.integers[i];
      } else {
        v.vt = VT_R8 | VT_BYREF;
        v.pdblVal = &call.doubles[i];
      }
    }
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.data(), call.propertyPut ? &named : nullptr, static_cast<UINT>(count),
                      call.propertyPut ? 1u : 0u};
    OleVariant result;
    target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, call.flags, &params,
                   call.wantResult ? result.Receive() : nullptr, nullptr, nullptr);
    if (!call.resultObject.empty()) objects[call.resultObject] = std::move(result);
  }
}

// Calls one new sector costs, for a source surface of n corners.
void BM_CallsPerNewSector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool adjoin = state.range(1) != 0;
  size_t perSector = 0;
  for (auto _ : state) {
    simulator::Editor editor(Polygon(n));
    Tool tool(editor);
    tool.SetAdjoin(adjoin);
    // What the walk and the survey cost on their own: the same run with the surface not facing Z.
    editor.Faults().Answer("GetNormal", simulator::Reply{{}, {1.0, 0.0, 0.0}});
    tool.Press();
    const size_t without = editor.Log().Invokes().size();
    editor.Faults().Clear();
    editor.Log().Clear();
    tool.Press();
    if (tool.Failed()) state.SkipWithError("the run failed");
    perSector = editor.Log().Invokes().size() - without;
  }
  state.counters["calls_per_new_sector"] = static_cast<double>(perSector);
  state.counters["expected"] = adjoin ? 17.0 * n + 21 : 15.0 * n + 16;
}
BENCHMARK(BM_CallsPerNewSector)->ArgsProduct({{3, 4, 8, 32}, {1, 0}})->ArgNames({"n", "adjoin"})->Iterations(1);

// The tool's whole run over a selection of boxes.
void BM_ToolCreate(benchmark::State& state) {
  const auto boxes = static_cast<int32_t>(state.range(0));
  size_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto editor = std::make_unique<simulator::Editor>(Row(boxes));
    editor->Log().Enable(false);
    auto tool = std::make_unique<Tool>(*editor);
    state.ResumeTiming();
    tool->Press();
    state.PauseTiming();
    if (tool->Failed()) state.SkipWithError("the run failed");
    tool.reset();
    editor.reset();
    state.ResumeTiming();
  }
  {
    simulator::Editor editor(Row(boxes));
    Tool tool(editor);
    tool.Press();
    calls = editor.Log().Invokes().size();
  }
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["new_sectors"] = 2.0 * boxes;
  state.SetComplexityN(boxes);
}
BENCHMARK(BM_ToolCreate)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMillisecond)->Complexity();

// The same calls, replayed bare against a fresh editor of the same level.
void BM_BareReplay(benchmark::State& state) {
  const auto boxes = static_cast<int32_t>(state.range(0));
  std::vector<ReplayCall> recorded;
  {
    simulator::Editor editor(Row(boxes));
    Tool tool(editor);
    tool.Press();
    recorded = Script(editor.Log());
  }
  CoInitialize(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<ReplayCall> script = recorded;
    auto editor = std::make_unique<simulator::Editor>(Row(boxes));
    editor->Log().Enable(false);
    OleVariant app = editor->Application();
    state.ResumeTiming();
    Replay(script, app);
    state.PauseTiming();
    if (editor->GetLevel().SectorCount() != 3 * boxes) state.SkipWithError("the replay built something else");
    app.Clear();
    editor.reset();
    state.ResumeTiming();
  }
  CoUninitialize();
  state.counters["calls"] = static_cast<double>(recorded.size());
  state.SetComplexityN(boxes);
}
BENCHMARK(BM_BareReplay)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
