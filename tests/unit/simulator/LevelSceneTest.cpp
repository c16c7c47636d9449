// The scene of a level that both painters draw: layout, fit, styles, and levels that are hard to draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "simulator/LevelFile.h"
#include "simulator/LevelScene.h"

namespace simulator {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Starts inside out, so the first point sets all four sides. With no points at all the width and
// height are minus infinity, not zero.
struct Extent {
  double left = kInf, top = kInf, right = -kInf, bottom = -kInf;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

// Where a view's outlines reach.
Extent ExtentOf(const View& view) {
  // Only the points of shapes count here. Labels are left out, since the fit is measured on the
  // outlines.
  Extent e;
  for (const Shape& shape : view.shapes)
    for (const Point2& p : shape.points)
      e = {std::min(e.left, p.x), std::min(e.top, p.y), std::max(e.right, p.x), std::max(e.bottom, p.y)};
  return e;
}

// The edges belong to the rectangle, and 1e-9 allows for rounding when a point is scaled onto an
// edge.
bool Inside(const Point2& p, const Rect2& r) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= r.left - 1e-9 && p.x <= r.left + r.width + 1e-9 &&
         p.y >= r.top - 1e-9 && p.y <= r.top + r.height + 1e-9;
}

// Every point and label of every view is finite and inside the view's frame.
void ExpectContained(const Scene& scene) {
  // A failed ASSERT leaves only this helper. The first bad point therefore skips the remaining
  // views and the check of the scale, while the calling test goes on.
  for (const View& view : scene.views) {
    SCOPED_TRACE(view.title.text);
    for (const Shape& shape : view.shapes)
      for (const Point2& p : shape.points) ASSERT_TRUE(Inside(p, view.frame)) << p.x << ", " << p.y;
    for (const Text& label : view.labels) ASSERT_TRUE(Inside(label.at, view.frame)) << label.text;
  }
  // Zero is allowed, since the helper is also used for scenes of no size.
  EXPECT_TRUE(std::isfinite(scene.scale) && scene.scale >= 0) << scene.scale;
}

Document Room() { return LoadLevelFile(EDSIM_SAMPLE_LEVEL); }

Document Box(Vec3 lo, Vec3 hi) {
  Document d;
  AddBox(d.level, lo, hi);
  return d;
}

// Sets only the size; the other members of the request keep their defaults.
SceneRequest Sized(double width, double height) {
  SceneRequest request;
  request.width = width;
  request.height = height;
  return request;
}

TEST(LevelScene, TheViewsShareOneScaleKeepTheAspectAndTheLimitingViewFillsItsFrame) {
  // The room reaches 11 along x, 9 along y and 5 along z.
  const struct {
    const char* label;
    double width, height;
    bool row, column;  // how the frames must lie: side by side, one over another; neither: a grid
  } cases[] = {
      {"wide", 1260, 460, true, false},
      {"tall", 300, 1000, false, true},
      {"square", 700, 700, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Scene scene = LayOutScene(Room(), Sized(c.width, c.height));
    ExpectContained(scene);
    for (const View& view : scene.views) {
      const Rect2 all{0, 0, scene.width, scene.height};
      // Tests two opposite corners of the frame, which is enough for a rectangle.
      EXPECT_TRUE(Inside({view.frame.left, view.frame.top}, all) &&
                  Inside({view.frame.left + view.frame.width, view.frame.top + view.frame.height}, all));
      EXPECT_LE(view.frame.top + view.frame.height, scene.statusBand.top) << "the status line below the views";
    }
    EXPECT_NEAR(scene.statusBand.top + scene.statusBand.height, c.height, 1e-9);
    EXPECT_GT(scene.status.at.y, scene.statusBand.top);
    const View &top = scene.views[0], &front = scene.views[1], &side = scene.views[2];
    // Compares with the flag instead of expecting true, so a layout that should not be a row must
    // not look like one. The columns are checked in the same way.
    EXPECT_EQ(top.frame.top == front.frame.top && front.frame.top == side.frame.top, c.row);
    EXPECT_EQ(top.frame.left == front.frame.left && front.frame.left == side.frame.left, c.column);
    if (!c.row && !c.column) {
      EXPECT_EQ(top.frame.left, front.frame.left) << "the top view over the front view";
      EXPECT_EQ(front.frame.top, side.frame.top) << "the side view beside the front view";
    }
    // The top view shows x by y, the front view x by z and the side view y by z. The room's 11, 9
    // and 5 must therefore appear as 11 by 9, 11 by 5 and 9 by 5, all times the one scale.
    const Extent t = ExtentOf(top), f = ExtentOf(front), s = ExtentOf(side);
    EXPECT_NEAR(t.Width(), 11 * scene.scale, 1e-9);
    EXPECT_NEAR(t.Height(), 9 * scene.scale, 1e-9);
    EXPECT_NEAR(f.Width(), 11 * scene.scale, 1e-9);
    EXPECT_NEAR(f.Height(), 5 * scene.scale, 1e-9);
    EXPECT_NEAR(s.Width(), 9 * scene.scale, 1e-9);
    EXPECT_NEAR(s.Height(), 5 * scene.scale, 1e-9);
    // Fitted: some view fills its frame in one direction.
    double fill = 0;
    for (int v = 0; v < 3; ++v) {
      const Extent e = ExtentOf(scene.views[v]);
      // Keeps the largest of the six ratios of drawn size to frame size. Above 1 a view would
      // overflow its frame, and below 1 the shared scale could still grow, so it must be 1.
      fill = std::max({fill, e.Width() / scene.views[v].frame.width, e.Height() / scene.views[v].frame.height});
      // Equal margins on opposite sides mean that the drawing is centred, also in the views that
      // do not limit the scale.
      EXPECT_NEAR(e.left - scene.views[v].frame.left, scene.views[v].frame.left + scene.views[v].frame.width - e.right,
                  1e-9)
          << "centred across, view " << v;
      EXPECT_NEAR(e.top - scene.views[v].frame.top, scene.views[v].frame.top + scene.views[v].frame.height - e.bottom,
                  1e-9)
          << "centred down, view " << v;
    }
    EXPECT_NEAR(fill, 1.0, 1e-12);
  }
}

TEST(LevelScene, ViewsLookAlongTheirAxesWithUpwardsUp) {
  Document d;
  AddBox(d.level, {0, 0, 0}, {1, 1, 1});
  // The offsets 3, 5 and 7 are all positive, so in each view the second box lies further along
  // both of the axes shown.
  AddBox(d.level, {3, 5, 7}, {4, 6, 8});  // further along every axis
  const Scene scene = LayOutScene(d, Sized(900, 300));
  for (const View& view : scene.views) {
    SCOPED_TRACE(view.title.text);
    ASSERT_EQ(view.labels.size(), 2u);
    EXPECT_GT(view.labels[1].at.x, view.labels[0].at.x) << "to the right";
    // Scene y grows downwards, so the higher label has the smaller y.
    EXPECT_LT(view.labels[1].at.y, view.labels[0].at.y) << "higher up";
  }
  EXPECT_EQ(scene.views[0].title.text, "top (x, y)");
  EXPECT_EQ(scene.views[1].title.text, "front (x, z)");
  EXPECT_EQ(scene.views[2].title.text, "side (y, z)");
}

TEST(LevelScene, NewSectorsAreFilledSelectedOnesHeavierAdjoinsDashedTheCurrentLabelMarked) {
  // Sectors added in memory count as new. Going through the file format makes both boxes loaded
  // ones, so the box added next is the only new sector.
  Document d = ParseLevel(FormatLevel(testing::TwoBoxes()), "two.json");  // loaded: sectors 0 and 1
  const int32_t made = AddBox(d.level, {2, 0, 0}, {3, 1, 1});
  // The new box's left face lies at x = 2 against the right face of sector 1. The link marks both
  // surfaces, hence two adjoined surfaces from one call.
  d.level.Adjoin({made, testing::kLeftFace});
  d.selection = {made, 0};
  d.currentSector = 1;
  const Scene scene = LayOutScene(d, {1200, 400, 11, 1});
  for (const View& view : scene.views) {
    SCOPED_TRACE(view.title.text);
    // Six fills for the new sector, three sectors of six outlines, and two adjoined surfaces make
    // 26 shapes.
    ASSERT_EQ(view.shapes.size(), 6u + 18 + 2);
    // Painting order: the new sector's fills, the loaded outlines, the new outlines, the adjoins.
    for (size_t i = 0; i < view.shapes.size(); ++i) {
      SCOPED_TRACE(i);
      const Shape& shape = view.shapes[i];
      // Shapes 0 to 5 are fills, 6 to 17 the outlines of sectors 0 and 1, 18 to 23 those of the
      // new sector, and 24 and 25 the adjoins. Later shapes are painted over earlier ones, so the
      // adjoins must come last to stay visible.
      const bool fill = i < 6, loaded = i >= 6 && i < 18, adjoin = i >= 24;
      EXPECT_EQ(shape.fill, fill ? std::optional(look::kMadeFill) : std::nullopt);
      EXPECT_EQ(shape.line, fill      ? std::nullopt
                            : loaded  ? std::optional(look::kLoadedLine)
                            : adjoin  ? std::optional(look::kAdjoinLine)
                                      : std::optional(look::kMadeLine));
      EXPECT_EQ(shape.dashed, adjoin);
      const bool heavier = (i >= 6 && i < 12) || (i >= 18 && i < 24);  // sectors 0 and 2 are selected
      // A fill has no line, so its line width is left unchecked.
      if (!fill) {
        EXPECT_EQ(shape.lineWidth, heavier ? look::kSelectedLineWidth : look::kLineWidth);
      }
      EXPECT_EQ(shape.points.size(), 4u);
    }
    ASSERT_EQ(view.labels.size(), 3u);
    for (int32_t s = 0; s < 3; ++s) {
      EXPECT_EQ(view.labels[s].text, std::to_string(s));
      EXPECT_EQ(view.labels[s].colour, s == 1 ? look::kCurrentLabel : look::kText);
    }
  }
  EXPECT_EQ(scene.status.text, "3 sectors, 1 new (orange), 2 selected (heavier), 2 adjoined surfaces (dashed blue); "
                               "MapMode 1");
  // Without a map mode the line ends after the adjoins, and without sectors the counts are still
  // written out.
  EXPECT_EQ(StatusLine(Document{}, std::nullopt), "0 sectors, 0 new (orange), 0 selected (heavier), "
                                                  "0 adjoined surfaces (dashed blue)");
}

TEST(LevelScene, LabelsOfSectorsSeenEndOnAreStacked) {
  Document d;
  AddBox(d.level, {0, 0, 0}, {1, 1, 1});
  AddBox(d.level, {0, 0, 5}, {1, 1, 6});  // right above: the same centre seen from the top
  const Scene scene = LayOutScene(d, Sized(900, 300));
  const std::vector<Text>& labels = scene.views[0].labels;
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].at.x, labels[1].at.x);
  // The second label moves down by 1.1 times the font size, while its x stays the same.
  EXPECT_NEAR(labels[1].at.y - labels[0].at.y, 1.1 * scene.fontSize, 1e-9);

  // A stack too tall for the view ends at its frame.
  Document tower;
  // Box z reaches from 2z to 2z + 1. All hundred share one centre from the top, but each has its
  // own height from the front.
  for (int z = 0; z < 100; ++z) AddBox(tower.level, {0, 0, 2.0 * z}, {1, 1, 2.0 * z + 1});
  const Scene tall = LayOutScene(tower, Sized(900, 300));
  const std::vector<Text>& stacked = tall.views[0].labels;
  // Must stop the test when it fails, because back() below needs at least one label.
  ASSERT_FALSE(stacked.empty());
  EXPECT_LT(stacked.size(), 100u);
  EXPECT_LE(stacked.back().at.y, tall.views[0].frame.top + tall.views[0].frame.height);
  EXPECT_EQ(tall.views[1].labels.size(), 100u) << "seen from the front, each has a place of its own";
}

// Levels that are hard to draw: the scene is still finite, inside its frames, and fitted to what can be drawn.
TEST(LevelScene, HardLevelsNeitherCrashNorPoisonTheScale) {
  // Gives the expected scale for the rows whose drawable part still measures one unit, so that
  // nothing depends on the size of margins or frames.
  const Scene unitBox = LayOutScene(Box({0, 0, 0}, {1, 1, 1}), Sized(900, 300));
  const struct {
    const char* label;
    Document document;
    // Each corner of a box belongs to three faces, and a face with a corner that is not finite is
    // left out. One bad corner thus leaves 3 of 6 shapes. Two that share an edge have two faces in
    // common, so 3 + 3 - 2 = 4 are lost and 2 remain.
    size_t shapesPerView;
    // Rows without a value only need a positive scale. Among them is the box from -1.7e308 to
    // 1.7e308, whose span of 3.4e308 is beyond the largest double, so a plain subtraction would
    // give infinity.
    std::optional<double> scale;  // the scale the scene must have, when known
  } cases[] = {
      {"empty level", Document{}, 0, std::nullopt},
      {"one point", [] { Document d; testing::AddPolygon(d.level, {{2, 2, 2}}); return d; }(), 1, std::nullopt},
      {"flat sector", [] { Document d; testing::AddPolygon(d.level, {{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}}); return d; }(),
       1, unitBox.scale},
      {"a vertex that is not a number", [] {
         Document d = Box({0, 0, 0}, {1, 1, 1});
         d.level.SetVertex(0, 7, {kNaN, 0.5, 0.5});
         return d;
       }(), 3, unitBox.scale},
      {"infinite vertices", [] {
         Document d = Box({0, 0, 0}, {1, 1, 1});
         // Both infinities are used, so neither the upper nor the lower bound of the level may
         // take them in.
         d.level.SetVertex(0, 6, {kInf, 1, 1});
         d.level.SetVertex(0, 7, {0, -kInf, 1});
         return d;
       }(), 2, unitBox.scale},
      {"every vertex not finite", [] { Document d; testing::AddPolygon(d.level, {{kNaN, 0, 0}, {kInf, 1, 1}, {0, kNaN, 1}}); return d; }(),
       0, std::nullopt},
      {"one vertex far away", [] {
         Document d = Box({0, 0, 0}, {1, 1, 1});
         // This point is finite, so unlike the infinite ones it is drawn: six faces and one
         // polygon of a single corner make 7 shapes.
         testing::AddPolygon(d.level, {{1e300, 1e300, 1e300}});
         return d;
       }(), 7, std::nullopt},
      {"across the whole range of doubles", Box({-1.7e308, -1.7e308, -1.7e308}, {1.7e308, 1.7e308, 1.7e308}), 6, std::nullopt},
      {"a span of a few denormals", Box({0, 0, 0}, {1e-320, 1e-320, 1e-320}), 6, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The rows are const and MarkUnedited changes the level, so it works on a copy.
    Document loaded = c.document;
    loaded.level.MarkUnedited();  // outlines only: one shape a drawn surface
    // The number of shapes must not depend on the size, so a window of no size yields as many as a
    // large one.
    for (const SceneRequest& request : {Sized(900, 300), Sized(0, 0), Sized(40, 20)}) {
      SCOPED_TRACE(std::to_string(request.width) + " x " + std::to_string(request.height));
      const Scene scene = LayOutScene(loaded, request);
      ExpectContained(scene);
      for (const View& view : scene.views) EXPECT_EQ(view.shapes.size(), c.shapesPerView);
    }
    // Lays the scene out at the size used for the reference box, since scales can only be compared
    // at equal sizes.
    const Scene scene = LayOutScene(loaded, Sized(900, 300));
    if (c.scale) {
      EXPECT_DOUBLE_EQ(scene.scale, *c.scale);
    }
    // Holds even for the empty level and the single point, which have no extent to divide by.
    EXPECT_GT(scene.scale, 0.0);
  }
}

}  // namespace
}  // namespace simulator
