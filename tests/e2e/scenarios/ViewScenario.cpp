// edsim's window as a person sees it: the level's views drawn where the scene puts them, redrawn when a
// client adds a sector and when the window is resized, and the status line's counts. The pixels checked
// are those where nothing painted later lies.

#include "comserver/AttachWhenReachable.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/win32/GdiPainter.h"
#include "tests/e2e/harness/BoxByCalls.h"
#include "tests/e2e/harness/Capture.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/EdsimView.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace e2e {
namespace {

using simulator::ColourOf;
using simulator::Document;
using simulator::Point2;
using simulator::Scene;

// Every view shows an outline in its colour where the scene has it.
void CheckOutlines(Checks& checks, const Scene& scene, const Capture& capture, const RECT& client,
                   const std::string& when) {
  for (const simulator::View* view : ViewsOf(scene)) {
    std::optional<Point2> at;
    size_t index = 0;
    for (; index < view->polygons.size() && !at; ++index)
      if (view->polygons[index].line && !view->polygons[index].dashed)
        at = ClearPoint(*view, index, true, scene.fontSize);
    if (!checks.That(at.has_value(), "the " + view->title.text + " view has an outline clear of the rest " + when))
      continue;
    const COLORREF line = ColourOf(*view->polygons[index - 1].line);
    checks.That(ShowsNear(capture, client, *at, line), "the " + view->title.text + " view shows an outline in " +
                                                           ColourText(line) + " where the scene has it " + when);
  }
}

// How many pixels of the colour lie in a row across the middle of the upright edge at the outline's
// left end, found by position whichever way round the surface lists its corners.
int LeftEndThickness(const Capture& capture, const RECT& client, const simulator::Polygon& outline, COLORREF colour) {
  const simulator::PointList& p = outline.points;
  if (p.empty()) throw Fatal("an outline without points");
  const double left =
      std::min_element(p.begin(), p.end(), [](const Point2& a, const Point2& b) { return a.x < b.x; })->x;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point2 &a = p[i], &b = p[(i + 1) % p.size()];
    if (a.x != left || b.x != left) continue;
    const LONG x = client.left + std::lround(left), y = client.top + std::lround((a.y + b.y) / 2);
    int count = 0;
    for (LONG d = -4; d <= 4; ++d) count += capture.At(POINT{x + d, y}) == colour;
    return count;
  }
  throw Fatal("the outline has no upright edge at its left end");
}

const simulator::Polygon& FirstOf(const simulator::View& view, int32_t sector) {
  const auto shape =
      std::find_if(view.polygons.begin(), view.polygons.end(), [&](const auto& s) { return s.sector == sector; });
  if (shape == view.polygons.end()) throw Fatal(view.title.text + " draws nothing of sector " + std::to_string(sector));
  return *shape;
}

// The selected floor (sector 0) is outlined heavier than the front wall (sector 4), which is not selected,
// each measured at its left end in the top view (the wall's is its short end, clear of other outlines);
// the current sector (3) is outlined in red and its number is red; the level's own sectors show their
// see-through fill, mixed with the background.
void CheckMarks(Checks& checks, const Scene& scene, const Capture& capture, const RECT& client) {
  const simulator::View& top = scene.orthographic[0];
  const COLORREF line = ColourOf(simulator::look::kLoadedLine), current = ColourOf(simulator::look::kCurrent);
  const simulator::Polygon &floor = FirstOf(top, 0), &wall = FirstOf(top, 4), &right = FirstOf(top, 3);
  checks.That(LeftEndThickness(capture, client, floor, line) >= 3,
              "the selected floor's outline is at least 3 pixels wide in the top view");
  checks.Equal("the width in pixels of the front wall's outline (not selected) in the top view",
               LeftEndThickness(capture, client, wall, line), 1);
  checks.That(
      ShowsNear(capture, client,
                {(right.points[1].x + right.points[2].x) / 2, (right.points[1].y + right.points[2].y) / 2}, current),
      "the current sector's outline is drawn in " + ColourText(current) + " in the top view");
  const auto label = std::find_if(scene.axonometric.labels.begin(), scene.axonometric.labels.end(),
                                  [](const simulator::Label& text) { return text.text == "3"; });
  if (checks.That(label != scene.axonometric.labels.end(), "the 3D view has the current sector's number")) {
    bool marked = false;
    for (LONG dy = -14; dy <= 2 && !marked; ++dy)
      for (LONG dx = -8; dx <= 8 && !marked; ++dx)
        marked = capture.At({client.left + std::lround(label->at.x) + dx,
                             client.top + std::lround(label->at.y) + dy}) == current;
    checks.That(marked, "the current sector's number is drawn in " + ColourText(current) + " in the 3D view");
  }
  std::optional<Painted> pale;
  for (int32_t s = 0; s < 6 && !pale; ++s) pale = FillOf(scene.axonometric, s, scene.fontSize);
  if (checks.That(pale.has_value(), "some see-through fill of the level's own sectors lies clear of the rest"))
    checks.That(ShowsNear(capture, client, pale->at, pale->colour),
                "the 3D view shows the level's own sectors see-through, in " + ColourText(pale->colour));
}

// edsim's window: the views drawn where the scene puts them, redrawn after a client's change and a
// resize, and the status line's counts.
void LevelView(Context& context) {
  Checks& checks = context.checks;
  Document document = simulator::LoadLevelFile(Narrow(context.level));
  document.selection = {0, 2};
  document.currentSector = 3;
  Editor editor(context, L"--select 0,2 --current 3");
  const HWND window = editor.Window();
  BringToFront(window, GetWindowThreadProcessId(window, nullptr));
  const Scene before = SceneFor(context, window, document);
  ExpectStatus(checks, window, before, "at the start");

  // The box that a client will add, inside the room where nothing else is drawn.
  const simulator::Vec3 lo{2, 2, 1}, hi{5, 5, 3};
  Document added = document;
  const int32_t made = simulator::AddBox(added.level, lo, hi);
  {
    const RECT client = ClientOnScreen(window);
    const Capture capture = Capture::Of(client);
    CheckOutlines(checks, before, capture, client, "at the start");
    CheckMarks(checks, before, capture, client);
    for (const Painted& fill : FillsOf(SceneFor(context, window, added), made))
      checks.That(!ShowsNear(capture, client, fill.at, fill.colour),
                  "no view shows " + ColourText(fill.colour) + " where the new sector will be");
  }

  {
    const automation::OleVariant app = comserver::AttachWhenReachable(std::chrono::milliseconds(kRedrawTimeoutMs));
    checks.Equal("the new sector's index", AddBoxByCalls(app, lo, hi), made);
  }
  ExpectStatus(checks, window, SceneFor(context, window, added), "after a client added a sector");
  checks.That(ShowsAll(window, FillsOf(SceneFor(context, window, added), made)),
              "every view shows the new sector in its colour where the scene puts it");

  // A larger window: the scene is laid out again for it and drawn at once. It opened beside the tool's
  // place, from where a larger window would reach past the screen: moved to the corner, all of it shows.
  SetWindowPos(window, nullptr, 0, 0, 900, 640, SWP_NOZORDER);
  if (!WaitFor(kRedrawTimeoutMs, [&] { return ClientRect(window).right > 800; }))
    throw Fatal("edsim's window did not grow");
  const Scene grown = SceneFor(context, window, added);
  checks.That(ShowsAll(window, FillsOf(grown, made)),
              "after a resize every view shows the new sector where the new scene puts it");
  {
    const RECT client = ClientOnScreen(window);
    CheckOutlines(checks, grown, Capture::Of(client), client, "after a resize");
  }
  Capture::Of(OuterRect(window)).SavePng(context.OutFile(context.name + L".png"));
  editor.Close(checks);
}
const RegisterScenario kLevelView(L"level-view", {LevelView});

}  // namespace
}  // namespace e2e
