// The in-process benchmarks, each printed as rows of the shared table (see Figures.h):
//   1. the calls one new sector costs, beside 17n + 21 (adjoin ticked) and 15n + 16 (unticked);
//   2. CREATE against a bare replay of exactly its calls, on 1,000 selected boxes;
//   3. how CREATE's time grows with the selection;
//   5. one adjoin in the simulated editor, in a small level and a large one;
//   6. the peak resident memory of a process running CREATE, beside the level's own;
//   8. laying out edsim's picture of a level (and writing it as SVG), at 300 and 3,000 sectors;
//  10. loading a level from its text, per adjoin, at 500 and 50,000 adjoins;
//  11. laying out a frame of a drag across edsim's main view, at 300 and 3,000 sectors.
// Exits non-zero when a count differs from its formula, a replay builds another level, a loaded level
// differs from the one saved or a run fails.
//
//   vorlane_bench                       every benchmark
//   vorlane_bench ROW...                only the benchmarks of these rows (numbers, as in the list above)
//   vorlane_bench --memory-probe KIND N one process's work for row 6 (KIND: level, final, create)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/DragStep.h"
#include "bench/Figures.h"
#include "bench/Replay.h"
#include "bench/Workload.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/model/SampleLevels.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/SvgPainter.h"
#include "win32/ComApartment.h"

extern char** environ;

namespace {

using bench::Count;
using bench::Duration;
using bench::Fixed;
using bench::Row;

bool failed = false;

// --- 1. Calls per new sector ---------------------------------------------------------------------

struct CallCount {
  size_t lookups = 0;
  size_t invokes = 0;
};

CallCount Counted(const simulator::CallLog& log) {
  CallCount count;
  for (const simulator::LoggedCall& call : log.Calls())
    ++(call.step == simulator::LoggedCall::Step::Lookup ? count.lookups : count.invokes);
  return count;
}

// The same run twice on one n-cornered surface facing Z: along X it makes no sector, so the difference
// is what the one sector made along Z costs.
void CallsPerNewSector() {
  for (const bool adjoin : {true, false}) {
    for (const int n : {3, 4, 8}) {
      simulator::Editor editor(bench::Polygon(n));
      bench::Tool tool(editor.Application());
      tool.SetAdjoin(adjoin);
      tool.ChooseAxis(bench::Axis::X);
      tool.Create();
      const CallCount without = Counted(editor.Log());
      editor.Log().Clear();
      tool.ChooseAxis(bench::Axis::Z);
      tool.Create();
      const CallCount with = Counted(editor.Log());
      const size_t sectors = static_cast<size_t>(editor.GetLevel().SectorCount()) - 1;
      const size_t calls = with.invokes - without.invokes;
      const size_t lookups = with.lookups - without.lookups;
      const size_t expected = adjoin ? 17 * n + 21 : 15 * n + 16;
      const bool matches = sectors == 1 && calls == expected && lookups == calls;
      failed |= !matches;
      Row("1. calls per new sector", "n = " + std::to_string(n) + ", adjoin " + (adjoin ? "ticked" : "unticked"),
          std::to_string(calls) + " calls (" + std::to_string(lookups) + " GetIDsOfNames + " + std::to_string(calls) +
              " Invoke)" + (matches ? "" : " **MISMATCH**"),
          std::string(adjoin ? "17n + 21" : "15n + 16") + " = " + std::to_string(expected));
    }
  }
}

// --- 2 and 3. The tool's CREATE, and a bare replay of its calls -----------------------------------

// One CREATE on a fresh editor holding `document`, adjoin ticked, the log off: its time.
double ToolSeconds(const simulator::Document& document) {
  simulator::Editor editor(document);
  editor.Log().Enable(false);
  bench::Tool tool(editor.Application());
  return bench::Seconds([&] { tool.Create(); });
}

// One replay of the recorded calls on a fresh editor holding `document`: its time, and whether it left
// the level and MapMode as CREATE did.
double ReplaySeconds(const simulator::Document& document, const bench::RecordedCreate& recorded, bool& same) {
  bench::ReplayScript script = recorded.script;
  simulator::Editor editor(document);
  editor.Log().Enable(false);
  const automation::OleVariant app = editor.Application();
  const double seconds = bench::Seconds([&] { bench::Replay(script, app); });
  same &= simulator::FormatLevel(editor.GetDocument()) == recorded.level && editor.MapMode() == recorded.mapMode;
  return seconds;
}

// The tool against the replay in runs that take turns one by one, each going first in every other pair, so
// that the two runs of a pair meet the machine alike. The figure is the median of the pairs' ratios: on a
// shared machine the speed of a run changes by a factor of two within seconds, so that one fast run of
// either side can move the ratio of the fastest runs (shown beside it, with that of the medians) by a
// quarter, where it moves a pair's ratio not at all.
void ToolAgainstReplay() {
  constexpr int32_t kBoxes = 1000;
  constexpr int kRuns = 101;
  const simulator::Document document = bench::BoxRow(kBoxes);
  const bench::RecordedCreate recorded = bench::RecordCreate(document);
  bool same = true;
  // One pair first, not counted: the first runs pay for the memory the later ones reuse.
  ToolSeconds(document);
  ReplaySeconds(document, recorded, same);
  std::vector<double> tool, replay;
  const auto runTool = [&] { tool.push_back(ToolSeconds(document)); };
  const auto runReplay = [&] { replay.push_back(ReplaySeconds(document, recorded, same)); };
  for (int i = 0; i < kRuns; ++i) {
    if (i % 2 == 0) {
      runTool();
      runReplay();
    } else {
      runReplay();
      runTool();
    }
  }
  std::vector<double> pairRatios;
  for (size_t i = 0; i < tool.size(); ++i) pairRatios.push_back(tool[i] / replay[i]);
  const double fastestTool = *std::min_element(tool.begin(), tool.end());
  const double fastestReplay = *std::min_element(replay.begin(), replay.end());
  failed |= !same;
  Row("2. tool / bare replay, in process",
      Count(kBoxes) + " boxes selected, " + Count(2LL * kBoxes) + " new sectors, " +
          Count(static_cast<long long>(recorded.script.calls.size())) + " calls",
      "**ratio " + Fixed(bench::Median(pairRatios), 2) + "**, the median of the pairs' ratios; of the fastest runs " +
          Fixed(fastestTool / fastestReplay, 2) + " (tool " + Duration(fastestTool) + ", replay " +
          Duration(fastestReplay) + "), of the medians " + Fixed(bench::Median(tool) / bench::Median(replay), 2) +
          (same ? "" : " **REPLAY BUILT ANOTHER LEVEL**"),
      std::to_string(kRuns) + " pairs of runs, taking turns (tool " + bench::RunRange(tool) + ", replay " +
          bench::RunRange(replay) + "); the replay leaves the same level");
}

void Growth() {
  std::vector<double> sizes, seconds;
  for (const int32_t boxes : {10, 100, 1000, 10000}) {
    const simulator::Document document = bench::BoxRow(boxes);
    const int runCount = boxes >= 10000 ? 3 : 5;
    std::vector<double> runs;
    runs.reserve(runCount);
    for (int i = 0; i < runCount; ++i) runs.push_back(ToolSeconds(document));
    const double t = bench::Median(runs);
    sizes.push_back(boxes);
    seconds.push_back(t);
    Row("3. growth", Count(boxes) + " sectors selected", Duration(t / (2.0 * boxes)) + " per new sector",
        "CREATE " + Duration(t) + ", " + Count(2LL * boxes) + " new sectors");
  }
  Row("3. growth", "fitted exponent, 10 to 10,000", "**" + Fixed(bench::FittedExponent(sizes, seconds), 3) + "**",
      "least squares of log t on log n; 1 is linear");
}

// --- 5. The simulator's adjoin --------------------------------------------------------------------

constexpr int32_t kRightFace = 3;  // AddBox's surface at hi.x

int32_t Side(int32_t sectors) { return static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(sectors)))); }

// A square grid of unit boxes: every box's right face adjoins its neighbour's left face.
simulator::Document Grid(int32_t sectors) {
  simulator::Document document;
  const int32_t side = Side(sectors);
  for (int32_t i = 0; i < sectors; ++i) {
    const int32_t column = i % side, row = i / side;
    const double x = column, y = row;
    simulator::AddBox(document.level, {x, y, 0.0}, {x + 1, y + 1, 1.0});
  }
  return document;
}

// Boxes with a right-hand neighbour, spread over the whole level, so that a large level also pays for
// reaching its memory.
std::vector<int32_t> Spread(int32_t sectors, size_t count) {
  const int32_t side = Side(sectors);
  std::vector<int32_t> picked;
  for (int64_t k = 0; picked.size() < count; k += 7919) {
    const auto s = static_cast<int32_t>(k % sectors);
    if (s % side != side - 1 && s + 1 < sectors) picked.push_back(s);
  }
  return picked;
}

// Per adjoin in the model, through automation, and the floor under both: reading the surface's corners
// from the level, which every adjoin must do and which in a large level is bound by memory latency.
void Adjoin() {
  constexpr size_t kAdjoins = 100000;
  double smallModel = 0;
  for (const int32_t sectors : {100, 50000}) {
    simulator::Editor editor(Grid(sectors));
    editor.Log().Enable(false);
    editor.SetMapMode(1);
    const std::vector<int32_t> picked = Spread(sectors, kAdjoins);
    simulator::Level& level = editor.GetLevel();
    const automation::OleVariant app = editor.Application();
    std::vector<double> model, automation, corners;
    volatile double read = 0;  // so that the reads are not optimised away
    for (int i = 0; i < 5; ++i) {
      model.push_back(bench::Seconds([&] {
        for (const int32_t s : picked)
          if (!level.Adjoin({s, kRightFace})) failed = true;
      }));
      automation.push_back(bench::Seconds([&] {
        for (int32_t s : picked) {
          app.Call("SetCurSF", automation::Ref(s), kRightFace);
          app.Call("SendKey", 0, 65);
        }
      }));
      corners.push_back(bench::Seconds([&] {
        for (const int32_t s : picked) read = level.Corners({s, kRightFace})[0].x;
      }));
    }
    const double perAdjoin = bench::Median(model) / kAdjoins;
    if (sectors == 100) smallModel = perAdjoin;
    Row("5. simulator's adjoin", Count(sectors) + " sectors",
        Duration(perAdjoin) + " per adjoin in the model" +
            (sectors == 100 ? "" : " (**" + Fixed(perAdjoin / smallModel, 1) + " × at 100**)") + "; " +
            Duration(bench::Median(automation) / kAdjoins) + " through automation",
        "SetCurSF + SendKey(0, 65) in MapMode 1; faces spread over the level; reading the face's corners alone " +
            Duration(bench::Median(corners) / kAdjoins));
  }
}

// --- 6. Memory ------------------------------------------------------------------------------------

// One probe's work, in a process of its own: a level of `boxes` boxes with the tool connected, and then
// CREATE ("create"), or nothing more ("level"); "final" grows the level to the size CREATE leaves it at
// (each new sector has a box's 8 vertices and 6 quadrilaterals), so that what CREATE adds beyond the
// grown level shows. The log stays off: it would outgrow everything else. Prints the process's peak resident
// memory in kilobytes, as the kernel counts it for this program image (VmHWM).
int MemoryProbe(const std::string& kind, int32_t boxes) {
  if (kind != "level" && kind != "final" && kind != "create") return 2;
  {
    const win32::ComApartment apartment;
    simulator::Document document = bench::BoxRow(boxes);
    // As many boxes again as CREATE adds sectors, added after the selection's as CREATE adds its own.
    for (int32_t i = 0; kind == "final" && i < 2 * boxes; ++i)
      simulator::AddBox(document.level, {2.0 * i, 4, 0}, {2.0 * i + 1, 5, 1});
    simulator::Editor editor(std::move(document));
    editor.Log().Enable(false);
    bench::Tool tool(editor.Application());
    if (kind == "create") tool.Create();
  }
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      std::printf("%s\n", line.substr(6).c_str());
      return 0;
    }
  }
  return 1;
}

// The peak resident memory, in bytes, of a probe run in a fresh process. (The child's rusage would not
// do: across exec it keeps the peak of the parent it was spawned from.)
double ProbePeak(const char* self, const std::string& kind, int32_t boxes) {
  const std::string count = std::to_string(boxes);
  std::vector<std::string> args{self, "--memory-probe", kind, count};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) throw rtl::Exception("cannot make a pipe for the memory probe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw rtl::Exception("the memory probe " + kind + " " + count + " failed");
  return std::stod(text) * 1024.0;  // "  12345 kB"
}

std::string Megabytes(double bytes) { return Fixed(bytes / (1024.0 * 1024.0), 1) + " MB"; }

void Memory(const char* self) {
  for (const int32_t boxes : {100, 10000}) {
    const double level = ProbePeak(self, "level", boxes);
    const double final = ProbePeak(self, "final", boxes);
    const double create = ProbePeak(self, "create", boxes);
    Row("6. peak resident memory", Count(boxes) + " sectors selected",
        "CREATE " + Megabytes(create) + ": **" + Fixed(create / final, 2) + " × the grown level alone**",
        "grown level alone (" + Count(3LL * boxes) + " sectors) " + Megabytes(final) + "; level before CREATE " +
            Megabytes(level));
  }
}

// --- 8. The level's picture ------------------------------------------------------------------------

void ScenePicture() {
  constexpr int kRuns = 7;
  simulator::SceneRequest window;  // about edsim's window on a screen
  window.width = 960;
  window.height = 600;
  window.fontSize = 12;
  const struct {
    simulator::Document document;
    const char* what;
  } cases[] = {
      {bench::LoadedRoomGrid(20, 15), "300 sectors as loaded (large.json)"},
      {bench::RoomGridAfterCreate(10, 10), "300 sectors: 100 rooms, 200 new"},
      {bench::LoadedRoomGrid(60, 50), "3,000 sectors as loaded"},
      {bench::RoomGridAfterCreate(40, 25), "3,000 sectors: 1,000 rooms, 2,000 new"},
  };
  for (const auto& c : cases) {
    std::vector<double> layout, svg, changed;
    size_t bytes = 0;
    simulator::Document growing = c.document;
    for (int i = 0; i < kRuns; ++i) {
      layout.push_back(bench::Seconds([&] { simulator::LayOutScene(c.document, window); }));
      svg.push_back(bench::Seconds([&] { bytes = simulator::RenderSvg(c.document).size(); }));
      bench::AddBoxInside(growing, i);
      changed.push_back(bench::Seconds([&] { simulator::LayOutScene(growing, window); }));
    }
    Row("8. scene layout", c.what,
        "layout **" + Duration(bench::Median(layout)) + "**; SVG " + Duration(bench::Median(svg)) + " (" +
            Fixed(static_cast<double>(bytes) / 1e6, 1) + " MB, layout included)",
        "median of " + std::to_string(kRuns) + " runs (layout " + bench::RunRange(layout) +
            ") at 960 × 600, the level's depth order made once; goal: 3,000 sectors ≤ 15 ms. After each change " +
            "of the level (a box added), the depth order made again: layout " + Duration(bench::Median(changed)));
  }
}

// --- 10. Loading a level's adjoins ---------------------------------------------------------------

// The whole load of a level from its text, per adjoin: a row of rooms, each adjoined to the next, so that
// the rest of the level grows with its adjoins. The two sizes are timed in turns, so that neither has the
// machine's quieter moments.
void LoadAdjoins() {
  constexpr int kRuns = 7;
  constexpr int32_t kSizes[] = {500, 50000};
  std::vector<std::string> texts;
  for (const int32_t adjoins : kSizes) texts.push_back(simulator::FormatLevel(simulator::RoomGrid(adjoins + 1, 1)));
  std::vector<std::vector<double>> runs(texts.size());
  bool same = true;
  for (int i = 0; i < kRuns; ++i) {
    for (size_t k = 0; k < texts.size(); ++k) {
      simulator::Document loaded;
      runs[k].push_back(bench::Seconds([&] { loaded = simulator::ParseLevel(texts[k], "row.json"); }));
      same &= simulator::FormatLevel(loaded) == texts[k];
    }
  }
  failed |= !same;
  const double perAdjoinAtSmall = bench::Median(runs[0]) / kSizes[0];
  for (size_t k = 0; k < texts.size(); ++k) {
    const double perAdjoin = bench::Median(runs[k]) / kSizes[k];
    Row("10. loading a level's adjoins", Count(kSizes[k]) + " adjoins: a row of " + Count(kSizes[k] + 1LL) + " rooms",
        Duration(perAdjoin) + " per adjoin" +
            (k == 0 ? "" : ": " + bench::AgainstGoal(perAdjoin / perAdjoinAtSmall, 2.0) + " at " + Count(kSizes[0])) +
            (same ? "" : " **LOADED ANOTHER LEVEL**"),
        "the whole load from the level's text (" + Fixed(static_cast<double>(texts[k].size()) / 1e6, 1) +
            " MB), median of " + std::to_string(kRuns) + " runs (" + bench::RunRange(runs[k]) + ")");
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "--memory-probe") == 0) return MemoryProbe(argv[2], std::stoi(argv[3]));
    const std::vector<std::string> chosen(argv + 1, argv + argc);
    const auto runs = [&](const char* row) {
      return chosen.empty() || std::find(chosen.begin(), chosen.end(), row) != chosen.end();
    };
    {
      const win32::ComApartment apartment;
      if (runs("1")) CallsPerNewSector();
      if (runs("2")) ToolAgainstReplay();
      if (runs("3")) Growth();
      if (runs("5")) Adjoin();
      if (runs("8")) ScenePicture();
      if (runs("10")) LoadAdjoins();
      if (runs("11")) bench::DragRows("11. drag step (layout alone, natively)", {});
    }
    if (runs("6")) Memory(argv[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlane_bench: %s\n", e.what());
    return 1;
  }
  return failed ? 1 : 0;
}
