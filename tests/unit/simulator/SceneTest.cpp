// The scene of a level that both painters draw: layout, fit, painting order, shades, colours, the placing
// of the sector numbers, and levels that are hard to draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/ViewState.h"

namespace simulator {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Extent {
  double left = kInf, top = kInf, right = -kInf, bottom = -kInf;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

// Where a view's polygons reach; only those of one sector when `sector` is given.
Extent ExtentOf(const View& view, int32_t sector = -1) {
  Extent e;
  for (const Polygon& polygon : view.polygons)
    if (sector < 0 || polygon.sector == sector)
      for (const Point2& p : polygon.points)
        e = {std::min(e.left, p.x), std::min(e.top, p.y), std::max(e.right, p.x), std::max(e.bottom, p.y)};
  return e;
}

bool Inside(const Point2& p, const Rect2& r) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= r.left - 1e-9 && p.x <= r.left + r.width + 1e-9 &&
         p.y >= r.top - 1e-9 && p.y <= r.top + r.height + 1e-9;
}

std::vector<const View*> AllViews(const Scene& scene) {
  return {&scene.axonometric, &scene.orthographic[0], &scene.orthographic[1], &scene.orthographic[2]};
}

// Every point and label of every view is finite and inside the view's frame.
void ExpectContained(const Scene& scene) {
  for (const View* view : AllViews(scene)) {
    SCOPED_TRACE(view->title.text);
    for (const Polygon& polygon : view->polygons)
      for (const Point2& p : polygon.points) ASSERT_TRUE(Inside(p, view->frame)) << p.x << ", " << p.y;
    for (const Label& label : view->labels) ASSERT_TRUE(Inside(label.at, view->frame)) << label.text;
  }
  EXPECT_TRUE(std::isfinite(scene.scale) && scene.scale >= 0) << scene.scale;
}

Document Room() { return LoadLevelFile(EDSIM_SAMPLE_LEVEL); }

Document Box(Vec3 lo, Vec3 hi) {
  Document d;
  AddBox(d.level, lo, hi);
  return d;
}

SceneRequest Sized(double width, double height, Vec3 from = kIsometric) {
  SceneRequest request;
  request.width = width;
  request.height = height;
  request.viewFrom = from;
  return request;
}

TEST(Scene, TheOrthographicViewsShareOneScaleKeepTheAspectAndTheLimitingViewFillsItsFrame) {
  // The room reaches 11 along x, 9 along y and 5 along z.
  for (const auto& [width, height] : {std::pair{1260.0, 460.0}, std::pair{300.0, 1000.0}, std::pair{700.0, 700.0}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const Scene scene = LayOutScene(Room(), Sized(width, height));
    ExpectContained(scene);
    const std::vector<const View*> views = AllViews(scene);
    for (size_t i = 0; i < views.size(); ++i) {
      const Rect2& frame = views[i]->frame;
      const Rect2 all{0, 0, scene.width, scene.height};
      EXPECT_TRUE(Inside({frame.left, frame.top}, all) &&
                  Inside({frame.left + frame.width, frame.top + frame.height}, all));
      EXPECT_LE(frame.top + frame.height, scene.statusBand.top) << "the status line below the views";
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(frame, views[j]->frame)) << i << " and " << j;
    }
    EXPECT_GT(scene.axonometric.frame.width * scene.axonometric.frame.height,
              2 * scene.orthographic[0].frame.width * scene.orthographic[0].frame.height)
        << "the 3D view is the large one";
    EXPECT_NEAR(scene.statusBand.top + scene.statusBand.height, height, 1e-9);
    EXPECT_GT(scene.status.at.y, scene.statusBand.top);
    const Extent t = ExtentOf(scene.orthographic[0]), f = ExtentOf(scene.orthographic[1]),
                 s = ExtentOf(scene.orthographic[2]);
    EXPECT_NEAR(t.Width(), 11 * scene.scale, 1e-9);
    EXPECT_NEAR(t.Height(), 9 * scene.scale, 1e-9);
    EXPECT_NEAR(f.Width(), 11 * scene.scale, 1e-9);
    EXPECT_NEAR(f.Height(), 5 * scene.scale, 1e-9);
    EXPECT_NEAR(s.Width(), 9 * scene.scale, 1e-9);
    EXPECT_NEAR(s.Height(), 5 * scene.scale, 1e-9);
    // Fitted: some view fills its frame in one direction; every view is centred in its frame.
    double fill = 0;
    for (const View* view : views) {
      const Extent e = ExtentOf(*view);
      const Rect2& frame = view->frame;
      if (view != &scene.axonometric) fill = std::max({fill, e.Width() / frame.width, e.Height() / frame.height});
      EXPECT_NEAR(e.left - frame.left, frame.left + frame.width - e.right, 1e-9)
          << "centred across, " << view->title.text;
      EXPECT_NEAR(e.top - frame.top, frame.top + frame.height - e.bottom, 1e-9) << "centred down, " << view->title.text;
    }
    EXPECT_NEAR(fill, 1.0, 1e-12);
    const Extent a = ExtentOf(scene.axonometric);
    EXPECT_NEAR(std::max(a.Width() / scene.axonometric.frame.width, a.Height() / scene.axonometric.frame.height), 1.0,
                1e-12)
        << "the 3D view is fitted to its frame";
  }
}

TEST(Scene, ViewsLookAlongTheirAxesWithUpwardsUp) {
  Document d;
  AddBox(d.level, {0, 0, 0}, {1, 1, 1});
  AddBox(d.level, {3, 5, 7}, {4, 6, 8});  // further along every axis
  const Scene scene = LayOutScene(d, Sized(900, 300));
  for (const View& view : scene.orthographic) {
    SCOPED_TRACE(view.title.text);
    EXPECT_GT(ExtentOf(view, 1).left, ExtentOf(view, 0).right) << "to the right";
    EXPECT_LT(ExtentOf(view, 1).bottom, ExtentOf(view, 0).top) << "higher up";
  }
  EXPECT_EQ(scene.orthographic[0].title.text, "top (x, y)");
  EXPECT_EQ(scene.orthographic[1].title.text, "front (x, z)");
  EXPECT_EQ(scene.orthographic[2].title.text, "side (y, z)");
  EXPECT_EQ(scene.axonometric.title.text, "isometric view");

  // Seen from (-1, -1, 1): x runs to the right and a little up, y to the left and up, z straight up.
  const struct {
    Vec3 lo, hi;
    bool right, up;
  } moves[] = {
      {{5, 0, 0}, {6, 1, 1}, true, true}, {{0, 5, 0}, {1, 6, 1}, false, true}, {{0, 0, 5}, {1, 1, 6}, false, true}};
  for (const auto& move : moves) {
    Document two = Box({0, 0, 0}, {1, 1, 1});
    AddBox(two.level, move.lo, move.hi);
    const Scene moved = LayOutScene(two, Sized(900, 600));
    const Extent first = ExtentOf(moved.axonometric, 0), second = ExtentOf(moved.axonometric, 1);
    EXPECT_EQ(second.left + second.right > first.left + first.right, move.right) << move.lo.x << move.lo.y << move.lo.z;
    EXPECT_EQ(second.top + second.bottom < first.top + first.bottom, move.up) << move.lo.x << move.lo.y << move.lo.z;
  }
  EXPECT_EQ(LayOutScene(d, Sized(900, 300, {2, -1, 0.5})).axonometric.title.text, "view from (2, -1, 0.5)");
}

TEST(Scene, TheViewAxesAreAnUprightRightHandedFrame) {
  for (const Vec3 from : {kIsometric, Vec3{2, -1, 0.5}, Vec3{0, 0, 3}, Vec3{0, 0, -1}, Vec3{1, 1, -1}, Vec3{},
                          Vec3{kNaN, 1, 1}, Vec3{kInf, 0, 0}, Vec3{1e300, 1e300, 1e300}}) {
    SCOPED_TRACE(std::to_string(from.x) + ", " + std::to_string(from.y) + ", " + std::to_string(from.z));
    const ViewAxes axes = AxonometricAxes(from);
    const auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (const Vec3& axis : {axes.right, axes.up, axes.towards}) EXPECT_NEAR(dot(axis, axis), 1.0, 1e-12);
    EXPECT_NEAR(dot(axes.right, axes.up), 0.0, 1e-12);
    EXPECT_NEAR(dot(axes.right, axes.towards), 0.0, 1e-12);
    EXPECT_NEAR(dot(axes.up, axes.towards), 0.0, 1e-12);
    // right x up = towards
    EXPECT_NEAR(axes.right.y * axes.up.z - axes.right.z * axes.up.y, axes.towards.x, 1e-12);
    EXPECT_NEAR(axes.right.z * axes.up.x - axes.right.x * axes.up.z, axes.towards.y, 1e-12);
    EXPECT_NEAR(axes.right.x * axes.up.y - axes.right.y * axes.up.x, axes.towards.z, 1e-12);
    EXPECT_GE(axes.up.z, 0.0) << "z never points down the picture";
    EXPECT_NEAR(axes.right.z, 0.0, 1e-12) << "level stays level";
  }
  const ViewAxes fallback = AxonometricAxes({});
  const ViewAxes isometric = AxonometricAxes(kIsometric);
  EXPECT_NEAR(fallback.towards.x, isometric.towards.x, 1e-15);
  EXPECT_NEAR(fallback.towards.y, isometric.towards.y, 1e-15);
  EXPECT_NEAR(fallback.towards.z, isometric.towards.z, 1e-15);
}

// How near the viewer the face is at a point of the picture: the plane through its corners' picture
// positions and depths, solved at the point.
double DepthAt(const Polygon& face, const std::vector<double>& depths, Point2 p) {
  // Newell's normal of the polygon (x, y, depth).
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < face.points.size(); ++i) {
    const size_t j = (i + 1) % face.points.size();
    const Point2 &a = face.points[i], &b = face.points[j];
    nx += (a.y - b.y) * (depths[i] + depths[j]);
    ny += (depths[i] - depths[j]) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
  }
  return depths[0] - (nx * (p.x - face.points[0].x) + ny * (p.y - face.points[0].y)) / nz;
}

// The painter's rule holds when, wherever opaque faces overlap in the picture, the one painted last is
// the nearest there. Every sector here is new, so every face is opaque; the scenes avoid what the rule
// cannot do (faces that pierce each other, a small box near the far end of a wide slab).
TEST(Scene, WhereOpaqueFacesOverlapTheNearestIsPaintedLast) {
  const auto grid = [] {
    Document d;
    for (int i = 0; i < 9; ++i) {
      const int column = i % 3, row = i / 3;
      const double x = 2.0 * column, y = 2.0 * row;
      AddBox(d.level, {x, y, 0}, {x + 2, y + 2, 1.0 + 0.5 * ((i * 5) % 4)});  // touching, of unequal heights
    }
    return d;
  };
  const struct {
    const char* label;
    Document document;
    Vec3 from;
  } cases[] = {
      {"one box behind another",
       [] {
         Document d = Box({0, 0, 0}, {1, 1, 1});
         AddBox(d.level, {1.5, 1.5, 0}, {2.5, 2.5, 1});
         return d;
       }(),
       kIsometric},
      {"a box on another",
       [] {
         Document d = Box({0, 0, 0}, {2, 2, 1});
         AddBox(d.level, {0.5, 0.5, 1}, {1.5, 1.5, 3});
         return d;
       }(),
       kIsometric},
      {"a row with gaps",
       [] {
         Document d;
         for (int i = 0; i < 5; ++i) AddBox(d.level, {1.5 * i, 0, 0}, {1.5 * i + 1, 1, 2});
         return d;
       }(),
       {1, -3, 1}},
      {"a grid of touching boxes", grid(), kIsometric},
      {"the grid from the other side", grid(), {1, 1, 1}},
      {"the grid from below", grid(), {-1, -2, -1}},
      {"the grid from low down", grid(), {2, -1, 0.3}},
      {"the room's sectors", Room(), kIsometric},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Document d;  // nothing loaded: every sector is new
    for (int32_t s = 0; s < c.document.level.SectorCount(); ++s) {
      const Sector& sector = c.document.level.GetSector(s);
      std::vector<std::vector<int32_t>> surfaces;
      for (const Surface& surface : sector.surfaces) surfaces.push_back(surface.vertices);
      AddSector(d.level, sector.vertices, surfaces);
    }
    const Scene scene = LayOutScene(d, Sized(800, 600, c.from));
    const ViewAxes axes = AxonometricAxes(c.from);
    // The painted polygons (a face, or a part of one where the depth order cut it), each with its whole
    // face as the level has it, carried onto the picture, and the corners' depths.
    std::vector<const Polygon*> faces;
    std::vector<Polygon> wholes;
    std::vector<std::vector<double>> depths;
    for (const Polygon& polygon : scene.axonometric.polygons) {
      if (!polygon.fill || polygon.hatched || Area(polygon.points) < 1) continue;  // seen edge on: covers nothing
      ASSERT_EQ(polygon.fillOpacity, 1.0);
      faces.push_back(&polygon);
      wholes.emplace_back();
      depths.emplace_back();
      for (const Vec3& p : d.level.Corners({polygon.sector, polygon.surface})) {
        wholes.back().points.push_back(scene.projection.OnPicture(scene.projection.Scaled(p)));
        depths.back().push_back(p.x * axes.towards.x + p.y * axes.towards.y + p.z * axes.towards.z);
      }
    }
    ASSERT_FALSE(faces.empty());
    int checked = 0;
    const Rect2& frame = scene.axonometric.frame;
    for (double y = frame.top + 1; y < frame.top + frame.height; y += 7)
      for (double x = frame.left + 1; x < frame.left + frame.width; x += 7) {
        const Point2 p{x, y};
        int last = -1, nearest = -1;
        double best = -kInf;
        bool clear = true;  // of every edge, where a point could belong to either side
        for (size_t i = 0; i < faces.size(); ++i) {
          if (!Covers(faces[i]->points, p)) continue;
          clear = clear && DistanceToEdges(faces[i]->points, p) > 1.5;
          last = static_cast<int>(i);
          const double depth = DepthAt(wholes[i], depths[i], p);
          if (depth > best + 1e-9) {
            best = depth;
            nearest = static_cast<int>(i);
          }
        }
        if (last < 0 || !clear) continue;
        ++checked;
        ASSERT_NEAR(DepthAt(wholes[static_cast<size_t>(last)], depths[static_cast<size_t>(last)], p), best, 1e-9)
            << "at " << x << ", " << y << " sector " << faces[static_cast<size_t>(last)]->sector << " surface "
            << faces[static_cast<size_t>(last)]->surface << " is painted over sector "
            << faces[static_cast<size_t>(nearest)]->sector << " surface "
            << faces[static_cast<size_t>(nearest)]->surface << ", which is nearer";
      }
    EXPECT_GT(checked, 500);
  }
}

TEST(Scene, FacesOfEachOrientationDifferInShadeAndKeepTheirSectorsHue) {
  for (const Vec3 from : {kIsometric, Vec3{1, 1, 1}, Vec3{2, -1, 0.5}, Vec3{-1, 1, -1}}) {
    SCOPED_TRACE(std::to_string(from.x) + ", " + std::to_string(from.y) + ", " + std::to_string(from.z));
    const Scene scene = LayOutScene(Box({0, 0, 0}, {1, 2, 3}), Sized(800, 600, from));  // new: opaque
    std::vector<Rgb> seen;  // the fills of the faces turned towards the viewer: painted last
    for (auto polygon = scene.axonometric.polygons.rbegin();
         polygon != scene.axonometric.polygons.rend() && seen.size() < 3; ++polygon)
      if (polygon->fill && !polygon->hatched) seen.push_back(*polygon->fill);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0], seen[2]);
    // Shading scales the channels alike: the proportions of red, green and blue stay.
    const auto share = [](Rgb c, int shift) {
      return ((c >> shift) & 0xff) / double((c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff));
    };
    for (Rgb c : seen)
      for (int shift : {16, 8, 0}) EXPECT_NEAR(share(c, shift), share(look::kNewSectors[0], shift), 0.01);
  }
}

TEST(Scene, TheLevelsOwnSectorsAreSeeThroughNewOnesOpaqueAndEveryMarkIsDrawn) {
  Document d = ParseLevel(FormatLevel(testing::TwoBoxes()), "two.json");         // loaded: sectors 0 and 1
  const int32_t made = AddBox(d.level, {0.25, 0.25, 0.25}, {0.75, 0.75, 0.75});  // inside sector 0
  d.level.Adjoin({0, testing::kRightFace});
  d.selection = {made, 0};
  d.currentSector = 1;
  const Scene scene = LayOutScene(d, {1200, 600, 11, 1});
  const std::vector<Polygon>& polygons = scene.axonometric.polygons;
  // The outline colour of a sector that is not current: a darker shade of a new one's fill.
  const auto marks = [&](int32_t s) {
    if (s < made) return look::kLoadedLine;
    const auto face = std::find_if(polygons.begin(), polygons.end(),
                                   [&](const Polygon& polygon) { return polygon.sector == s && polygon.line; });
    return *face->line;
  };
  // The see-through fills of the loaded boxes' three faces towards the viewer come first, under everything
  // else; the faces turned away lie under those.
  for (size_t i = 0; i < polygons.size(); ++i) {
    SCOPED_TRACE(i);
    const Polygon& polygon = polygons[i];
    ASSERT_GE(polygon.sector, 0);
    if (i < 6) {
      EXPECT_TRUE(polygon.sector < made && polygon.fill && !polygon.line &&
                  polygon.fillOpacity == look::kLoadedOpacity);
      continue;
    }
    ASSERT_FALSE(polygon.fill && polygon.fillOpacity < 1) << "only the loaded sectors' fills are see-through";
    if (polygon.hatched) {
      EXPECT_EQ(polygon.fill, look::kAdjoin);
      EXPECT_TRUE(polygon.sector == 1 && polygon.surface == testing::kLeftFace)
          << "one mark for the two surfaces of an adjoin";
      EXPECT_EQ(polygons[i - 1].sector, polygon.sector) << "the hatching follows its face";
      EXPECT_EQ(polygons[i - 1].surface, polygon.surface);
    } else if (polygon.dashed) {
      EXPECT_TRUE(polygon.sector == 0) << "only the selection's edges are drawn over the new sector";
      EXPECT_EQ(polygon.line, look::kText);
    } else if (polygon.sector == made) {
      EXPECT_TRUE(polygon.fill.has_value()) << "new sectors are opaque";
      EXPECT_EQ(polygon.lineWidth, look::kSelectedLineWidth);
    } else {
      EXPECT_FALSE(polygon.fill.has_value());
      EXPECT_EQ(polygon.line, polygon.sector == 1 ? look::kCurrent : look::kLoadedLine);
      EXPECT_EQ(polygon.lineWidth, look::kSelectedLineWidth) << "sector 0 is selected, sector 1 current";
    }
  }
  EXPECT_EQ(std::count_if(polygons.begin(), polygons.end(), [](const Polygon& s) { return s.hatched; }), 1);
  EXPECT_EQ(
      std::count_if(polygons.begin(), polygons.end(), [&](const Polygon& s) { return s.sector == made && s.fill; }), 3)
      << "of the opaque new box, only the faces towards the viewer";
  EXPECT_EQ(std::count_if(polygons.begin(), polygons.end(),
                          [&](const Polygon& s) { return s.sector < made && s.line && !s.dashed; }),
            12)
      << "every edge of the see-through boxes";
  EXPECT_EQ(std::count_if(polygons.begin(), polygons.end(), [](const Polygon& s) { return s.dashed; }), 6);
  ASSERT_EQ(scene.axonometric.labels.size(), 3u);
  EXPECT_EQ(scene.axonometric.labels[0].text, "1") << "the current sector's number first";
  EXPECT_EQ(scene.axonometric.labels[0].colour, look::kCurrent);
  EXPECT_TRUE(scene.axonometric.labels[0].bold);
  EXPECT_EQ(scene.axonometric.labels[1].text, "2") << "then the new ones'";

  for (const View& view : scene.orthographic) {
    SCOPED_TRACE(view.title.text);
    EXPECT_TRUE(view.labels.empty());
    // Painting order: the new sector's tint, the loaded outlines, the new ones, the adjoins. Each box
    // shows two surfaces face on; the other four, edge on, lie along their outlines and are left out.
    ASSERT_EQ(view.polygons.size(), 1u + 4 + 2 + 1);
    EXPECT_TRUE(view.polygons[0].sector == made && view.polygons[0].fill && !view.polygons[0].line);
    EXPECT_EQ(view.polygons[0].points.size(), 4u) << "the box's outline";
    for (size_t i = 1; i < view.polygons.size(); ++i) {
      const Polygon& polygon = view.polygons[i];
      EXPECT_FALSE(polygon.fill.has_value());
      EXPECT_EQ(polygon.sector < made, i < 5 || i == 7) << i;  // the adjoin is between the loaded boxes
      EXPECT_EQ(polygon.dashed, i == 7) << i;
      EXPECT_EQ(polygon.line, i == 7                ? look::kAdjoin
                              : polygon.sector == 1 ? look::kCurrent
                                                    : marks(polygon.sector))
          << i;
    }
  }
  EXPECT_EQ(scene.status.text,
            "3 sectors: 1 new (in colour), 2 as loaded (pale); 2 selected (heavy outline); current 1 (red)\n"
            "2 adjoined surfaces (blue hatching); hidden edges dashed; all numbers shown; adjoin mode");
  Document none;
  none.currentSector = -1;
  EXPECT_EQ(LayOutScene(none, Sized(900, 300)).status.text,
            "0 sectors: 0 new (in colour), 0 as loaded (pale); 0 selected (heavy outline); no current sector\n"
            "0 adjoined surfaces (blue hatching); hidden edges dashed; all numbers shown");
}

TEST(Scene, TheStatusLineTellsTheEditorsModeInWords) {
  const struct {
    std::optional<int32_t> mapMode;
    std::string ending;
  } cases[] = {{std::nullopt, "all numbers shown"},
               {0, "all numbers shown"},
               {1, "all numbers shown; adjoin mode"},
               {3, "all numbers shown; map mode 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapMode ? std::to_string(*c.mapMode) : "none");
    SceneRequest request = Sized(900, 300);
    request.mapMode = c.mapMode;
    const std::string status = LayOutScene(Document{}, request).status.text;
    EXPECT_TRUE(status.ends_with(c.ending)) << status;
  }
}

// Whether the hues of two colours differ: shading keeps a colour's proportions of red, green and blue.
bool SameHue(Rgb a, Rgb b) {
  const auto share = [](Rgb c, int shift) {
    return ((c >> shift) & 0xff) / std::max(1.0, double((c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff)));
  };
  return std::abs(share(a, 16) - share(b, 16)) < 0.02 && std::abs(share(a, 8) - share(b, 8)) < 0.02;
}

TEST(Scene, NewSectorsNextToEachOtherInThePictureHaveDifferentColoursThatStayPut) {
  Document d;
  // Fourteen slabs crossing one another in a star: every one overlaps every other in the picture, more
  // than the palette has colours.
  for (int i = 0; i < 14; ++i) {
    const double a = i * 3.14159 / 14;
    const double c = std::cos(a), s = std::sin(a);
    AddSector(d.level,
              {{-5 * c - 0.2 * s, -5 * s + 0.2 * c, 0},
               {5 * c - 0.2 * s, 5 * s + 0.2 * c, 0},
               {5 * c + 0.2 * s, 5 * s - 0.2 * c, 0},
               {-5 * c + 0.2 * s, -5 * s - 0.2 * c, 0},
               {-5 * c - 0.2 * s, -5 * s + 0.2 * c, 1},
               {5 * c - 0.2 * s, 5 * s + 0.2 * c, 1},
               {5 * c + 0.2 * s, 5 * s - 0.2 * c, 1},
               {-5 * c + 0.2 * s, -5 * s - 0.2 * c, 1}},
              {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
  }
  const auto colours = [](const Document& document) {
    std::vector<Rgb> fills(static_cast<size_t>(document.level.SectorCount()), 0);
    const Scene scene = LayOutScene(document, Sized(800, 600));
    for (const Polygon& polygon : scene.axonometric.polygons)
      if (polygon.fill && !polygon.hatched) fills[static_cast<size_t>(polygon.sector)] = *polygon.fill;
    return fills;
  };
  const std::vector<Rgb> star = colours(d);
  for (size_t i = 0; i < star.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(SameHue(star[i], star[j])) << i << " and " << j;

  // A sector added later, touching the first, takes a colour of its own and changes no other's.
  AddBox(d.level, {5, -0.5, 0}, {6, 0.5, 1});
  const std::vector<Rgb> more = colours(d);
  for (size_t i = 0; i < star.size(); ++i) EXPECT_TRUE(SameHue(star[i], more[i])) << i;
  EXPECT_FALSE(SameHue(more.back(), more[0]));

  // Boxes apart from each other may share a colour: the palette is not used up for nothing.
  Document apart;
  for (int i = 0; i < 3; ++i) AddBox(apart.level, {10.0 * i, 0, 0}, {10.0 * i + 1, 1, 1});
  const std::vector<Rgb> spaced = colours(apart);
  EXPECT_TRUE(SameHue(spaced[0], spaced[1]));
  EXPECT_TRUE(SameHue(spaced[1], spaced[2]));
}

// The room a number takes in the picture: its digits, at 0.64 font heights a digit (the widest in the
// painters' fonts are about 0.64), from the baseline to the digits' height, and the halo round them,
// which would paint over a neighbour's digits as much as the digits themselves.
Rect2 PaintedBy(const Label& label, double fontSize) {
  const double width = static_cast<double>(label.text.size()) * (label.bold ? 0.7 : 0.64) * fontSize;
  const double halo = label.halo ? look::kHaloReach : 0.0;
  return {label.at.x - width / 2 - halo, label.at.y - 0.73 * fontSize - halo, width + 2 * halo,
          0.73 * fontSize + 2 * halo};
}

// Between any two numbers' boxes (halo included) half a font height of clear space or more, every box in
// the view, every sector's number drawn or counted, the current sector's first and the count told.
void ExpectNumbersRead(const Scene& scene, int32_t sectors, int32_t current) {
  const std::vector<Label>& labels = scene.axonometric.labels;
  const double clear = scene.fontSize / 2;
  for (size_t i = 0; i < labels.size(); ++i) {
    ASSERT_TRUE(labels[i].halo) << labels[i].text;
    const Rect2 box = PaintedBy(labels[i], scene.fontSize);
    const Rect2& frame = scene.axonometric.frame;
    ASSERT_TRUE(Inside({box.left, box.top}, frame) && Inside({box.left + box.width, box.top + box.height}, frame))
        << labels[i].text;
    for (size_t j = 0; j < i; ++j) {
      const Rect2 other = PaintedBy(labels[j], scene.fontSize);
      const double apart = std::max({other.left - (box.left + box.width), box.left - (other.left + other.width),
                                     other.top - (box.top + box.height), box.top - (other.top + other.height)});
      ASSERT_GE(apart, clear - 1e-9) << labels[i].text << " beside " << labels[j].text;
    }
  }
  EXPECT_EQ(static_cast<int32_t>(labels.size()) + scene.labelsLeftOut, sectors);
  const auto first =
      std::find_if(labels.begin(), labels.end(), [&](const Label& t) { return t.text == std::to_string(current); });
  EXPECT_TRUE(first == labels.end() || first == labels.begin()) << "the current sector's number has the first place";
  EXPECT_NE(
      scene.status.text.find(scene.labelsLeftOut ? std::to_string(scene.labelsLeftOut) +
                                                       (scene.labelsLeftOut == 1 ? " number" : " numbers") + " left out"
                                                 : std::string("all numbers shown")),
      std::string::npos);
}

TEST(Scene, NumbersKeepClearOfEachOtherStayInTheirViewAndThoseLeftOutAreCounted) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const int sectors : {1, 2, 5, 20, 60, 150, 300, 700, 1500}) {
    Document d;
    // Boxes of random sizes over a square whose side grows with their number, some new, some selected.
    const double side = 4 * std::sqrt(static_cast<double>(sectors));
    for (int i = 0; i < sectors; ++i) {
      const Vec3 lo{side * unit(random), side * unit(random), 2 * unit(random)};
      AddBox(d.level, lo,
             {lo.x + 0.5 + 3 * unit(random), lo.y + 0.5 + 3 * unit(random), lo.z + 0.5 + 2 * unit(random)});
      if (i == sectors / 2) d.level.MarkUnedited();
      if (unit(random) < 0.2) d.selection.push_back(i);
    }
    d.currentSector = sectors - 1;
    for (const SceneRequest& request : {Sized(960, 600), Sized(400, 700, {1, -2, 1}), Sized(200, 150)}) {
      SCOPED_TRACE(std::to_string(sectors) + " sectors, " + std::to_string(request.width) + " x " +
                   std::to_string(request.height));
      ExpectNumbersRead(LayOutScene(d, request), sectors, sectors - 1);
    }
  }
  // The sample levels from sixteen directions, and the grid of 300 rooms isometric, where it keeps about
  // half of its numbers or more in a picture of the usual size.
  for (const char* name : {"box.json", "room.json", "sloped.json"}) {
    const Document sample = LoadLevelFile(std::string(EDSIM_EXAMPLES) + "/" + name);
    for (int k = 0; k < 16; ++k) {
      const ViewState view = ViewState::FromAngles(-180 + 22.5 * k, k % 2 ? 35 : -15);
      SCOPED_TRACE(std::string(name) + ", " + view.Name());
      ExpectNumbersRead(LayOutScene(sample, view.Request(960, 600, 11)), sample.level.SectorCount(),
                        sample.currentSector);
    }
  }
  Document large = LoadLevelFile(std::string(EDSIM_EXAMPLES) + "/large.json");
  const Scene isometric = LayOutScene(large, Sized(960, 600));
  ExpectNumbersRead(isometric, large.level.SectorCount(), large.currentSector);
  EXPECT_LT(isometric.labelsLeftOut, 150);
}

// Levels that are hard to draw: the scene is still finite, inside its frames, and fitted to what can be drawn.
TEST(Scene, HardLevelsNeitherCrashNorPoisonTheScale) {
  const Scene unitBox = LayOutScene(Box({0, 0, 0}, {1, 1, 1}), Sized(900, 300));
  const struct {
    const char* label;
    Document document;
    size_t surfaces;              // that can be drawn
    std::optional<double> scale;  // the scale the scene must have, when known
  } cases[] = {
      {"empty level", Document{}, 0, std::nullopt},
      {"one point",
       [] {
         Document d;
         testing::AddPolygon(d.level, {{2, 2, 2}});
         return d;
       }(),
       1, std::nullopt},
      {"flat sector",
       [] {
         Document d;
         testing::AddPolygon(d.level, {{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}});
         return d;
       }(),
       1, unitBox.scale},
      {"a vertex that is not a number",
       [] {
         Document d = Box({0, 0, 0}, {1, 1, 1});
         d.level.SetVertex(0, 7, {kNaN, 0.5, 0.5});
         return d;
       }(),
       3, unitBox.scale},
      {"infinite vertices",
       [] {
         Document d = Box({0, 0, 0}, {1, 1, 1});
         d.level.SetVertex(0, 6, {kInf, 1, 1});
         d.level.SetVertex(0, 7, {0, -kInf, 1});
         return d;
       }(),
       2, unitBox.scale},
      {"every vertex not finite",
       [] {
         Document d;
         testing::AddPolygon(d.level, {{kNaN, 0, 0}, {kInf, 1, 1}, {0, kNaN, 1}});
         return d;
       }(),
       0, std::nullopt},
      {"one vertex far away",
       [] {
         Document d = Box({0, 0, 0}, {1, 1, 1});
         testing::AddPolygon(d.level, {{1e300, 1e300, 1e300}});
         return d;
       }(),
       7, std::nullopt},
      {"across the whole range of doubles", Box({-1.7e308, -1.7e308, -1.7e308}, {1.7e308, 1.7e308, 1.7e308}), 6,
       std::nullopt},
      {"a span of a few denormals", Box({0, 0, 0}, {1e-320, 1e-320, 1e-320}), 6, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const bool loaded : {true, false}) {
      Document document = c.document;
      if (loaded) document.level.MarkUnedited();  // outlines only: one polygon a drawn surface
      for (const SceneRequest& request : {Sized(900, 300), Sized(0, 0), Sized(40, 20), Sized(300, 900, {0, 0, 1})}) {
        SCOPED_TRACE(std::to_string(request.width) + " x " + std::to_string(request.height) +
                     (loaded ? ", loaded" : ", new"));
        const Scene scene = LayOutScene(document, request);
        ExpectContained(scene);
        if (!loaded) continue;
        const auto& polygons = scene.axonometric.polygons;
        EXPECT_EQ(std::count_if(polygons.begin(), polygons.end(), [](const Polygon& s) { return s.line.has_value(); }),
                  c.surfaces)
            << "an outline a surface";
        const auto fills = static_cast<size_t>(
            std::count_if(polygons.begin(), polygons.end(), [](const Polygon& s) { return s.fill.has_value(); }));
        EXPECT_TRUE(fills <= c.surfaces && (fills > 0) == (c.surfaces > 0)) << fills << " see-through fills";
        for (const View& view : scene.orthographic) {
          EXPECT_LE(view.polygons.size(), c.surfaces) << "an outline a surface, edge on or not";
          EXPECT_EQ(view.polygons.empty(), c.surfaces == 0) << view.title.text;
        }
      }
    }
    Document loaded = c.document;
    loaded.level.MarkUnedited();
    const Scene scene = LayOutScene(loaded, Sized(900, 300));
    if (c.scale) {
      EXPECT_DOUBLE_EQ(scene.scale, *c.scale);
    }
    EXPECT_GT(scene.scale, 0.0);
  }
}

}  // namespace
}  // namespace simulator
