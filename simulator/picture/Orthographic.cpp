#include "simulator/picture/Orthographic.h"

#include <algorithm>
#include <cmath>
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
void Orthographic::Tint(const Marks& marks, const Projection& at, View& view) const {
  std::vector<Point2> corners;
  for (int32_t s = marks.Made(); s < level_.SectorCount(); ++s) {
    corners.clear();
    for (const Vec3& p : level_.GetSector(s).vertices)
      if (Finite(p)) corners.push_back(at(s, p));
    Polygon tint;
    tint.points = ConvexHull(corners);
    if (tint.points.empty()) continue;
    tint.fill = Paler(marks.Colour(s), 0.6);
    tint.sector = s;
    view.polygons.push_back(std::move(tint));
  }
}

// The outlines of the sectors' surfaces. A surface of a closed sector seen edge on is a line along the
// outlines of the sector's other surfaces, so it is left out when some surface of the sector shows an area.
void Orthographic::Outlines(const Marks& marks, const Projection& at, View& view) const {
  std::vector<Polygon> surfaces;
  for (int32_t s = 0; s < level_.SectorCount(); ++s) {
    const Sector& sector = level_.GetSector(s);
    surfaces.clear();
    bool someArea = false;  // and the sector is closed
    for (int32_t f = 0; f < static_cast<int32_t>(sector.surfaces.size()); ++f) {
      Polygon outlined = marks.Outlined(s, f);
      if (!SurfacePoints(sector, sector.surfaces[static_cast<size_t>(f)], at, outlined.points)) continue;
      someArea = someArea || (marks.IsClosed(s) && Area(outlined.points) > kEdgeOn);
      surfaces.push_back(std::move(outlined));
    }
    for (Polygon& outlined : surfaces)
      if (!someArea || Area(outlined.points) > kEdgeOn) view.polygons.push_back(std::move(outlined));
  }
}

// Adjoined surfaces, edge on or not: seen edge on they are the dashed lines.
void Orthographic::MarkAdjoins(const Projection& at, View& view) const {
  for (int32_t s = 0; s < level_.SectorCount(); ++s) {
    const Sector& sector = level_.GetSector(s);
    for (int32_t f = 0; f < static_cast<int32_t>(sector.surfaces.size()); ++f) {
      if (!MarksAdjoin({s, f}, sector.surfaces[static_cast<size_t>(f)])) continue;
      Polygon adjoin;
      adjoin.line = look::kAdjoin;
      adjoin.dashed = true;
      adjoin.sector = s;
      adjoin.surface = f;
      if (SurfacePoints(sector, sector.surfaces[static_cast<size_t>(f)], at, adjoin.points))
        view.polygons.push_back(std::move(adjoin));
    }
  }
}

// In painting order: pale tints of the new sectors in their colours, the outlines of the level's own
// sectors, then of the new ones, then the adjoined surfaces dashed over them.
View Orthographic::Build(int v, const Marks& marks) const {
  View view;
  view.frame = Frame(*arrangement_, v);
  view.title = TitleOver(view.frame, kAxes[v].title, fontSize_);
  view.polygons.reserve(static_cast<size_t>(level_.SectorCount() - marks.Made()) + 2 * surfaces_);
  const Projection at = ProjectionFor(v, view.frame);
  Tint(marks, at, view);
  Outlines(marks, at, view);
  MarkAdjoins(at, view);
  return view;
}

}  // namespace simulator::layout
