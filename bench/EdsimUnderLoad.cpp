#include "bench/EdsimUnderLoad.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "bench/Figures.h"
#include "bench/Servers.h"
#include "bench/Tap.h"
#include "bench/Workload.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/Registration.h"
#include "simulator/model/LevelFile.h"
#include "simulator/model/SampleLevels.h"
#include "tests/e2e/harness/Check.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/Remote.h"

namespace bench {

namespace {

constexpr double kWindowGoal = 1.15;    // window open / hidden, a call pair
constexpr double kProtocolGoal = 1.3;   // edsim with its window open / the do-nothing server, a call pair
constexpr double kCpuGrowthGoal = 1.5;  // edsim's processor time a call pair, the larger level / the smaller
constexpr uint64_t kTurnCalls = 2000;   // the window's turns: each starts with one refresh more than it needs
constexpr size_t kProtocolTurnCalls = 1000;
constexpr int32_t kCpuSelected = 20;
constexpr int kCpuRuns = 3;
constexpr DWORD kWatchStepMs = 50;
constexpr DWORD kFinalStateTimeoutMs = 30000;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

simulator::Document Selecting(simulator::Document document, int32_t count) {
  document.selection.clear();
  for (int32_t s = 0; s < count; ++s) document.selection.push_back(s);
  return document;
}

simulator::Document EverySectorSelected(const LoadPaths& paths) {
  simulator::Document large = simulator::LoadLevelFile(paths.level);
  const int32_t sectors = large.level.SectorCount();
  return Selecting(std::move(large), sectors);
}

// edsim holding the document, its window open and the level laid out once.
RunningEditor StartEditor(const LoadPaths& paths, const simulator::Document& document) {
  const std::string level = paths.out + "\\under-load-level.json";
  simulator::SaveLevelFile(level, document);
  RunningEditor editor(paths.edsim, level, paths.out + "\\under-load-saved.json");
  const HWND status = e2e::StatusLineOf(editor.Window());
  if (!e2e::WaitFor(kServerTimeoutMs, [&] { return !e2e::TextOf(status).empty(); }))
    throw rtl::Exception("edsim never laid its level out");
  return editor;
}

// Reads a status line of another process every kWatchStepMs on a thread of its own, for as long as it
// lives: how often the line showed a new text, which it does each time the window is laid out anew.
class StatusWatch {
public:
  explicit StatusWatch(HWND status) : status_(status), last_(e2e::TextOf(status)), thread_([this] { Watch(); }) {}
  ~StatusWatch() {
    stop_ = true;
    thread_.join();
  }
  StatusWatch(const StatusWatch&) = delete;
  StatusWatch& operator=(const StatusWatch&) = delete;

  int Changes() const { return changes_; }
  // Waits until the line counts that many sectors; how long that took, or nothing when it did not come
  // in time.
  std::optional<double> WaitToShow(size_t sectors) const {
    const auto start = Clock::now();
    const auto shows = [&] {
      const std::lock_guard lock(mutex_);
      return e2e::CountsSectors(last_, sectors);
    };
    if (!e2e::WaitFor(kFinalStateTimeoutMs, shows, kWatchStepMs)) return std::nullopt;
    return Since(start);
  }

private:
  void Watch() {
    while (!stop_) {
      Sleep(kWatchStepMs);
      try {
        std::wstring text = e2e::TextOf(status_);
        const std::lock_guard lock(mutex_);
        if (text != last_) {
          last_ = std::move(text);
          ++changes_;
        }
      } catch (const e2e::Fatal&) {  // the window did not answer in time: read it at the next step
      }
    }
  }

  const HWND status_;
  mutable std::mutex mutex_;
  std::wstring last_;
  std::atomic<int> changes_ = 0;
  std::atomic<bool> stop_ = false;
  std::thread thread_;  // last: it starts once everything it reads is there
};

// The sectors of the level once CREATE is done.
size_t SectorsAfter(const simulator::Document& document, const RecordedCreate& recorded) {
  const automation::OleString addSector = automation::OleFromUtf8("AddSector");
  const auto made = std::count_if(recorded.script.calls.begin(), recorded.script.calls.end(),
                                  [&](const ReplayCall& call) { return call.member == addSector; });
  return static_cast<size_t>(document.level.SectorCount()) + static_cast<size_t>(made);
}

// The time, calls and edsim's processor time of a kind of turn, added up.
struct Tally {
  double seconds = 0, cpu = 0;
  uint64_t calls = 0;
  int turns = 0;
  double PerCall() const { return seconds / static_cast<double>(calls); }
  double CpuPerCall() const { return cpu / static_cast<double>(calls); }
};

// Told of every call of a run, turns edsim's window between open and hidden every kTurnCalls calls from
// CREATE's first AddSector on (before it the survey only reads, and an open window has nothing to show),
// and tallies each state. An open turn begins once the window has caught up with what changed while it
// was hidden, which a window open all along never has to do. edsim's processor time is read between
// turns, outside the timed calls.
class WindowTurns {
public:
  explicit WindowTurns(const RunningEditor& editor) : editor_(editor), status_(e2e::StatusLineOf(editor.Window())) {}

  void Heard(automation::OleStringView member) {
    if (!building_) {
      if (automation::Utf8FromOle(member) != "AddSector") return;
      building_ = true;
      Begin();
    } else if (calls_ == kTurnCalls) {
      End();
      open_ = !open_;
      const std::wstring hidden = e2e::TextOf(status_);
      ShowWindow(editor_.Window(), open_ ? SW_SHOWNOACTIVATE : SW_HIDE);
      if (open_ && !e2e::WaitFor(kServerTimeoutMs, [&] { return e2e::TextOf(status_) != hidden; }))
        throw rtl::Exception("edsim's window did not show what changed while it was hidden");
      Begin();
    }
    ++calls_;
  }
  // After the run's last call: tallies the last turn and leaves the window open.
  void Finish() {
    if (!building_) throw rtl::Exception("CREATE made no sector");
    End();
    if (!open_) ShowWindow(editor_.Window(), SW_SHOWNOACTIVATE);
  }
  const Tally& Open() const { return openTally_; }
  const Tally& Hidden() const { return hiddenTally_; }

private:
  void Begin() {
    cpu_ = editor_.CpuSeconds();
    calls_ = 0;
    start_ = Clock::now();
  }
  void End() {
    Tally& tally = open_ ? openTally_ : hiddenTally_;
    tally.seconds += Since(start_);
    tally.cpu += editor_.CpuSeconds() - cpu_;
    tally.calls += calls_;
    ++tally.turns;
  }

  const RunningEditor& editor_;
  const HWND status_;
  bool building_ = false, open_ = true;
  uint64_t calls_ = 0;
  double cpu_ = 0;
  Clock::time_point start_;
  Tally openTally_, hiddenTally_;
};

// The figures a step leaves for the report, a name and a number a line.
using Figures = std::map<std::string, double>;

std::string FiguresFile(const LoadPaths& paths, const char* step) {
  return paths.out + "\\under-load-" + step + ".txt";
}

void SaveFigures(const std::string& path, const Figures& figures) {
  std::string text;
  for (const auto& [name, value] : figures) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %.17g\n", name.c_str(), value);
    text += line;
  }
  simulator::WriteTextFile(path, text);
}

std::optional<Figures> LoadFigures(const std::string& path) {
  std::ifstream in(path);
  Figures figures;
  std::string name;
  for (double value; in >> name >> value;) figures[name] = value;
  if (figures.empty()) return std::nullopt;
  return figures;
}

void SaveTally(Figures& figures, const std::string& name, const Tally& tally) {
  figures[name + ".seconds"] = tally.seconds;
  figures[name + ".cpu"] = tally.cpu;
  figures[name + ".calls"] = static_cast<double>(tally.calls);
  figures[name + ".turns"] = tally.turns;
}

Tally LoadTally(const Figures& figures, const std::string& name) {
  return {figures.at(name + ".seconds"), figures.at(name + ".cpu"), static_cast<uint64_t>(figures.at(name + ".calls")),
          static_cast<int>(figures.at(name + ".turns"))};
}

std::string PerPair(double seconds) { return Duration(seconds) + " a call pair"; }
std::string Calls(double calls) { return Count(static_cast<long long>(calls)) + " calls"; }

// edsim's processor time a call pair in one CREATE with its window open.
double CpuPerCall(const LoadPaths& paths, const simulator::Document& document, const RecordedCreate& recorded,
                  bool& same) {
  RunningEditor editor = StartEditor(paths, document);
  Tool tool(editor.App());
  const double cpu = editor.CpuSeconds();
  tool.Create();
  const double used = editor.CpuSeconds() - cpu;
  same &= editor.Finish() == recorded.level;
  return used / static_cast<double>(recorded.script.calls.size());
}

}  // namespace

int WindowOpenAgainstHidden(const LoadPaths& paths) {
  const simulator::Document document = EverySectorSelected(paths);
  const RecordedCreate recorded = RecordCreate(document);
  const Registration registration(paths.edsim, simulator::kEditorClass);
  RunningEditor editor = StartEditor(paths, document);
  WindowTurns turns(editor);
  Figures figures;
  {
    Tool tool(Tapped(editor.App(), [&](automation::OleStringView member) { turns.Heard(member); }));
    const StatusWatch watch(e2e::StatusLineOf(editor.Window()));
    figures["seconds"] = Seconds([&] { tool.Create(); });
    turns.Finish();
    figures["refreshes"] = watch.Changes();
    figures["shown"] = watch.WaitToShow(SectorsAfter(document, recorded)).value_or(-1);
  }
  SaveTally(figures, "open", turns.Open());
  SaveTally(figures, "hidden", turns.Hidden());
  figures["calls"] = static_cast<double>(recorded.script.calls.size());
  figures["same"] = editor.Finish() == recorded.level;
  SaveFigures(FiguresFile(paths, "window"), figures);
  return figures["same"] != 0 && figures["shown"] >= 0 ? 0 : 1;
}

int EdsimAgainstProtocol(const LoadPaths& paths) {
  const simulator::Document document = EverySectorSelected(paths);
  const RecordedCreate recorded = RecordCreate(document);
  const size_t half = recorded.script.calls.size() / 2;
  std::string expected;  // the level after those calls
  {
    simulator::Editor editor(document);
    ReplayScript script = recorded.script;
    Replayer(script, editor.Application()).Make(half);
    expected = simulator::FormatLevel(editor.GetDocument());
  }

  const Registration registration(paths.edsim, simulator::kEditorClass);
  RunningEditor editor = StartEditor(paths, document);
  RunningNullServer null(Beside(L"bench_null_server.exe"));
  Tally onEdsim, onNull;
  {
    ReplayScript edsimScript = recorded.script, nullScript = recorded.script;
    Replayer toEdsim(edsimScript, editor.App()), toNull(nullScript, null.App());
    // One turn of `count` calls against a server, tallied.
    const auto turn = [](Replayer& replayer, size_t count, const auto& server, Tally& tally) {
      const double cpu = server.CpuSeconds();
      const auto start = Clock::now();
      tally.calls += replayer.Make(count);
      tally.seconds += Since(start);
      tally.cpu += server.CpuSeconds() - cpu;
      ++tally.turns;
    };
    for (size_t made = 0; made < half; made += kProtocolTurnCalls) {
      const size_t count = std::min(kProtocolTurnCalls, half - made);
      turn(toEdsim, count, editor, onEdsim);
      turn(toNull, count, null, onNull);
    }
  }
  null.Finish();
  Figures figures;
  SaveTally(figures, "edsim", onEdsim);
  SaveTally(figures, "null", onNull);
  figures["same"] = editor.Finish() == expected;
  SaveFigures(FiguresFile(paths, "protocol"), figures);
  return figures["same"] != 0 ? 0 : 1;
}

namespace {

// edsim's own work a call, window open, in a level of the large one's size and in one ten times larger,
// with kCpuSelected selected in each: the processor time of every run, taken in turns.
struct CpuGrowth {
  std::vector<int32_t> sectors;              // of each level
  size_t calls = 0;                          // of the CREATE on the first
  std::vector<std::vector<double>> perCall;  // each level's runs
  bool same = true;                          // every run left the level the same calls leave in process
};

CpuGrowth MeasureCpuGrowth(const LoadPaths& paths, const simulator::Document& large) {
  const std::vector<simulator::Document> levels = {Selecting(large, kCpuSelected),
                                                   Selecting(simulator::RoomGrid(60, 50), kCpuSelected)};
  const std::vector<RecordedCreate> recorded = {RecordCreate(levels[0]), RecordCreate(levels[1])};
  CpuGrowth growth;
  for (const simulator::Document& level : levels) growth.sectors.push_back(level.level.SectorCount());
  growth.calls = recorded[0].script.calls.size();
  growth.perCall.resize(levels.size());
  const Registration registration(paths.edsim, simulator::kEditorClass);
  for (int i = 0; i < kCpuRuns; ++i)  // in turns, so that neither has the machine's quieter moments
    for (size_t k = 0; k < levels.size(); ++k)
      growth.perCall[k].push_back(CpuPerCall(paths, levels[k], recorded[k], growth.same));
  return growth;
}

// The rows, each from figures measured before; each says whether its figures pass.

bool WindowRow(const std::optional<Figures>& window, int32_t largeSectors) {
  if (!window) {
    Row("7. edsim under load", "edsim's window open / hidden", "**NO FIGURES**", "its step left none");
    return false;
  }
  const Figures& w = *window;
  const Tally open = LoadTally(w, "open"), hidden = LoadTally(w, "hidden");
  Row("7. edsim under load",
      "CREATE on large.json: " + Count(largeSectors) + " selected, along Z, " + Calls(w.at("calls")) +
          "; edsim's window open / hidden, turned every " + Calls(kTurnCalls) +
          " once CREATE builds, an open turn timed once the window has caught up",
      "open " + Duration(open.PerCall()) + ", hidden " + PerPair(hidden.PerCall()) + ": " +
          AgainstGoal(open.PerCall() / hidden.PerCall(), kWindowGoal) +
          (w.at("same") != 0 ? "" : " **LEFT ANOTHER LEVEL**"),
      std::to_string(open.turns) + " turns open (" + Calls(static_cast<double>(open.calls)) + "), " +
          std::to_string(hidden.turns) + " hidden; the window showed " +
          Count(static_cast<long long>(w.at("refreshes"))) +
          " new states while the calls came (its status line read every " + std::to_string(kWatchStepMs) +
          " ms) and the final one " +
          (w.at("shown") < 0 ? std::string("**never**") : Duration(w.at("shown")) + " after the last call") +
          "; edsim's processor time " + PerPair(open.CpuPerCall()) + " open, " + Duration(hidden.CpuPerCall()) +
          " hidden; CREATE " + Duration(w.at("seconds")) + " in all");
  return w.at("same") != 0 && w.at("shown") >= 0;
}

bool ProtocolRow(const std::optional<Figures>& protocol) {
  if (!protocol) {
    Row("7. edsim under load", "edsim / the do-nothing server", "**NO FIGURES**", "its step left none");
    return false;
  }
  const Figures& p = *protocol;
  const Tally edsim = LoadTally(p, "edsim"), null = LoadTally(p, "null");
  Row("7. edsim under load",
      "the first " + Calls(static_cast<double>(edsim.calls)) +
          " of that CREATE, replayed against edsim (window open) / a server that answers at once and does "
          "nothing else, in turns of " +
          Calls(kProtocolTurnCalls),
      "edsim " + Duration(edsim.PerCall()) + ", do-nothing " + PerPair(null.PerCall()) + ": " +
          AgainstGoal(edsim.PerCall() / null.PerCall(), kProtocolGoal) +
          (p.at("same") != 0 ? "" : " **EDSIM LEFT ANOTHER LEVEL**"),
      "the do-nothing server, bench_null_server.exe, answers with as many objects as edsim; processor time " +
          PerPair(null.CpuPerCall()) + " there, " + Duration(edsim.CpuPerCall()) + " in edsim");
  return p.at("same") != 0;
}

bool CpuGrowthRow(const CpuGrowth& growth) {
  const auto size = [&](size_t k) {
    return Count(growth.sectors[k]) + " sectors " + Duration(Median(growth.perCall[k])) + " (" +
           RunRange(growth.perCall[k]) + ")";
  };
  Row("7. edsim under load",
      "edsim's processor time a call pair, window open, CREATE with " + std::to_string(kCpuSelected) + " selected (" +
          Calls(static_cast<double>(growth.calls)) + "): " + Count(growth.sectors[1]) + " / " +
          Count(growth.sectors[0]) + " sectors",
      size(0) + ", " + size(1) + ": " +
          AgainstGoal(Median(growth.perCall[1]) / Median(growth.perCall[0]), kCpuGrowthGoal) +
          (growth.same ? "" : " **A RUN LEFT ANOTHER LEVEL**"),
      "median of " + std::to_string(kCpuRuns) +
          " runs each, in turns; the processor time of edsim's threads during CREATE over the calls it served");
  return growth.same;
}

}  // namespace

int ReportUnderLoad(const LoadPaths& paths) {
  const simulator::Document large = simulator::LoadLevelFile(paths.level);
  const CpuGrowth growth = MeasureCpuGrowth(paths, large);
  bool passed = WindowRow(LoadFigures(FiguresFile(paths, "window")), large.level.SectorCount());
  passed &= ProtocolRow(LoadFigures(FiguresFile(paths, "protocol")));
  passed &= CpuGrowthRow(growth);
  return passed ? 0 : 1;
}

}  // namespace bench
