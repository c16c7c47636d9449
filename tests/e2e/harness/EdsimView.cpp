/*
 * Predicts what edsim's window should show and compares it with the screen. SceneFor lays out a
 * scene with the simulator's own code, and FillOf and ClearPoint pick points in it whose colour
 * nothing painted later can change. ShowsAll then looks for these colours in fresh captures. Scene
 * points are relative to the client area, so ClientOnScreen supplies the offset that turns them
 * into screen pixels. The status line is read as text and split into the scene's part and the two
 * lines on the pointer.
 */
#include "EdsimView.h"

#include "Editor.h"
#include "Remote.h"
#include "automation/Locale.h"
#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/win32/GdiPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace e2e {
namespace {

using simulator::Covers;
using simulator::DistanceToEdges;
using simulator::Point2;

// Whether something painted after the view's shape `index` may change the pixel at p: a fill over it,
// an edge within a few pixels, a number near it.
bool Disturbed(const simulator::View& view, size_t index, Point2 p, double fontSize) {
  // The shapes are taken to be painted in list order, so the search starts after the index; the
  // labels count as painted over all of them.
  for (size_t j = index + 1; j < view.polygons.size(); ++j) {
    const simulator::Polygon& later = view.polygons[j];
    if (later.points.size() < 2) continue;
    if ((later.fill && Covers(later.points, p)) || DistanceToEdges(later.points, p) < 4) return true;
  }
  for (const simulator::Label& label : view.labels) {
    // The label's width is estimated, not measured: 5 characters at font size 10 give 5 * 0.4 * 10
    // + 4 = 24 pixels to each side, and the rows from 12 above to 5 below its anchor.
    const double half = label.text.size() * 0.4 * fontSize + 4;
    if (std::abs(p.x - label.at.x) < half && p.y > label.at.y - 1.2 * fontSize && p.y < label.at.y + 0.5 * fontSize)
      return true;
  }
  return false;
}

// The status line's text, and where the window's two lines on what the cursor points at begin.
struct StatusText {
  std::string text;
  size_t pointer;
};
StatusText StatusTextOf(HWND window) {
  std::string text = Narrow(TextOf(StatusLineOf(window)));
  // The split is at the last line break but one: in "a\nb\nc" the breaks are at 1 and 3, so the
  // pointer lines start after 1. With fewer than two breaks the position is npos. The test for 0
  // is needed because last - 1 would wrap round and find the same break again.
  const size_t last = text.rfind('\n');
  const size_t pointer = last == std::string::npos || last == 0 ? std::string::npos : text.rfind('\n', last - 1);
  return {std::move(text), pointer};
}

}  // namespace

std::string ColourText(COLORREF colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

RECT ClientOnScreen(HWND window) {
  RECT client = ClientRect(window);
  // A RECT is laid out as two points, so both corners are mapped in one call.
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

simulator::Scene SceneFor(const Context& context, HWND window, const simulator::Document& document,
                          const simulator::ViewState& view) {
  const RECT client = ClientRect(window);
  // In the user's decimal style, as edsim shows its numbers.
  simulator::SceneRequest request = view.Request(client.right, client.bottom, simulator::SceneFontPixels(context.ppi),
                                                 automation::UserDecimalSeparator());
  // These two settings are fixed here, whatever view the caller passes.
  request.mapMode = 0;
  request.pointerLines = true;
  return simulator::LayOutScene(document, request);
}

std::vector<const simulator::View*> ViewsOf(const simulator::Scene& scene) {
  return {&scene.axonometric, &scene.orthographic[0], &scene.orthographic[1], &scene.orthographic[2]};
}

// The colour must match exactly; only the place has leeway. A point at x 10.6 rounds to 11, so
// columns 10 to 12 are searched.
bool ShowsNear(const Capture& capture, const RECT& client, Point2 at, COLORREF colour) {
  const LONG x = client.left + std::lround(at.x), y = client.top + std::lround(at.y);
  for (LONG dy = -1; dy <= 1; ++dy)
    for (LONG dx = -1; dx <= 1; ++dx)
      if (capture.At({x + dx, y + dy}) == colour) return true;
  return false;
}

// Tries the middle and quarter points of each edge. For a fill, these are drawn in to 0.6 of their
// distance from the mean of the corners: in a square from 0 to 40 the edge point (20, 0) becomes
// (20, 8).
std::optional<Point2> ClearPoint(const simulator::View& view, size_t index, bool onEdge, double fontSize) {
  const simulator::PointList& points = view.polygons[index].points;
  Point2 middle;
  for (const Point2& p : points) middle = {middle.x + p.x / points.size(), middle.y + p.y / points.size()};
  std::vector<Point2> tries;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point2 &a = points[i], &b = points[(i + 1) % points.size()];
    for (const double t : {0.5, 0.25, 0.75}) {
      const Point2 along{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
      tries.push_back(onEdge ? along
                             : Point2{middle.x + 0.6 * (along.x - middle.x), middle.y + 0.6 * (along.y - middle.y)});
    }
  }
  // The mean of the corners is tried first. It can lie outside a concave outline, which is why
  // fill points must also pass Covers below.
  if (!onEdge) tries.insert(tries.begin(), middle);
  // Inside the frame, where a magnified view is cut off.
  const simulator::Rect2& frame = view.frame;
  const auto framed = [&](Point2 p) {
    return p.x > frame.left + 2 && p.x < frame.left + frame.width - 2 && p.y > frame.top + 2 &&
           p.y < frame.top + frame.height - 2;
  };
  // A fill point must be more than 4 pixels from its own outline, so that ShowsNear, which looks
  // one pixel around, does not meet the edge's paint.
  for (const Point2& p : tries)
    if (framed(p) && (onEdge || (Covers(points, p) && DistanceToEdges(points, p) > 4)) &&
        !Disturbed(view, index, p, fontSize))
      return p;
  return std::nullopt;
}

std::optional<Painted> FillOf(const simulator::View& view, int32_t sector, double fontSize) {
  // Goes from the last shape to the first. When the sector's last plain fill has no clear point,
  // an earlier one may still serve.
  for (size_t i = view.polygons.size(); i-- > 0;) {
    const simulator::Polygon& shape = view.polygons[i];
    if (shape.sector != sector || !shape.fill || shape.hatched) continue;
    if (const std::optional<Point2> at = ClearPoint(view, i, false, fontSize))
      return Painted{*at, simulator::ColourOf(simulator::ShownFill(shape))};
  }
  return std::nullopt;
}

std::vector<Painted> FillsOf(const simulator::Scene& scene, int32_t sector) {
  std::vector<Painted> fills;
  // The results follow the order of ViewsOf, the axonometric view first.
  for (const simulator::View* view : ViewsOf(scene)) {
    const std::optional<Painted> fill = FillOf(*view, sector, scene.fontSize);
    if (!fill) throw Fatal("the " + view->title.text + " view has no clear point of sector " + std::to_string(sector));
    fills.push_back(*fill);
  }
  return fills;
}

bool ShowsAll(HWND window, const std::vector<Painted>& paint) {
  // Each try reads the window's position and captures the screen anew, so a window that moves
  // meanwhile is still looked at in the right place. All the colours must show in one and the same
  // capture; an empty list passes at once.
  return WaitFor(kRedrawTimeoutMs, [&] {
    const RECT client = ClientOnScreen(window);
    const Capture capture = Capture::Of(client);
    return std::all_of(paint.begin(), paint.end(),
                       [&](const Painted& p) { return ShowsNear(capture, client, p.at, p.colour); });
  });
}

std::string StatusOf(HWND window) {
  const StatusText status = StatusTextOf(window);
  // Without pointer lines the position is npos, and substr then gives the whole text.
  return status.text.substr(0, status.pointer);
}

std::string PointerLinesOf(HWND window) {
  const StatusText status = StatusTextOf(window);
  return status.pointer == std::string::npos ? "" : status.text.substr(status.pointer + 1);
}

void ExpectStatus(Checks& checks, HWND window, const simulator::Scene& scene, const std::string& when) {
  const std::string& expected = scene.status.text;
  const bool shown = WaitFor(kRedrawTimeoutMs, [&] { return StatusOf(window) == expected; });
  // The check comes before the throw, so a mismatch is recorded with both texts before Fatal ends
  // the scenario.
  checks.Equal("the status line " + when, StatusOf(window), expected);
  if (!shown) throw Fatal("the status line never showed the counts " + when);
}

}  // namespace e2e
