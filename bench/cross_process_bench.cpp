// The benchmarks across processes, under Wine: the tool's logic (the main window on the headless
// backend) here, the editor (edsim.exe) or the do-nothing server as COM local servers in processes of
// their own. Each step prints rows of the shared table (see Figures.h), or leaves figures for a later
// step; exits non-zero when a run fails or leaves another level than the tool does in process.
//
//   cross_process_bench STEP --out DIR --edsim EXE [--level FILE] [...]   (as tests/e2e/run-case calls a driver)
//
//   cross-process-bench          4. CREATE against a bare replay of its calls
//   recorder-overhead            9. CREATE through jedrec record against CREATE directly
//   edsim-under-load-window      7. edsim under load, its three steps (see EdsimUnderLoad.h); --level
//   edsim-under-load-protocol       names the large level
//   edsim-under-load

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/EdsimUnderLoad.h"
#include "bench/Figures.h"
#include "bench/RecorderOverhead.h"
#include "bench/Replay.h"
#include "bench/Servers.h"
#include "bench/Workload.h"
#include "simulator/dispatch/Registration.h"
#include "simulator/model/LevelFile.h"
#include "tests/e2e/harness/Process.h"
#include "win32/ComApartment.h"

namespace {

constexpr int32_t kBoxes = 20;
constexpr int kRuns = 3;

std::string Option(int argc, char** argv, const std::string& name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  throw rtl::Exception("missing " + name);
}

// Across the boundary every call pair costs a round trip, so the ratio says what the tool adds over the
// wire's own cost.
int ToolAgainstReplay(const std::wstring& edsim, const std::string& out) {
  const simulator::Document document = bench::BoxRow(kBoxes);
  const std::string level = out + "\\bench-level.json";
  const std::string saved = out + "\\bench-saved.json";
  simulator::SaveLevelFile(level, document);

  // The calls and the level of CREATE in this process: what crosses the boundary is the same.
  const bench::RecordedCreate recorded = bench::RecordCreate(document);
  const bench::Registration registration(edsim, simulator::kEditorClass);
  bool same = true;
  std::vector<double> tool, replay;
  for (int i = 0; i < kRuns; ++i) {  // in turns, so that neither has the machine's quieter moments
    {
      bench::RunningEditor editor(edsim, level, saved);
      bench::Tool window(editor.App());
      tool.push_back(bench::Seconds([&] { window.Create(); }));
      same &= editor.Finish() == recorded.level;
    }
    {
      bench::RunningEditor editor(edsim, level, saved);
      bench::ReplayScript script = recorded.script;
      replay.push_back(bench::Seconds([&] { bench::Replay(script, editor.App()); }));
      same &= editor.Finish() == recorded.level;
    }
  }

  const double t = bench::Median(tool), r = bench::Median(replay);
  const auto calls = static_cast<double>(recorded.script.calls.size());
  bench::Row("4. tool / bare replay, across processes (Wine)",
             bench::Count(kBoxes) + " boxes selected, " + bench::Count(2 * kBoxes) + " new sectors, " +
                 bench::Count(static_cast<long long>(calls)) + " calls",
             "tool " + bench::Duration(t) + ", replay " + bench::Duration(r) + ": **ratio " + bench::Fixed(t / r, 2) +
                 "**" + (same ? "" : " **A RUN LEFT ANOTHER LEVEL**"),
             "median of " + std::to_string(kRuns) + " runs (tool " + bench::RunRange(tool) + ", replay " +
                 bench::RunRange(replay) + "); " + bench::Duration(r / calls) +
                 " per call pair in the replay; both leave the level CREATE leaves in process");
  return same ? 0 : 1;
}

int Step(int argc, char** argv) {
  const std::string step = argc > 1 ? argv[1] : "";
  const std::wstring edsim = e2e::Widen(Option(argc, argv, "--edsim"));
  const std::string out = Option(argc, argv, "--out");
  if (step == "cross-process-bench") return ToolAgainstReplay(edsim, out);
  if (step == "recorder-overhead") return bench::RecorderOverhead(edsim, out);
  const bench::LoadPaths paths{edsim, out, Option(argc, argv, "--level")};
  if (step == "edsim-under-load-window") return bench::WindowOpenAgainstHidden(paths);
  if (step == "edsim-under-load-protocol") return bench::EdsimAgainstProtocol(paths);
  if (step == "edsim-under-load") return bench::ReportUnderLoad(paths);
  throw rtl::Exception("unknown step " + step);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const win32::ComApartment apartment;
    if (FAILED(apartment.Result())) throw rtl::Exception("cannot initialise COM");
    comserver::GiveBackInterruptedTakeover(bench::kRegistrationOwner);
    return Step(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cross_process_bench: %s\n", e.what());
    return 1;
  }
}
