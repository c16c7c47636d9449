// Turning, zooming and panning the main view: the arithmetic with its limits, and what the scene does
// with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "simulator/model/Boxes.h"
#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/ViewState.h"

namespace simulator {
namespace {

// Drives a view state through turns, zooms, pans and resets, first by its own numbers and then
// through the scenes laid out from its requests. A view needs the main view's frame to zoom or
// pan, so the scene tests lay out a scene once, take its frame, change the view and lay out again.
// That works because the frame stays the same while the view changes. Limits, inputs that are not
// finite and the wording of names and status lines are covered by tables of cases.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Half its size, 300 by 200, is the limit that the pan cases below expect at zoom 1.
const Rect2 kFrame{10, 40, 600, 400};  // centred on (310, 240)

// A turn is added to the angles, then the azimuth is wrapped to above -180 and up to 180: 170 + 20
// is 190 and becomes -170, and 725 becomes 5. The elevation is held at kMostElevation instead of
// being wrapped. One part that is not finite cancels the whole turn, so (NaN, 5) leaves the
// elevation at 20 as well.
TEST(ViewState, TurnsWithinTheElevationsLimitsAndWrapsTheAzimuth) {
  const struct {
    const char* label;
    double azimuth, elevation;  // where it starts
    double turnAzimuth, turnElevation;
    double expectAzimuth, expectElevation;
  } cases[] = {
      {"a small turn", 30, 20, 10, -5, 40, 15},
      {"past 180 to the other side", 170, 0, 20, 0, -170, 0},
      {"past -180", -170, 0, -20, 0, 170, 0},
      {"a whole turn and more", 0, 0, 725, 0, 5, 0},
      {"half a turn lands on 180, never -180", 0, 0, -180, 0, 180, 0},
      {"up past the pole stops short of it", 0, 80, 0, 30, 0, ViewState::kMostElevation},
      {"down past the pole", 0, -80, 0, -500, 0, -ViewState::kMostElevation},
      {"from straight above, turning stops short of the pole", -90, 90, 10, 0, -80, ViewState::kMostElevation},
      {"a turn by a number that is not finite does nothing", 30, 20, kNaN, 5, 30, 20},
      {"nor one by infinity", 30, 20, 0, kInf, 30, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ViewState view = ViewState::FromAngles(c.azimuth, c.elevation);
    view.Turn(c.turnAzimuth, c.turnElevation);
    EXPECT_NEAR(view.Azimuth(), c.expectAzimuth, 1e-9);
    EXPECT_NEAR(view.Elevation(), c.expectElevation, 1e-9);
  }
  // Starting angles have a wider limit than turning has: 120 is cut to 90 itself, and 200 wraps to
  // -160.
  EXPECT_EQ(ViewState::FromAngles(200, 120).Elevation(), 90) << "a view from the command line may look straight down";
  EXPECT_EQ(ViewState::FromAngles(200, 120).Azimuth(), -160);
}

// The bound applies after every factor, not to their product: 1e-6 stops at kLeastZoom, and the 2
// that follows doubles that bound. Factors that are zero, negative or not finite are passed over.
TEST(ViewState, ZoomsWithinItsBoundsAndPansNoFartherThanTheFrameAllows) {
  const struct {
    const char* label;
    std::vector<double> factors;
    double expect;
  } zooms[] = {
      {"in", {2}, 2},
      {"in and out again", {2, 0.5}, 1},
      {"far in stops at the bound", {1e6}, ViewState::kMostZoom},
      {"far out stops at the bound", {1e-6}, ViewState::kLeastZoom},
      {"out from the bound and in again", {1e-6, 2}, 2 * ViewState::kLeastZoom},
      {"factors that magnify nothing do nothing", {0, -2, kNaN, kInf}, 1},
  };
  for (const auto& c : zooms) {
    SCOPED_TRACE(c.label);
    ViewState view;
    for (const double factor : c.factors) view.ZoomAbout(factor, {310, 240}, kFrame);
    EXPECT_DOUBLE_EQ(view.Zoom(), c.expect);
    EXPECT_EQ(view.Pan().x, 0.0) << "about the frame's middle, nothing moves";
    EXPECT_EQ(view.Pan().y, 0.0);
  }

  // The pan's limit is half the frame times the zoom, but never less than half the frame: at zoom
  // 4 it is 1200 by 800, at 0.5 still 300 by 200. One coordinate that is not finite cancels the
  // whole pan.
  const struct {
    const char* label;
    double zoom;
    Point2 by;
    Point2 expect;
    double thenZoom = 1;  // about the frame's top left corner, after the pan
  } pans[] = {
      {"a little", 1, {25, -10}, {25, -10}},
      {"no farther than the frame's edge", 1, {1e9, -1e9}, {300, -200}},
      {"magnified, as far as the frame magnified", 4, {-1e9, 1e9}, {-1200, 800}},
      {"made smaller, still as far as the frame's edge", 0.5, {1e9, 1e9}, {300, 200}},
      {"by a distance that is not finite, nowhere", 1, {kNaN, 5}, {0, 0}},
      {"at the edge magnified, then made smaller about a corner: no farther than the edge",
       4,
       {-1e9, 1e9},
       {-300, -137.5},
       1.0 / 16},
  };
  for (const auto& c : pans) {
    SCOPED_TRACE(c.label);
    ViewState view;
    view.ZoomAbout(c.zoom, {310, 240}, kFrame);
    view.PanBy(c.by, kFrame);
    // In the last case the corner lies (-300, -200) from the middle and the pan is (-1200, 800). A
    // factor of 1/16 gives x = -300 - 900/16 = -356.25, which is cut to -300, and y = -200 +
    // 1000/16 = -137.5, which is within the limit. The other cases use a factor of 1, which
    // changes nothing.
    view.ZoomAbout(c.thenZoom, {kFrame.left, kFrame.top}, kFrame);
    EXPECT_DOUBLE_EQ(view.Pan().x, c.expect.x);
    EXPECT_DOUBLE_EQ(view.Pan().y, c.expect.y);
  }
}

// The first corner of sector 0, on the picture.
Point2 FirstCorner(const Scene& scene, const Document& document) {
  // The corner goes through the scene's own projection, scaled first and then placed, so its
  // position is known even where clipping has changed the polygons.
  return scene.projection.OnPicture(scene.projection.Scaled(document.level.GetVertex(0, 0)));
}

// Two boxes as loaded: every face of them is outlined, whichever way it faces.
Document Room() {
  Document d;
  AddBox(d.level, {0, 0, 0}, {10, 8, 4});
  AddBox(d.level, {2, 2, 4}, {4, 3, 6});
  // Called after both boxes are added, so that neither counts as new.
  d.level.MarkUnedited();
  return d;
}

// A corner's place on the picture is taken as the fixed point, and after every factor the corner
// must still be there. The last case multiplies by 10 twice, which goes past the bound, so the
// point has to hold when the factor is cut short too.
TEST(ViewState, ZoomingAboutAPointOfThePictureLeavesThatPointOfTheLevelThere) {
  const Document room = Room();
  const struct {
    const char* label;
    ViewState view;
    std::vector<double> factors;
  } cases[] = {
      {"isometric, in twice", ViewState(), {2, 1.5}},
      {"turned, in and out", ViewState::FromAngles(30, 20), {3, 0.4}},
      {"from below, panned first",
       [] {
         ViewState view = ViewState::FromAngles(-60, -40);
         view.PanBy({40, -30}, kFrame);
         return view;
       }(),
       {1.25}},
      {"up to the bound and past it", ViewState(), {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ViewState view = c.view;
    const Scene before = LayOutScene(room, view.Request(900, 600, 11));
    const Point2 at = FirstCorner(before, room);
    for (const double factor : c.factors) {
      // The frame and the point come from the first layout throughout; the check at the end of the
      // loop keeps that valid by requiring the frame's width not to change.
      view.ZoomAbout(factor, at, before.axonometric.frame);
      const Scene after = LayOutScene(room, view.Request(900, 600, 11));
      EXPECT_NEAR(FirstCorner(after, room).x, at.x, 1e-6);
      EXPECT_NEAR(FirstCorner(after, room).y, at.y, 1e-6);
      EXPECT_EQ(after.axonometric.frame.width, before.axonometric.frame.width) << "the frame stays";
    }
  }
}

// However far the view is magnified and moved, what it draws ends at its frame, as far as the lines along
// its edges reach.
TEST(ViewState, AtEveryZoomTheMainViewEndsAtItsFrame) {
  const Document room = Room();
  for (const double zoom : {1.0, 3.0, 16.0, 64.0})
    for (const Point2 pan : {Point2{0, 0}, Point2{150, -90}, Point2{-400, 300}}) {
      ViewState view = ViewState::FromAngles(-100, 25);
      // Laid out before the zoom and the pan, since both need the frame.
      const Rect2 frame = LayOutScene(room, view.Request(900, 600, 11)).axonometric.frame;
      view.ZoomAbout(zoom, {frame.left + frame.width / 2, frame.top + frame.height / 2}, frame);
      view.PanBy(pan, frame);
      for (const bool draft : {false, true}) {
        SceneRequest request = view.Request(900, 600, 11);
        // Draft is set on the request and not on the view, so both kinds of drawing are checked at
        // the same zoom and pan.
        request.draft = draft;
        const Scene scene = LayOutScene(room, request);
        SCOPED_TRACE("zoom " + std::to_string(zoom) + ", pan " + std::to_string(pan.x) + (draft ? ", draft" : ""));
        // Without this count, a scene with no polygons in the main view would pass all the bounds
        // checks.
        size_t drawn = 0;
        for (const Polygon& polygon : scene.axonometric.polygons)
          for (const Point2& p : polygon.points) {
            ++drawn;
            // Points may lie outside the frame by kFrameRoom, the room for lines along the edge;
            // 1e-9 allows for rounding.
            ASSERT_GE(p.x, frame.left - look::kFrameRoom - 1e-9);
            ASSERT_LE(p.x, frame.left + frame.width + look::kFrameRoom + 1e-9);
            ASSERT_GE(p.y, frame.top - look::kFrameRoom - 1e-9);
            ASSERT_LE(p.y, frame.top + frame.height + look::kFrameRoom + 1e-9);
          }
        EXPECT_GT(drawn, 0u) << "something of the level is in view";
      }
    }
}

TEST(ViewState, PanningMovesEveryPointOfTheMainViewAndNothingElse) {
  const Document room = Room();
  ViewState view = ViewState::FromAngles(20, 30);
  // Zooming about a point off the middle gives a pan that is not zero, so the movement is tested
  // as something added to an earlier pan.
  view.ZoomAbout(2, {200, 200}, kFrame);
  const Scene before = LayOutScene(room, view.Request(900, 600, 11));
  const Point2 from = view.Pan();
  view.PanBy({-17, 23}, before.axonometric.frame);
  const Scene after = LayOutScene(room, view.Request(900, 600, 11));
  // Every point of the level (the view is clipped to its frame, so the polygons at its edge change shape).
  for (int32_t s = 0; s < room.level.SectorCount(); ++s)
    for (const Vec3& p : room.level.GetSector(s).vertices) {
      const Point2 was = before.projection.OnPicture(before.projection.Scaled(p));
      const Point2 is = after.projection.OnPicture(after.projection.Scaled(p));
      EXPECT_NEAR(is.x, was.x - 17, 1e-9);
      EXPECT_NEAR(is.y, was.y + 23, 1e-9);
    }
  // The polygons are compared by index below, which needs as many after the pan as before it.
  ASSERT_EQ(after.axonometric.polygons.size(), before.axonometric.polygons.size());
  for (size_t i = 0; i < after.axonometric.polygons.size(); ++i) {
    const Rect2 was = BoundsOf(before.axonometric.polygons[i].points), &frame = before.axonometric.frame;
    // A polygon moves as a whole only if it lies inside the frame both before and after. The
    // picture moves 17 left and 23 down, so it needs 17 of room at the left edge and 23 at the
    // bottom.
    if (was.left < frame.left + 17 || was.top + was.height > frame.top + frame.height - 23 ||
        was.left + was.width > frame.left + frame.width || was.top < frame.top)
      continue;  // clipped, before or after
    for (size_t j = 0; j < after.axonometric.polygons[i].points.size(); ++j) {
      EXPECT_NEAR(after.axonometric.polygons[i].points[j].x, before.axonometric.polygons[i].points[j].x - 17, 1e-9);
      EXPECT_NEAR(after.axonometric.polygons[i].points[j].y, before.axonometric.polygons[i].points[j].y + 23, 1e-9);
    }
  }
  EXPECT_NEAR(view.Pan().x - from.x, -17, 1e-12);
  for (size_t v = 0; v < 3; ++v)
    EXPECT_EQ(after.orthographic[v].polygons.front().points.front().x,
              before.orthographic[v].polygons.front().points.front().x)
        << "the small views never move";
}

// A level of one point has no extent to fit: whatever the view, it is drawn at the middle of the frame,
// moved by the pan, and nothing in the scene is infinite or not a number.
TEST(ViewState, ALevelOfOnePointStaysAtTheMiddleOfTheFrame) {
  Document point;
  testing::AddPolygon(point.level, {{2, 2, 2}});
  ViewState view;
  // The first pass checks the untouched view, and later passes check it after one more zoom, pan
  // and turn each.
  for (int step = 0; step < 4; ++step) {
    const Scene scene = LayOutScene(point, view.Request(900, 600, 11));
    const Rect2& frame = scene.axonometric.frame;
    ASSERT_FALSE(scene.axonometric.polygons.empty());
    for (const Polygon& polygon : scene.axonometric.polygons)
      for (const Point2& p : polygon.points) {
        EXPECT_DOUBLE_EQ(p.x, frame.left + frame.width / 2 + view.Pan().x);
        EXPECT_DOUBLE_EQ(p.y, frame.top + frame.height / 2 + view.Pan().y);
      }
    // The corner is half a frame from the middle, so tripling about it with no pan yet moves the
    // picture by one whole frame width and height, within the limit of one and a half.
    view.ZoomAbout(3, {frame.left, frame.top}, frame);
    view.PanBy({5, 7}, frame);
    view.Turn(40, 25);
  }
  EXPECT_NE(view.Pan().x, 0.0) << "zooming about a corner of the frame moved the picture";
}

// The axes are compared exactly. Working them out from the sine and cosine of 90 degrees would
// leave about 6e-17 in place of a 0 and fail, so views along an axis, and the one at azimuth 90,
// must come out as whole numbers.
TEST(ViewState, HomeAndTheAxesGiveTheirViewsExactlyAndNameThem) {
  const struct {
    const char* label;
    ViewState view;
    Vec3 right, up;  // of the picture, in the level's space
    const char* name;
  } cases[] = {
      {"along x, as the side view", ViewState::Along(0), {0, 1, 0}, {0, 0, 1}, "view along x"},
      {"along y, as the front view", ViewState::Along(1), {1, 0, 0}, {0, 0, 1}, "view along y"},
      {"along z, as the top view", ViewState::Along(2), {1, 0, 0}, {0, 1, 0}, "view along z"},
      {"from the command line",
       ViewState::FromAngles(90, 0),
       {-1, 0, 0},
       {0, 0, 1},
       "view from azimuth 90°, elevation 0°"},
      {"along z from a view magnified and moved",
       [] {
         ViewState view = ViewState::FromAngles(30, 20);
         view.ZoomAbout(3, {100, 100}, kFrame);
         view.PanBy({-40, 25}, kFrame);
         // LookAlong also puts the zoom back to 1 and the pan to 0, which the checks below rely
         // on.
         view.LookAlong(2);
         return view;
       }(),
       {1, 0, 0},
       {0, 1, 0},
       "view along z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ViewAxes axes = AxonometricAxes(c.view.ViewFrom());
    EXPECT_EQ(axes.right, c.right);
    EXPECT_EQ(axes.up, c.up);
    EXPECT_EQ(c.view.Name(), c.name);
    EXPECT_EQ(c.view.Zoom(), 1.0) << "neither magnified";
    EXPECT_EQ(c.view.Pan().x, 0.0) << "nor moved";
    EXPECT_EQ(c.view.Pan().y, 0.0);
  }

  ViewState view;
  view.Show(Shown::New);
  view.LookAlong(2);
  view.ZoomAbout(5, {100, 100}, kFrame);
  view.PanBy({3, 4}, kFrame);
  view.Home();
  EXPECT_EQ(view.Name(), "isometric view");
  EXPECT_EQ(view.Zoom(), 1.0);
  EXPECT_EQ(view.Pan().x, 0.0);
  EXPECT_EQ(view.Showing(), Shown::New) << "Home changes the view, not which sectors show";
  const ViewAxes home = AxonometricAxes(view.ViewFrom()), isometric = AxonometricAxes(kIsometric);
  // Here rounding is allowed, unlike for the views along the axes: the home view has to match the
  // isometric axes only to 1e-15.
  for (const auto& [a, b] : {std::pair{home.right, isometric.right}, std::pair{home.up, isometric.up}}) {
    EXPECT_NEAR(a.x, b.x, 1e-15);
    EXPECT_NEAR(a.y, b.y, 1e-15);
    EXPECT_NEAR(a.z, b.z, 1e-15);
  }
  // The smallest turn ends the isometric name, even where the rounded azimuth does not show it:
  // 0.04 degrees more is still written as -135.
  view.Turn(0.04, -0.05);
  EXPECT_EQ(view.Name(), "view from azimuth -135°, elevation 35.2°") << "to a tenth, and no longer isometric";
}

TEST(ViewState, TheStatusNamesTheViewHowFarItIsMagnifiedAndWhatItShows) {
  const Document room = Room();
  const struct {
    const char* label;
    ViewState view;
    const char* line;
  } cases[] = {
      {"at the start", ViewState(), "isometric view; every sector shown"},
      {"turned and magnified",
       [] {
         ViewState view = ViewState::FromAngles(30, 20);
         // The point zoomed about does not matter here, as the status tells the zoom and not the
         // pan.
         view.ZoomAbout(2.5, {0, 0}, kFrame);
         return view;
       }(),
       "view from azimuth 30°, elevation 20°, zoomed 2.5×; every sector shown"},
      {"as loaded",
       [] {
         ViewState view;
         view.Show(Shown::Loaded);
         return view;
       }(),
       "isometric view; the level as loaded (the new sectors hidden)"},
      {"the new ones",
       [] {
         ViewState view;
         view.LookAlong(1);
         view.Show(Shown::New);
         return view;
       }(),
       "view along y; the new sectors alone (the selection outlined)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Scene scene = LayOutScene(room, c.view.Request(900, 600, 11));
    const std::string& status = scene.status.text;
    // The view's own line is the last of the three, so it is cut out after the last line break.
    EXPECT_EQ(status.substr(status.rfind('\n') + 1), c.line);
    EXPECT_EQ(scene.axonometric.title.text, c.view.Name());
    EXPECT_EQ(std::count(status.begin(), status.end(), '\n'), 2) << "three lines";
    EXPECT_LE(scene.axonometric.frame.top + scene.axonometric.frame.height, scene.statusBand.top);
    EXPECT_GT(scene.statusBand.height, 4.9 * scene.fontSize) << "room for the third line";
  }
}

TEST(ViewState, ItsNumbersAreInTheDecimalStyleItIsGiven) {
  ViewState view = ViewState::FromAngles(110.5, 20);
  // Two steps of 1.25 make 1.5625, which is written with two decimals as 1.56; a zoom of 2.5 is
  // written without a trailing zero.
  view.ZoomAbout(1.25, {0, 0}, kFrame);
  view.ZoomAbout(1.25, {0, 0}, kFrame);
  for (const auto& [decimal, line] :
       {std::pair{",", "view from azimuth 110,5°, elevation 20°, zoomed 1,56×; every sector shown"},
        std::pair{".", "view from azimuth 110.5°, elevation 20°, zoomed 1.56×; every sector shown"}}) {
    SCOPED_TRACE(decimal);
    const Scene scene = LayOutScene(Room(), view.Request(900, 600, 11, decimal));
    EXPECT_EQ(scene.status.text.substr(scene.status.text.rfind('\n') + 1), line);
    EXPECT_EQ(scene.axonometric.title.text, view.Name(decimal));
  }
  // With no style given, the request falls back to the full stop, whatever the window used before.
  EXPECT_EQ(view.Request(900, 600, 11).decimal, ".") << "a picture file keeps the full stop";
}

}  // namespace
}  // namespace simulator
