/*
 * Times a simulated drag of the main view, with painting included only when a painter is passed,
 * and prints a row for each of two generated levels. TimeDrag keeps one view and one scene
 * throughout: the scene is laid out whole before timing starts, then laid out again in place, so
 * every sample works on a scene that already holds a picture. DragRows turns the resulting medians
 * into text.
 */
#include "bench/DragStep.h"

#include <vector>

#include "bench/Figures.h"
#include "bench/Workload.h"
#include "simulator/picture/ViewState.h"

namespace bench {

namespace {

constexpr double kWidth = 960, kHeight = 600, kFontSize = 12;
constexpr int kFrames = 40, kReleases = 5;
constexpr double kGoalSeconds = 0.050;  // 20 frames a second

// Drag frames and full pictures differ only in the draft flag and the view's angle, which keeps
// their times comparable.
simulator::SceneRequest WindowRequest(const simulator::ViewState& view, bool draft) {
  simulator::SceneRequest request = view.Request(kWidth, kHeight, kFontSize);
  request.mapMode = 0;
  request.pointerLines = true;
  request.draft = draft;
  return request;
}

}  // namespace

DragFigures TimeDrag(const simulator::Document& document, int frames, const PaintScene& paint) {
  simulator::ViewState view;
  simulator::Scene scene = simulator::LayOutScene(document, WindowRequest(view, false));
  if (paint) paint(scene, true);
  std::vector<double> layout, painting, fullLayout, fullPaint;
  for (int release = 0; release < kReleases; ++release) {
    // Integer division: 40 frames over 5 releases give 8 before each full picture. A remainder is
    // dropped, so 42 would also time 40.
    for (int frame = 0; frame < frames / kReleases; ++frame) {
      view.Turn(-2.0, 0.8);  // five pixels right and two down
      layout.push_back(Seconds([&] { simulator::LayOutMainView(scene, document, WindowRequest(view, true)); }));
      if (paint) painting.push_back(Seconds([&] { paint(scene, false); }));
    }
    fullLayout.push_back(Seconds([&] { simulator::LayOutScene(scene, document, WindowRequest(view, false)); }));
    if (paint) fullPaint.push_back(Seconds([&] { paint(scene, true); }));
  }
  // A client adds a box, the level changes: the full picture with the depth order made again.
  simulator::Document growing = document;
  std::vector<double> changedLayout, changedPaint;
  for (int change = 0; change < kReleases; ++change) {
    // Outside the timed lambda, so the edit itself is not counted. The view stays still here, and
    // the changes accumulate in the copy.
    AddBoxInside(growing, change);
    changedLayout.push_back(Seconds([&] { simulator::LayOutScene(scene, growing, WindowRequest(view, false)); }));
    if (paint) changedPaint.push_back(Seconds([&] { paint(scene, true); }));
  }
  // The order must match the fields of DragFigures. Without a painter the paint lists stay empty,
  // so 0.0 is returned instead of their median.
  return {Median(layout),        paint ? Median(painting) : 0.0,    Median(fullLayout), paint ? Median(fullPaint) : 0.0,
          Median(changedLayout), paint ? Median(changedPaint) : 0.0};
}

void DragRows(const std::string& benchmark, const PaintScene& paint) {
  const struct {
    simulator::Document document;
    const char* what;
  } levels[] = {
      {RoomGridAfterCreate(10, 10), "300 sectors: 100 rooms, 200 new"},
      {RoomGridAfterCreate(40, 25), "3,000 sectors: 1,000 rooms, 2,000 new"},
  };
  for (const auto& level : levels) {
    const DragFigures f = TimeDrag(level.document, kFrames, paint);
    // The sum of two medians, not the median of whole frames: 30 ms of layout and 15 ms of paint
    // count as 45 ms and meet the goal.
    const double frame = f.layout + f.paint;
    const std::string figure =
        paint ? "**" + Duration(frame) + "** a frame: layout " + Duration(f.layout) + " + paint " + Duration(f.paint) +
                    (frame <= kGoalSeconds ? " (goal ≤ 50 ms: met)" : " (goal ≤ 50 ms: **NOT MET**)")
              : "layout **" + Duration(f.layout) + "** a frame";
    Row(benchmark, level.what, figure,
        "median of " + std::to_string(kFrames) + " drag frames (the main view's outlines) at 960 × 600; the full " +
            "picture on release: layout " + Duration(f.fullLayout) +
            (paint ? " + paint " + Duration(f.fullPaint) : "") + "; after a change of the level (a box added): " +
            "layout " + Duration(f.changedLayout) + (paint ? " + paint " + Duration(f.changedPaint) : ""));
  }
}

}  // namespace bench
