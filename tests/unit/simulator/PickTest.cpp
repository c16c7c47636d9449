// What lies under a point of the main view, against the level's geometry; the line of status that names
// it, and the marks drawn over the view for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "SeenFaces.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/Pick.h"
#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/ViewState.h"

namespace simulator {
namespace {

Document Sample(const std::string& name) { return LoadLevelFile(std::string(EDSIM_EXAMPLES) + "/" + name); }

// The room with three boxes built since it was loaded: one inside it, one through its floor and one
// standing outside against a wall.
Document RoomWithNewBoxes() {
  Document d = Sample("room.json");
  AddBox(d.level, {3, 3, 1}, {5, 5, 2.5});
  AddBox(d.level, {6, 2, -1}, {7, 3, 1});
  AddBox(d.level, {-3, 3, 0}, {-0.5, 6, 2});
  d.selection = {0, 2};
  return d;
}

// The box with a new box through its wall made twice, as two presses of the tool on the same surfaces
// make it: every face of the one lies on the other's, corner for corner.
Document BoxWithABoxMadeTwice() {
  Document d = Sample("box.json");
  AddBox(d.level, {3, 1, 0.5}, {5, 2, 1.5});
  AddBox(d.level, {3, 1, 0.5}, {5, 2, 1.5});
  return d;
}

// The room with a new slab through it at half its height, wider than the room: what lies under it hides
// from above and what lies over it from below.
Document RoomAndSlab() {
  Document d = Sample("room.json");
  Vec3 lo = d.level.GetVertex(0, 0), hi = lo;
  for (int32_t s = 0; s < d.level.SectorCount(); ++s)
    for (const Vec3& p : d.level.GetSector(s).vertices) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  const double middle = (lo.z + hi.z) / 2;
  AddBox(d.level, {lo.x - 1, lo.y - 1, middle - 0.1}, {hi.x + 1, hi.y + 1, middle + 0.1});
  return d;
}

// At every point of a grid over the main view that lies clear of every face's edges, the pick names the
// nearest opaque face over it, or failing one the nearest face over it, or nothing where no face is. Of
// two faces with the same corners, it names the one painted later, whose colour shows.
TEST(Pick, NamesTheNearestFaceOverThePointPreferringWhatHidesTheRest) {
  const struct {
    const char* level;
    Document document;
    int32_t newSectors;
  } levels[] = {
      {"box.json", Sample("box.json"), 0},
      {"room.json", Sample("room.json"), 0},
      {"sloped.json", Sample("sloped.json"), 0},
      {"large.json", Sample("large.json"), 0},
      {"the room and three new boxes", RoomWithNewBoxes(), 3},
      {"the box and a box made twice", BoxWithABoxMadeTwice(), 2},
  };
  const auto zoomed = [] {
    ViewState view = ViewState::FromAngles(-100, 30);
    view.ZoomAbout(2.5, {300, 200}, {10, 40, 560, 400});
    view.PanBy({40, -60}, {10, 40, 560, 400});
    return view;
  };
  const struct {
    const char* label;
    ViewState view;
  } views[] = {
      {"isometric", ViewState()},
      {"along x", ViewState::Along(0)},
      {"along z", ViewState::Along(2)},
      {"from 30, 20", ViewState::FromAngles(30, 20)},
      {"from below", ViewState::FromAngles(-60, -40)},
      {"magnified and moved", zoomed()},
  };
  for (const auto& level : levels) {
    for (const auto& view : views) {
      SCOPED_TRACE(std::string(level.level) + ", " + view.label);
      const Scene scene = LayOutScene(level.document, view.view.Request(800, 560, 11));
      const std::vector<testing::SeenFace> faces = testing::SeenFaces(level.document, scene);
      // When each face's outline is drawn last: the later, the more of what lies on it it covers.
      std::map<SurfaceRef, size_t> painted;
      for (size_t i = 0; i < scene.axonometric.polygons.size(); ++i) {
        const Polygon& polygon = scene.axonometric.polygons[i];
        if (polygon.line && !polygon.dashed) painted[{polygon.sector, polygon.surface}] = i;
      }
      const Rect2& frame = scene.axonometric.frame;
      int checked = 0, onNothing = 0, onNew = 0;
      for (double y = frame.top + 2; y < frame.top + frame.height; y += 9)
        for (double x = frame.left + 2; x < frame.left + frame.width; x += 9) {
          const Point2 p{x, y};
          std::vector<std::pair<const testing::SeenFace*, double>> over;  // the faces over the point, how near
          bool clear = true;                                              // of every edge
          for (const testing::SeenFace& face : faces) {
            const std::optional<double> depth = testing::DepthAt(face, p);
            if (!depth) continue;
            clear = clear && DistanceToEdges(face.points, p) > 1.5;
            over.emplace_back(&face, *depth);
          }
          const auto nearer = [](const auto& a, const auto& b) {
            return a.first->opaque != b.first->opaque ? b.first->opaque : a.second < b.second;
          };
          std::sort(over.begin(), over.end(), nearer);
          const testing::SeenFace* expect = over.empty() ? nullptr : over.back().first;
          if (over.size() > 1 && over[over.size() - 2].first->opaque == expect->opaque &&
              over.back().second - over[over.size() - 2].second < 1e-6) {
            // Faces that lie on each other with their corners in other orders (walls that rooms share) are
            // as near within rounding: either may be named.
            const testing::SeenFace* other = over[over.size() - 2].first;
            const auto same = [](Point2 p, Point2 q) { return p.x == q.x && p.y == q.y; };
            if (!std::equal(other->points.begin(), other->points.end(), expect->points.begin(), expect->points.end(),
                            same))
              continue;
            if (painted.at(other->ref) > painted.at(expect->ref)) expect = other;
          }
          if (!clear) continue;
          ++checked;
          const std::optional<SurfaceRef> picked = PickAt(scene, p);
          if (!expect) {
            ++onNothing;
            ASSERT_FALSE(picked) << "at " << x << ", " << y << " over nothing, sector " << picked->sector;
            continue;
          }
          onNew += expect->opaque;
          ASSERT_TRUE(picked) << "at " << x << ", " << y;
          ASSERT_EQ(*picked, expect->ref)
              << "at " << x << ", " << y << ": picked sector " << picked->sector << " surface " << picked->surface
              << ", not sector " << expect->ref.sector << " surface " << expect->ref.surface;
        }
      EXPECT_GT(checked - onNothing, 100) << "points over the level";
      if (level.newSectors > 0 && std::string(view.label) != "magnified and moved") {
        EXPECT_GT(onNew, 20) << "points over new sectors";
      }
    }
  }
}

// A sector's number stands where the sector shows: no new sector's face over the number lies nearer than
// the numbered sector's nearest face there. Numbers close to an edge are left alone (the layout looks at a
// raster of cells half a font height across).
TEST(Pick, ANumberStandsWhereItsSectorShows) {
  const struct {
    const char* level;
    Document document;
  } levels[] = {{"the room and three new boxes", RoomWithNewBoxes()}, {"the room cut by a new slab", RoomAndSlab()}};
  int checked = 0;
  for (const auto& level : levels)
    for (int k = 0; k < 16; ++k) {
      const ViewState view = ViewState::FromAngles(-180 + 22.5 * k, k % 2 ? 30 : -10);
      SCOPED_TRACE(std::string(level.level) + ", " + view.Name());
      const Scene scene = LayOutScene(level.document, view.Request(800, 560, 11));
      const std::vector<testing::SeenFace> faces = testing::SeenFaces(level.document, scene);
      for (const Label& label : scene.axonometric.labels) {
        const int32_t sector = std::stoi(label.text);
        const Point2 at{label.at.x, label.at.y - 0.36 * scene.fontSize};
        std::optional<double> own, opaque;
        bool clear = true;
        for (const testing::SeenFace& face : faces) {
          const std::optional<double> depth = testing::DepthAt(face, at);
          if (!depth) continue;
          clear = clear && DistanceToEdges(face.points, at) > scene.fontSize;
          if (face.ref.sector == sector) own = std::max(own.value_or(*depth), *depth);
          if (face.opaque && face.ref.sector != sector) opaque = std::max(opaque.value_or(*depth), *depth);
        }
        if (!clear || !opaque) continue;
        ++checked;
        EXPECT_TRUE(own && *own >= *opaque - 1e-9) << "sector " << sector << "'s number on a face in front of it";
      }
    }
  EXPECT_GT(checked, 20) << "numbers over new sectors' faces";
}

TEST(Pick, FindsNothingOutsideTheMainViewNorInADraft) {
  const Document room = Sample("room.json");
  ViewState view;
  const Scene scene = LayOutScene(room, view.Request(800, 560, 11));
  const Rect2& frame = scene.axonometric.frame;
  const Point2 middle{frame.left + frame.width / 2, frame.top + frame.height / 2};
  ASSERT_TRUE(PickAt(scene, middle)) << "the room fills the middle of the view";
  for (const Point2 outside : {Point2{frame.left - 1, middle.y}, Point2{middle.x, frame.top + frame.height + 1},
                               scene.orthographic[0].polygons.front().points.front()})
    EXPECT_FALSE(PickAt(scene, outside)) << outside.x << ", " << outside.y;

  // Magnified, the level reaches past the frame: what lies there is not shown, and not picked.
  view.ZoomAbout(8, middle, frame);
  const Scene magnified = LayOutScene(room, view.Request(800, 560, 11));
  EXPECT_FALSE(PickAt(magnified, {frame.left + frame.width + 5, middle.y}));
  EXPECT_TRUE(PickAt(magnified, middle));

  SceneRequest draft = view.Request(800, 560, 11);
  draft.draft = true;
  EXPECT_FALSE(PickAt(LayOutScene(room, draft), middle))
      << "a draft is drawn while dragging, when nothing is pointed at";
}

TEST(Pick, TheStatusLineNamesThePinnedSectorAndTheSurfacePointedAt) {
  Document d = ParseLevel(FormatLevel(testing::TwoBoxes()), "two.json");  // loaded: sectors 0 and 1
  const int32_t made = AddBox(d.level, {2, 0, 0}, {3, 1, 1});             // touches sector 1
  d.level.Adjoin({made, testing::kLeftFace});
  d.selection = {made, 0};
  d.currentSector = 1;
  const SurfaceRef floorOfNew{made, 0}, leftOfNew{made, testing::kLeftFace}, top{0, 1};
  const struct {
    const char* label;
    std::optional<SurfaceRef> pinned, pointed;
    const char* text;
  } cases[] = {
      {"nothing", std::nullopt, std::nullopt,
       "point at a sector to name it; click it to pin it, click nothing to let it go\n"
       "drag: turn; right drag or Shift: pan; wheel, + -: zoom; arrows: turn 15°; Home; 1 2 3: along x y z; B N A: "
       "as loaded, new, all"},
      {"pointed at", std::nullopt, top,
       "pointed at: sector 0, 6 surfaces, as loaded, selected, not current\n"
       "surface 1: normal (0, 0, -1), not adjoined"},
      {"pinned", leftOfNew, std::nullopt,
       "pinned: sector 2, 6 surfaces, made since loading, selected, not current\n"
       "surface 5: normal (1, 0, 0), adjoined to sector 1 surface 3"},
      {"pinned, and pointed at itself", leftOfNew, leftOfNew,
       "pinned: sector 2, 6 surfaces, made since loading, selected, not current\n"
       "surface 5: normal (1, 0, 0), adjoined to sector 1 surface 3"},
      {"pinned, and pointed at another surface of it", leftOfNew, floorOfNew,
       "pinned: sector 2, 6 surfaces, made since loading, selected, not current\n"
       "surface 5: normal (1, 0, 0), adjoined to sector 1 surface 3; pointed at: sector 2 surface 0: normal (0, 0, 1), "
       "not adjoined"},
      {"pinned, and pointed at the current sector", top, SurfaceRef{1, 3},
       "pinned: sector 0, 6 surfaces, as loaded, selected, not current\n"
       "surface 1: normal (0, 0, -1), not adjoined; pointed at: sector 1 surface 3: normal (-1, 0, 0), adjoined to "
       "sector 2 surface 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(PointerText(d, c.pinned, c.pointed), c.text) << c.label;
  // Where a comma is the decimal separator, a semicolon sets the normal's components apart.
  EXPECT_NE(PointerText(d, std::nullopt, top, ",").find("normal (0; 0; -1)"), std::string::npos);
  const SurfaceRef current{1, 0};
  EXPECT_NE(PointerText(d, std::nullopt, current).find("sector 1, 6 surfaces, as loaded, not selected, current\n"),
            std::string::npos);
}

size_t OutlinesOf(const std::vector<Polygon>& polygons, Rgb colour, double width) {
  return static_cast<size_t>(std::count_if(polygons.begin(), polygons.end(), [&](const Polygon& p) {
    return !p.fill && p.line == colour && p.lineWidth == width;
  }));
}

TEST(Pick, ThePinnedAndThePointedSectorAreOutlinedOverTheViewAndThePointedOnesNumberShows) {
  const Document room = RoomWithNewBoxes();
  const Scene scene = LayOutScene(room, ViewState().Request(800, 560, 11));
  // The new box inside the room shows its three faces towards the viewer (the others are never drawn);
  // the see-through wall, all six.
  const Overlay both = PointerOverlay(scene, 6, 2);
  EXPECT_EQ(OutlinesOf(both.polygons, look::kText, 4.0), 3u) << "the pinned box's faces, black and heavy";
  EXPECT_EQ(OutlinesOf(both.polygons, look::kBackground, 1.5), 3u) << "with a white core";
  EXPECT_EQ(OutlinesOf(both.polygons, look::kText, 2.0), 6u) << "the wall pointed at";
  EXPECT_EQ(both.polygons.size(), 12u);
  EXPECT_TRUE(both.labels.empty()) << "sector 2's number has its place in the view";
  for (const Polygon& polygon : both.polygons) EXPECT_TRUE(polygon.sector == 6 || polygon.sector == 2);

  const Overlay self = PointerOverlay(scene, 6, 6);
  EXPECT_EQ(self.polygons.size(), 6u) << "pointed at, the pinned sector is outlined as pinned alone";
  EXPECT_TRUE(PointerOverlay(scene, std::nullopt, std::nullopt).polygons.empty());

  // In a picture too small for every number, the one pointed at shows all the same.
  const Scene small = LayOutScene(room, ViewState().Request(160, 140, 11));
  ASSERT_GT(small.labelsLeftOut, 0);
  for (int32_t s = 0; s < room.level.SectorCount(); ++s) {
    const std::string number = std::to_string(s);
    const bool placed = std::any_of(small.axonometric.labels.begin(), small.axonometric.labels.end(),
                                    [&](const Label& label) { return label.text == number; });
    const Overlay pointed = PointerOverlay(small, std::nullopt, s);
    EXPECT_EQ(pointed.labels.size(), placed ? 0u : 1u) << number;
    if (!pointed.labels.empty()) {
      EXPECT_EQ(pointed.labels[0].text, number);
      EXPECT_TRUE(pointed.labels[0].halo);
    }
  }
}

}  // namespace
}  // namespace simulator
