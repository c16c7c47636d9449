// The main view's painting order against a z-buffer: at every pixel, the face that the painted picture
// shows (its outlined polygons filled one after another in their order) is the nearest face there, as a
// small rasterizer of the level's own faces finds it. Over the sample levels, levels made to defeat a
// sort by depth, and the sample levels after CREATE, each from sixteen directions.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/ViewState.h"
#include "tests/support/ToolFixture.h"

namespace tooltest {
namespace {

using simulator::Document;
using simulator::Point2;
using simulator::Scene;
using simulator::SurfaceRef;
using simulator::ViewState;

const std::string kExamples = EDSIM_EXAMPLES;
constexpr double kFar = std::numeric_limits<double>::infinity();

// A box whose every point is raised by `rise` times its distance along `along` from `from`: a bar of
// width 1 and height 0.5 from one point to another in the xy-plane, climbing as it goes.
int32_t ClimbingBar(simulator::Level& level, Point2 from, Point2 to, double rise) {
  const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
  const double ux = dx / length, uy = dy / length, vx = -uy / 2, vy = ux / 2;
  std::vector<Vec3> vertices;
  for (const double z : {0.0, 0.5})
    for (const auto& [t, side] :
         {std::pair{0.0, -1.0}, std::pair{length, -1.0}, std::pair{length, 1.0}, std::pair{0.0, 1.0}})
      vertices.push_back({from.x + ux * t + vx * side, from.y + uy * t + vy * side, z + rise * t});
  std::vector<std::vector<int32_t>> surfaces;
  for (const auto& face : simulator::kBoxFaces) surfaces.emplace_back(std::begin(face), std::end(face));
  return simulator::AddSector(level, vertices, surfaces);
}

Document Loaded(const char* file) { return simulator::LoadLevelFile(kExamples + "/" + file); }

// Made to break a sort by depth, each built since the box was loaded (so opaque).
Document Piercing() {  // two prisms through each other, crosswise
  Document d = Loaded("box.json");
  simulator::AddBox(d.level, {-1, 1, 0.5}, {5, 2, 1.5});
  simulator::AddBox(d.level, {1.5, -1, 0}, {2.5, 4, 2});
  return d;
}
Document SlabAndBox() {  // a wide slab with a small box by its far edge
  Document d = Loaded("box.json");
  simulator::AddBox(d.level, {-10, -10, -1}, {14, 13, -0.5});
  simulator::AddBox(d.level, {11, 10, -0.5}, {12, 11, 0.5});
  return d;
}
Document CyclicBars() {  // three bars round a triangle, each climbing over the next
  Document d = Loaded("box.json");
  const Point2 corners[] = {{-1, -1}, {7, -1}, {3, 6}};
  for (int i = 0; i < 3; ++i) {
    const Point2 &a = corners[i], &b = corners[(i + 1) % 3];
    const Point2 from{a.x - (b.x - a.x) / 8, a.y - (b.y - a.y) / 8}, to{b.x + (b.x - a.x) / 8, b.y + (b.y - a.y) / 8};
    ClimbingBar(d.level, from, to, 0.25);
  }
  return d;
}

// How near the viewer each face is at each pixel, and which face is nearest; and which pixels lie within
// a pixel of some face's edge.
class DepthRaster {
public:
  DepthRaster(int width, int height)
      : width_(width), height_(height), depth_(Size(), -kFar), face_(Size(), -1), nearEdge_(Size(), 0) {}

  size_t Size() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
  int Width() const { return width_; }
  int32_t FaceAt(size_t i) const { return face_[i]; }
  double DepthAt(size_t i) const { return depth_[i]; }
  bool NearEdge(size_t i) const { return nearEdge_[i] != 0; }

  // The triangle's pixels (those whose centres it holds) with depths between its corners'.
  void Triangle(const Point2 p[3], const double z[3], int32_t face, std::vector<double>* depths) {
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (std::abs(area) < 1e-12) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double w0 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
        const double w1 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
        const double w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const double d = w0 * z[0] + w1 * z[1] + w2 * z[2];
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
        if (depths) {
          (*depths)[i] = d;
        } else if (d > depth_[i]) {
          depth_[i] = d;
          face_[i] = face;
        }
      }
  }

  void Edge(Point2 a, Point2 b) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = static_cast<int>(std::ceil(length * 2)) + 1;
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps, x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
      for (int py = static_cast<int>(std::floor(y - 1.5)); py <= static_cast<int>(y + 1.5); ++py)
        for (int px = static_cast<int>(std::floor(x - 1.5)); px <= static_cast<int>(x + 1.5); ++px)
          if (px >= 0 && py >= 0 && px < width_ && py < height_ &&
              (px + 0.5 - x) * (px + 0.5 - x) + (py + 0.5 - y) * (py + 0.5 - y) <= 1.0)
            nearEdge_[static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)] = 1;
    }
  }

private:
  int width_, height_;
  std::vector<double> depth_;
  std::vector<int32_t> face_;
  std::vector<uint8_t> nearEdge_;
};

// The polygon's pixels by the even-odd rule, as the painters fill: those whose centres it holds.
void Fill(std::span<const Point2> polygon, int width, int height, const std::function<void(size_t)>& pixel) {
  if (polygon.size() < 3) return;
  std::vector<double> crossings;
  double top = polygon[0].y, bottom = top;
  for (const Point2& p : polygon) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  for (int y = std::max(0, static_cast<int>(top) - 1); y < std::min(height, static_cast<int>(bottom) + 2); ++y) {
    const double cy = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Point2 &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
      if ((a.y <= cy) != (b.y <= cy)) crossings.push_back(a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      for (int x = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
           x <= std::min(width - 1, static_cast<int>(std::floor(crossings[i + 1] - 0.5))); ++x)
        pixel(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
  }
}

struct Comparison {
  size_t covered = 0, wrong = 0;
};

// The main view's order as a number: every polygon's face, the edges it outlines and its corners to the
// hundredth of a unit, as the SVG writes them. Builds that cut and order alike give the same number.
uint64_t OrderOf(const Scene& scene, uint64_t hash) {
  const auto mix = [&](int64_t value) {
    for (int byte = 0; byte < 8; ++byte)
      hash = (hash ^ static_cast<uint64_t>((value >> (8 * byte)) & 0xff)) * 1099511628211u;
  };
  for (const simulator::Polygon& polygon : scene.axonometric.polygons) {
    mix(polygon.sector);
    mix(polygon.surface);
    for (const bool edge : polygon.edges) mix(edge);
    for (const Point2& p : polygon.points) {
      mix(std::llround(p.x * 100));
      mix(std::llround(p.y * 100));
    }
  }
  return hash;
}

// Pixels of the main view clear of every edge where the painted face is not as near as the nearest.
Comparison Compare(const Document& document, const Scene& scene) {
  const simulator::Rect2& frame = scene.axonometric.frame;
  const int width = static_cast<int>(frame.left + frame.width), height = static_cast<int>(frame.top + frame.height);
  DepthRaster raster(width, height);
  // Every surface that the view outlines, whole, from the level.
  std::map<SurfaceRef, int32_t> number;
  for (const simulator::Polygon& polygon : scene.axonometric.polygons)
    if (polygon.line && !polygon.dashed && polygon.sector >= 0)
      number.emplace(SurfaceRef{polygon.sector, polygon.surface}, static_cast<int32_t>(number.size()));
  std::vector<std::vector<Point2>> points(number.size());
  std::vector<std::vector<double>> depths(number.size());
  for (const auto& [ref, face] : number) {
    for (const Vec3& corner : document.level.Corners(ref)) {
      const Vec3 scaled = scene.projection.Scaled(corner);
      points[static_cast<size_t>(face)].push_back(scene.projection.OnPicture(scaled));
      depths[static_cast<size_t>(face)].push_back(scene.projection.Depth(scaled));
    }
  }
  const auto fan = [&](size_t face, std::vector<double>* into) {
    const std::vector<Point2>& p = points[face];
    for (size_t i = 1; i + 1 < p.size(); ++i) {
      const Point2 corners[3] = {p[0], p[i], p[i + 1]};
      const double z[3] = {depths[face][0], depths[face][i], depths[face][i + 1]};
      raster.Triangle(corners, z, static_cast<int32_t>(face), into);
    }
  };
  for (size_t face = 0; face < points.size(); ++face) {
    fan(face, nullptr);
    for (size_t i = 0; i < points[face].size(); ++i)
      raster.Edge(points[face][i], points[face][(i + 1) % points[face].size()]);
  }
  // What the picture shows: its outlined polygons filled in their order.
  std::vector<int32_t> painted(raster.Size(), -1);
  for (const simulator::Polygon& polygon : scene.axonometric.polygons) {
    if (!polygon.line || polygon.dashed || polygon.sector < 0) continue;
    const int32_t face = number.at({polygon.sector, polygon.surface});
    Fill(polygon.points, width, height, [&](size_t i) { painted[i] = face; });
  }
  // How near each painted face is where it shows, from its own plane.
  std::vector<double> depthOf(raster.Size(), -kFar);
  std::vector<std::vector<size_t>> pixelsOf(points.size());
  for (size_t i = 0; i < raster.Size(); ++i)
    if (painted[i] >= 0) pixelsOf[static_cast<size_t>(painted[i])].push_back(i);
  std::vector<double> scratch(raster.Size(), -kFar);
  for (size_t face = 0; face < points.size(); ++face) {
    if (pixelsOf[face].empty()) continue;
    fan(face, &scratch);
    for (const size_t i : pixelsOf[face]) depthOf[i] = scratch[i];
  }
  Comparison result;
  for (size_t i = 0; i < raster.Size(); ++i) {
    const int x = static_cast<int>(i % static_cast<size_t>(width)),
              y = static_cast<int>(i / static_cast<size_t>(width));
    if (raster.FaceAt(i) < 0 || raster.NearEdge(i) || x < frame.left || y < frame.top) continue;
    ++result.covered;
    // Faces that lie on each other (walls that rooms share) are as near: either may show.
    if (painted[i] < 0 || depthOf[i] < raster.DepthAt(i) - 1e-6) ++result.wrong;
  }
  return result;
}

// The sample levels after CREATE, built by the tool.
struct AfterCreate {
  const char* file;
  ui::SpeedButton* TForm1::*axis;
  std::vector<int32_t> selection;  // none: every sector
  const char* length;
};

// A level of the table: loaded from a file, generated, or a file's after CREATE.
struct DepthCase {
  const char* label;
  std::function<Document()> made;
  std::optional<AfterCreate> create;
  // The order of the views' polygons (OrderOf), which every build must give alike: a change that
  // changes the pictures on purpose writes the new one here.
  uint64_t order;
};

void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.label; }

class PictureDepth : public ToolTest, public ::testing::WithParamInterface<DepthCase> {
protected:
  Document Level() {
    const DepthCase& c = GetParam();
    if (!c.create) return c.made();
    Document document = Loaded(c.create->file);
    document.selection = c.create->selection;
    if (document.selection.empty())
      for (int32_t s = 0; s < document.level.SectorCount(); ++s) document.selection.push_back(s);
    simulator::Editor editor(document);
    TForm1& form = ConnectedWindow(editor);
    ui::headless::Click(*(form.*c.create->axis));
    form.OffsetBox->SetText(c.create->length);
    ui::headless::Click(*form.CreateButton);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front().text;
    return editor.GetDocument();
  }
};

// Sixteen directions round the level at several heights, and along each axis.
std::vector<ViewState> Directions() {
  std::vector<ViewState> directions;
  directions.reserve(19);
  for (int k = 0; k < 16; ++k)
    directions.push_back(ViewState::FromAngles(-180 + 22.5 * k + 7, std::array{30.0, -20.0, 60.0, 8.0}[k % 4]));
  for (const int axis : {0, 1, 2}) directions.push_back(ViewState::Along(axis));
  return directions;
}

TEST_P(PictureDepth, ThePaintedFaceIsTheNearestAtEveryPixelFromEveryDirection) {
  const Document level = Level();
  Comparison all;
  double worst = 0;
  uint64_t order = 14695981039346656037u;
  for (const ViewState& view : Directions()) {
    const Scene scene = simulator::LayOutScene(level, view.Request(480, 360, 11));
    order = OrderOf(scene, order);
    const Comparison c = Compare(level, scene);
    const double share = c.covered ? static_cast<double>(c.wrong) / static_cast<double>(c.covered) : 0.0;
    EXPECT_LE(share, 0.001) << view.Name() << ": " << c.wrong << " of " << c.covered
                            << " pixels show a face behind another";
    worst = std::max(worst, share);
    all.covered += c.covered;
    all.wrong += c.wrong;
  }
  EXPECT_GT(all.covered, 100000u) << "pixels clear of edges, in all the views";
  EXPECT_EQ(order, GetParam().order) << std::hex << "the order as this build gives it: 0x" << order;
  std::printf("%s: wrong %zu of %zu covered pixels, worst view %.3f %%, order %016llx\n", GetParam().label, all.wrong,
              all.covered, 100 * worst, static_cast<unsigned long long>(order));
}

const DepthCase kDepthCases[] = {
    {"box", [] { return Loaded("box.json"); }, {}, 0xf548ee06db7ff3fc},
    {"room", [] { return Loaded("room.json"); }, {}, 0x34dd36282fa0f1a8},
    {"sloped", [] { return Loaded("sloped.json"); }, {}, 0x20619ff64eb98118},
    {"large", [] { return Loaded("large.json"); }, {}, 0x7dbea4e23bdce08d},
    {"two prisms through each other", Piercing, {}, 0x7050d108d5c22573},
    {"a wide slab and a small box by its far edge", SlabAndBox, {}, 0x1d1fb6f9696f6429},
    {"three bars overlapping in a cycle", CyclicBars, {}, 0xca762c269759b2f1},
    {"room after CREATE along X", {}, AfterCreate{"room.json", &TForm1::XButton, {}, "1.5"}, 0x4d188fcb1a9d9eb9},
    {"room after CREATE along Y", {}, AfterCreate{"room.json", &TForm1::YButton, {}, "1.5"}, 0xe56bb3fcfda75c0e},
    {"room after CREATE along Z", {}, AfterCreate{"room.json", &TForm1::ZButton, {}, "1.5"}, 0x51a4e68d6f86e471},
    {"sloped 0, 1, 2 after CREATE along X",
     {},
     AfterCreate{"sloped.json", &TForm1::XButton, {0, 1, 2}, "1"},
     0x236a78fa47e281f5},
};

INSTANTIATE_TEST_SUITE_P(Levels, PictureDepth, ::testing::ValuesIn(kDepthCases),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.label))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace
}  // namespace tooltest
