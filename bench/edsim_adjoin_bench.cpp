// One adjoin in the simulated editor should cost the same in a level of 50,000 sectors as in one of 10:
// the partner surface is found through the hash of corner positions, not by a walk over the level.
//
// Levels are square grids of unit boxes; every box's right face adjoins its neighbour's left face.
// Adjoining faces spread over the whole level also measures the memory: a level of 50,000 sectors takes
// some 150 MB, so each adjoin there waits on cache and TLB misses. Adjoining the same few faces again and
// again (the "Local" cases) leaves only the work itself, which must not grow with the level.

#include <benchmark/benchmark.h>

#include <cmath>

#include "simulator/Editor.h"
#include "simulator/Shapes.h"

namespace {

using simulator::Vec3;

constexpr int32_t kRightFace = 3;  // AddBox's surface at hi.x

simulator::Document Grid(int32_t sectors) {
  simulator::Document document;
  const auto side = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(sectors))));
  for (int32_t i = 0; i < sectors; ++i) {
    const double x = i % side, y = i / side;
    simulator::AddBox(document.level, Vec3{x, y, 0.0}, Vec3{x + 1, y + 1, 1.0});
  }
  return document;
}

// A box whose right face has a neighbour, spread over the first `among` sectors of the level.
int32_t Pick(int64_t iteration, int32_t among, int32_t sectors) {
  const auto side = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(sectors))));
  for (int64_t k = iteration * 7919;; ++k) {
    const auto s = static_cast<int32_t>(k % among);
    if (s % side != side - 1 && s + 1 < sectors) return s;
  }
}

// The model alone: find the partner and link both ways, for faces spread over the level or for the faces
// of the first few sectors only.
void LevelAdjoin(benchmark::State& state, bool local) {
  const auto sectors = static_cast<int32_t>(state.range(0));
  simulator::Document document = Grid(sectors);
  int64_t i = 0;
  for (auto _ : state) {
    auto partner = document.level.Adjoin({Pick(i++, local ? 4 : sectors, sectors), kRightFace});
    benchmark::DoNotOptimize(partner);
  }
  state.SetLabel(std::to_string(sectors) + " sectors");
}
void BM_LevelAdjoin(benchmark::State& state) { LevelAdjoin(state, false); }
void BM_LevelAdjoinLocal(benchmark::State& state) { LevelAdjoin(state, true); }
BENCHMARK(BM_LevelAdjoin)->Arg(10)->Arg(1000)->Arg(50000);
BENCHMARK(BM_LevelAdjoinLocal)->Arg(10)->Arg(1000)->Arg(50000);

// Through automation, as the tool asks for it: SetCurSF(sector, surface), then SendKey(0, 65).
void BM_AutomationAdjoin(benchmark::State& state) {
  const auto sectors = static_cast<int32_t>(state.range(0));
  simulator::Editor editor(Grid(sectors));
  editor.Log().Enable(false);
  editor.SetMapMode(1);
  const automation::OleVariant app = editor.Application();
  int64_t i = 0;
  for (auto _ : state) {
    int32_t sector = Pick(i++, sectors, sectors);
    app.Call("SetCurSF", automation::Ref(sector), kRightFace);
    app.Call("SendKey", 0, 65);
  }
  state.SetLabel(std::to_string(sectors) + " sectors");
}
BENCHMARK(BM_AutomationAdjoin)->Arg(10)->Arg(1000)->Arg(50000);

}  // namespace
