#include "simulator/picture/Orthographic.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "simulator/picture/Colours.h"
#include "simulator/picture/PictureGeometry.h"

namespace simulator::layout {

namespace {

struct Axes {
  const char* title;
  double Vec3::*u;  // to the right
  double Vec3::*v;  // upwards
};
constexpr Axes kAxes[3] = {
    {"top (x, y)", &Vec3::x, &Vec3::y}, {"front (x, z)", &Vec3::x, &Vec3::z}, {"side (y, z)", &Vec3::y, &Vec3::z}};

constexpr Arrangement kArrangements[] = {
    {3, 1, {{0, 0}, {1, 0}, {2, 0}}},  // a row
    {1, 3, {{0, 0}, {0, 1}, {0, 2}}},  // a column
    {2, 2, {{0, 0}, {0, 1}, {1, 1}}},  // top over front, side beside front
};

// Less area than this, in square scene units, and a surface is seen edge on.
constexpr double kEdgeOn = 1e-6;

// Scene units per half level unit at which a span of `halfSpan` fills `room`; none when the span does
// not constrain the scale (nothing to fit, or so small that no finite scale would fill the room).
std::optional<double> Fit(double room, double halfSpan) {
  if (halfSpan <= 0) return std::nullopt;
  const double k = std::max(room, 0.0) / halfSpan;
  return std::isfinite(k) ? std::optional(k) : std::nullopt;
}

}  // namespace

// Where a point of the level lies in one view: along the view's axes, centred in its frame.
struct Orthographic::Projection {
  const Axes& axes;
  double left, top, uLo, vHi, k;

  Point2 operator()(int32_t, const Vec3& p) const {
    return Point2{left + (p.*axes.u / 2 - uLo) * k, top + (vHi - p.*axes.v / 2) * k};
  }
};

Orthographic::Orthographic(const Document& document, const Rect2& area, double fontSize)
    : level_(document.level),
      bounds_(document.level),
      area_(area),
      fontSize_(fontSize),
      arrangement_(&kArrangements[0]) {
  for (int32_t s = 0; s < level_.SectorCount(); ++s) surfaces_ += level_.GetSector(s).surfaces.size();
  double bestK = -1;
  for (const Arrangement& arrangement : kArrangements) {
    const double k = ScaleFor(arrangement);
    if (k > bestK) {
      arrangement_ = &arrangement;
      bestK = k;
    }
  }
  k_ = bestK;
}

Rect2 Orthographic::Frame(const Arrangement& arrangement, int view) const {
  const double width = area_.width / arrangement.columns, height = area_.height / arrangement.rows;
  return FrameIn(
      {area_.left + arrangement.cell[view][0] * width, area_.top + arrangement.cell[view][1] * height, width, height},
      fontSize_);
}

double Orthographic::ScaleFor(const Arrangement& arrangement) const {
  std::optional<double> k;
  for (int v = 0; v < 3; ++v) {
    const Rect2 frame = Frame(arrangement, v);
    for (const std::optional<double> fit :
         {Fit(frame.width, bounds_.HalfSpan(kAxes[v].u)), Fit(frame.height, bounds_.HalfSpan(kAxes[v].v))})
      if (fit) k = std::min(k.value_or(*fit), *fit);
  }
  return k.value_or(2.0);  // nothing has extent: any scale shows it, as a point in the middle
}

Orthographic::Projection Orthographic::ProjectionFor(int view, const Rect2& frame) const {
  const Axes& axes = kAxes[view];
  return {axes,
          frame.left + (frame.width - bounds_.HalfSpan(axes.u) * k_) / 2,
          frame.top + (frame.height - bounds_.HalfSpan(axes.v) * k_) / 2,
          bounds_.lo.*axes.u / 2,
          bounds_.hi.*axes.v / 2,
          k_};
}

// A new sector's tint covers what its surfaces cover, which for a convex sector is the hull of its corners.
void Orthographic::Tint(const Marks& marks, const Projections& at, Views& views) const {
  std::vector<Point2> corners;
  for (int32_t s = marks.Made(); s < level_.SectorCount(); ++s) {
    if (!marks.IsShown(s)) continue;
    for (int v = 0; v < 3; ++v) {
      corners.clear();
      for (const Vec3& p : level_.GetSector(s).vertices)
        if (Finite(p)) corners.push_back(at[static_cast<size_t>(v)](s, p));
      Polygon tint;
      const std::vector<Point2> hull = ConvexHull(corners);
      tint.points.assign(hull.begin(), hull.end());
      if (tint.points.empty()) continue;
      tint.fill = Paler(marks.Colour(s), 0.6);
      tint.sector = s;
      views[static_cast<size_t>(v)].polygons.push_back(std::move(tint));
    }
  }
}

// The outlines of the sectors' surfaces, then the adjoined surfaces, edge on or not: seen edge on they are
// the dashed lines. A surface of a closed sector seen edge on is a line along the outlines of the sector's
// other surfaces, so it is left out when some surface of the sector shows an area. A surface with a corner
// that is not finite is not drawn.
void Orthographic::OutlinesAndAdjoins(const Marks& marks, const Projections& at, Views& views) const {
  std::array<std::vector<Polygon>, 3> adjoins;
  // Of the sector in hand, kept from one sector to the next for their room: its corners in each view, and
  // per surface it draws, the surface's number and line, its corners in each view and the area they enclose.
  std::array<std::vector<Point2>, 3> corners;
  std::vector<uint8_t> finite;
  std::vector<int32_t> drawn;
  std::vector<Polygon> pens;  // per surface drawn: its line, as every view draws it
  std::array<std::vector<std::vector<Point2>>, 3> points;
  std::array<std::vector<double>, 3> areas;
  for (int32_t s = 0; s < level_.SectorCount(); ++s) {
    if (!marks.IsShown(s)) continue;
    const Sector& sector = level_.GetSector(s);
    finite.clear();
    for (auto& each : corners) each.clear();
    for (size_t i = 0; i < sector.vertices.size(); ++i) {
      const Vec3& p = sector.vertices[i];
      finite.push_back(Finite(p));
      for (int v = 0; v < 3; ++v)
        corners[static_cast<size_t>(v)].push_back(finite.back() ? at[static_cast<size_t>(v)](s, p) : Point2{});
    }
    drawn.clear();
    pens.clear();
    for (int32_t f = 0; f < static_cast<int32_t>(sector.surfaces.size()); ++f) {
      const std::vector<int32_t>& vertices = sector.surfaces[static_cast<size_t>(f)].vertices;
      if (vertices.empty() || !std::all_of(vertices.begin(), vertices.end(),
                                           [&](int32_t i) { return finite[static_cast<size_t>(i)] != 0; }))
        continue;
      drawn.push_back(f);
      pens.push_back(marks.Outlined(s, f));
    }
    for (size_t v = 0; v < 3; ++v) {
      if (points[v].size() < drawn.size()) points[v].resize(drawn.size());
      areas[v].clear();
      for (size_t k = 0; k < drawn.size(); ++k) {
        std::vector<Point2>& these = points[v][k];
        these.clear();
        for (const int32_t i : sector.surfaces[static_cast<size_t>(drawn[k])].vertices)
          these.push_back(corners[v][static_cast<size_t>(i)]);
        areas[v].push_back(Area(these));
      }
      const bool someArea = marks.IsClosed(s) &&
                            std::any_of(areas[v].begin(), areas[v].end(), [](double area) { return area > kEdgeOn; });
      for (size_t k = 0; k < drawn.size(); ++k) {
        const std::vector<Point2>& these = points[v][k];
        if (!someArea || areas[v][k] > kEdgeOn)
          views[v].polygons.emplace_back(pens[k]).points.assign(these.begin(), these.end());
        if (!MarksAdjoin({s, drawn[k]}, sector.surfaces[static_cast<size_t>(drawn[k])])) continue;
        Polygon& marked = adjoins[v].emplace_back();
        marked.points.assign(these.begin(), these.end());
        marked.line = look::kAdjoin;
        marked.dashed = true;
        marked.sector = s;
        marked.surface = drawn[k];
      }
    }
  }
  for (size_t v = 0; v < 3; ++v) std::move(adjoins[v].begin(), adjoins[v].end(), std::back_inserter(views[v].polygons));
}

// In painting order: pale tints of the new sectors in their colours, the outlines of the level's own
// sectors, then of the new ones, then the adjoined surfaces dashed over them.
std::array<View, 3> Orthographic::Build(const Marks& marks) const {
  Views views;
  const auto projection = [&](int v) {
    View& view = views[static_cast<size_t>(v)];
    view.frame = Frame(*arrangement_, v);
    view.title = TitleOver(view.frame, kAxes[v].title, fontSize_);
    view.polygons.reserve(static_cast<size_t>(level_.SectorCount() - marks.Made()) + 2 * surfaces_);
    return ProjectionFor(v, view.frame);
  };
  const Projections at = {projection(0), projection(1), projection(2)};
  Tint(marks, at, views);
  OutlinesAndAdjoins(marks, at, views);
  return views;
}

}  // namespace simulator::layout
