/*
 * Times the same CREATE on an edsim reached directly and on one reached through a running jedrec,
 * and prints one row comparing the two medians. Each run starts a fresh edsim from the same level
 * file and checks the level it saves against the one CREATE leaves in this process. The ProgID
 * registration is taken before the first editor starts and held until the function returns. A
 * differing level makes the result non-zero, while a process that fails or hangs throws.
 */
#include "bench/RecorderOverhead.h"
#include "comserver/AttachWhenReachable.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/Figures.h"
#include "bench/Servers.h"
#include "bench/Workload.h"
#include "recorder/core/RecordingFile.h"
#include "simulator/dispatch/Registration.h"
#include "simulator/model/LevelFile.h"
#include "tests/e2e/harness/Process.h"
#include "tests/e2e/harness/Remote.h"

namespace bench {

namespace {

constexpr int32_t kBoxes = 20;
constexpr int kRuns = 3;
constexpr double kGoal = 2.2;

// jedrec record, running: "JED.App" leads through it to the edsim that was registered before.
class RunningJedrec {
public:
  RunningJedrec(const std::wstring& jedrec, const std::string& recording)
      : jedrec_(jedrec), process_(e2e::Process::Start(jedrec, L"record --out " + e2e::Quote(e2e::Widen(recording)))) {
    // Holds the constructor until the window is up, so that the attach in RecorderOverhead is not
    // tried while jedrec is still starting.
    e2e::WaitForTopWindow(process_.Id(), L"JedrecWindow", kServerTimeoutMs, "jedrec's window");
  }
  double CpuSeconds() const { return process_.CpuSeconds(); }
  void Finish() {
    // A second jedrec process carries the stop request; the recording one is then waited for, and
    // both must exit with 0.
    if (e2e::Run(jedrec_, L"stop", kServerTimeoutMs) != 0) throw rtl::Exception("jedrec stop failed");
    if (process_.WaitExit(kServerTimeoutMs, "jedrec") != 0) throw rtl::Exception("jedrec ended with an error");
  }

private:
  std::wstring jedrec_;
  e2e::Process process_;
};

}  // namespace

int RecorderOverhead(const std::wstring& edsim, const std::string& out) {
  const simulator::Document document = BoxRow(kBoxes);
  const std::string level = out + "\\recorder-bench-level.json";
  const std::string saved = out + "\\recorder-bench-saved.json";
  const std::string recording = out + "\\recorder-bench.jsonl";
  simulator::SaveLevelFile(level, document);
  const std::string expected = RecordCreate(document).level;

  const Registration registration(edsim, simulator::kEditorClass);
  const std::wstring jedrec = Beside(L"..\\recorder\\jedrec.exe");
  bool same = true;
  std::vector<double> direct, through, recorderCpu;
  size_t calls = 0;
  for (int i = 0; i < kRuns; ++i) {  // in turns, so that neither has the machine's quieter moments
    {
      RunningEditor editor(edsim, level, saved);
      Tool window(editor.App());
      direct.push_back(Seconds([&] { window.Create(); }));
      // &= does not short-circuit, so Finish runs and ends this edsim even after an earlier
      // mismatch.
      same &= editor.Finish() == expected;
    }
    {
      RunningEditor editor(edsim, level, saved);
      // Declared after the editor, so jedrec starts once edsim is up and is destroyed before it.
      RunningJedrec recorder(jedrec, recording);
      {
        Tool window(comserver::AttachWhenReachable(std::chrono::seconds(10)));
        // Read after attaching, so that jedrec's start-up and the attach stay out of the processor
        // time per call.
        const double before = recorder.CpuSeconds();
        through.push_back(Seconds([&] { window.Create(); }));
        recorderCpu.push_back(recorder.CpuSeconds() - before);
      }
      // The window is gone by now. jedrec has to end before its recording is read, and edsim is
      // closed last.
      recorder.Finish();
      // Each run records to the same path, and the last run's count is the one the row shows and
      // divides by.
      calls = recorder::ReadRecording(recorder::PathFromUtf8(recording)).calls.size();
      same &= editor.Finish() == expected;
    }
  }

  const double d = Median(direct), t = Median(through);
  Row("9. CREATE through the recorder / directly, across processes (Wine)",
      Count(kBoxes) + " boxes selected, " + Count(2 * kBoxes) + " new sectors, " +
          Count(static_cast<long long>(calls)) + " calls",
      "through jedrec " + Duration(t) + ", direct " + Duration(d) + ": " + AgainstGoal(t / d, kGoal) +
          (same ? "" : " **A RUN LEFT ANOTHER LEVEL**"),
      "jedrec's own processor time " + Duration(Median(recorderCpu) / static_cast<double>(calls)) +
          " per call pair; median of " + std::to_string(kRuns) + " runs (direct " + RunRange(direct) +
          ", through jedrec " + RunRange(through) + ")");
  // A missed goal shows only in the row; the exit code tells whether the levels agreed.
  return same ? 0 : 1;
}

}  // namespace bench
