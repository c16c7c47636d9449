// CREATE against a bare replay of its calls with the editor in another process: the tool's logic (the
// main window on the headless backend) here, edsim.exe as the COM local server "JED.App". Across the
// boundary every call pair costs a round trip, so the ratio says what the tool adds over the wire's own
// cost. Prints one row of the shared table (see Figures.h); exits non-zero when a run fails or the
// replay leaves another level than the tool.
//
//   cross_process_bench <name> --out DIR --edsim EXE [...]   (as tests/e2e/run-case calls a driver)

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Process.h"
#include "Remote.h"
#include "bench/Figures.h"
#include "bench/Replay.h"
#include "bench/Workload.h"
#include "simulator/Editor.h"
#include "simulator/LevelFile.h"
#include "simulator/Registration.h"
#include "simulator/edsim/Server.h"

namespace {

constexpr int32_t kBoxes = 20;
constexpr int kRuns = 3;
constexpr DWORD kTimeoutMs = 60000;

std::string Option(int argc, char** argv, const std::string& name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  throw rtl::Exception("missing " + name);
}

// One edsim.exe holding the level file, attached to; on Finish it saves the level and ends.
class RunningEditor {
public:
  RunningEditor(const std::string& edsim, const std::string& level, const std::string& saved)
      : edsim_(e2e::Widen(edsim)), saved_(saved),
        process_(e2e::Process::Start(edsim_, e2e::Quote(e2e::Widen(level)) + L" --save-on-exit " +
                                                 e2e::Quote(e2e::Widen(saved)))) {
    // Attaching before its window shows could start another edsim, with an empty level.
    e2e::WaitForTopWindow(process_.Id(), simulator::kServerWindowClass, kTimeoutMs, "edsim's window");
    app_ = simulator::AttachWhenReachable(std::chrono::seconds(10));
  }
  const automation::OleVariant& App() const { return app_; }
  // Lets go of the editor, has it save and end; the level it saved, as text.
  std::string Finish() {
    app_.Clear();
    if (e2e::Run(edsim_, L"--quit", kTimeoutMs) != 0) throw rtl::Exception("edsim --quit failed");
    if (process_.WaitExit(kTimeoutMs, "edsim") != 0) throw rtl::Exception("edsim ended with an error");
    return simulator::FormatLevel(simulator::LoadLevelFile(saved_));
  }

private:
  std::wstring edsim_;
  std::string saved_;
  e2e::Process process_;
  automation::OleVariant app_;
};

int Measure(const std::string& edsim, const std::string& out) {
  const simulator::Document document = bench::BoxRow(kBoxes);
  const std::string level = out + "\\bench-level.json";
  const std::string saved = out + "\\bench-saved.json";
  simulator::SaveLevelFile(level, document);

  // The calls and the level of CREATE in this process: what crosses the boundary is the same.
  bench::ReplayScript recorded;
  std::string expected;
  {
    simulator::Editor editor(document);
    {
      bench::Tool tool(editor.Application());
      tool.Create();
    }
    recorded = bench::ScriptOf(editor.Log());
    expected = simulator::FormatLevel(editor.GetDocument());
  }

  if (e2e::Run(e2e::Widen(edsim), L"/register", kTimeoutMs) != 0) throw rtl::Exception("edsim /register failed");
  bool same = true;
  std::vector<double> tool, replay;
  for (int i = 0; i < kRuns; ++i) {  // in turns, so that neither has the machine's quieter moments
    {
      RunningEditor editor(edsim, level, saved);
      bench::Tool window(editor.App());
      tool.push_back(bench::Seconds([&] { window.Create(); }));
      same &= editor.Finish() == expected;
    }
    {
      RunningEditor editor(edsim, level, saved);
      bench::ReplayScript script = recorded;
      replay.push_back(bench::Seconds([&] { bench::Replay(script, editor.App()); }));
      same &= editor.Finish() == expected;
    }
  }
  e2e::Run(e2e::Widen(edsim), L"/unregister", kTimeoutMs);

  const double t = bench::Median(tool), r = bench::Median(replay);
  const auto calls = static_cast<double>(recorded.calls.size());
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

}  // namespace

int main(int argc, char** argv) {
  try {
    if (FAILED(CoInitialize(nullptr))) throw rtl::Exception("cannot initialise COM");
    const int status = Measure(Option(argc, argv, "--edsim"), Option(argc, argv, "--out"));
    CoUninitialize();
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cross_process_bench: %s\n", e.what());
    return 1;
  }
}
