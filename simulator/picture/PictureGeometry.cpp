/*
 * Answers nearness and coverage questions in the plane, directly on corners for single shapes and
 * through uniform cells where many shapes are involved. A ConvexOutline works out its hull and
 * axes once, so a later pair test only projects corners. Both grids size their cells through
 * CellFor and CellsAcross and store them row after row, but BoxGrid pulls outside positions into
 * its border cells while CoverageRaster reports them as unowned. BoxGrid uses cells only to gather
 * candidates and then decides with Overlap on the boxes themselves. The order of Paint calls
 * matters, since a later polygon overwrites the owners left by earlier ones.
 */
#include "simulator/picture/PictureGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace simulator {

namespace {

// Twice the signed area of the triangle o, a, b: for (0,0), (1,0), (0,1) it is 1, with the last
// two swapped it is -1, and for points in line it is 0.
double Cross(const Point2& o, const Point2& a, const Point2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// How many cells of that size cover the extent: at least one, at most `most` (the cells then grow).
int CellsAcross(double extent, double cell, int most) {
  const double cells = std::ceil(extent / cell);
  if (!(cells >= 1)) return 1;  // also when not a number
  // The limit is compared as a double, so a huge or infinite quotient is never converted to int.
  return cells > most ? most : static_cast<int>(cells);
}

// A cell size of at least `wanted` at which no side of the area needs more than `most` cells.
double CellFor(const Rect2& area, double wanted, int most) {
  // For an area of 1000 by 300, a wanted cell of 2 and at most 256 cells, 1000 / 256 = 3.90625
  // wins, which gives 256 columns and 77 rows.
  const double cell = std::max({wanted, area.width / most, area.height / most});
  // The cell is a divisor everywhere else, so a zero, infinite or NaN size is replaced by 1.
  return cell > 0 && std::isfinite(cell) ? cell : 1.0;
}

// The projections of a polygon's corners on an axis.
void Project(const std::vector<Point2>& polygon, double ax, double ay, double& lo, double& hi) {
  // Reads the first corner unchecked; callers must rule out an empty polygon beforehand.
  lo = hi = polygon[0].x * ax + polygon[0].y * ay;
  for (const Point2& p : polygon) {
    const double d = p.x * ax + p.y * ay;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
}

}  // namespace

std::vector<Point2> ConvexHull(std::vector<Point2> points) {
  // Both the removal of duplicates, which compares neighbours only, and the chains below rely on
  // this order.
  std::sort(points.begin(), points.end(),
            [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  if (points.size() < 3) return points;
  // Andrew's monotone chain: the lower chain left to right, then the upper one back.
  std::vector<Point2> hull(2 * points.size());
  // k counts the corners kept so far; dropping one only lowers k, and its slot is overwritten by
  // the next.
  size_t k = 0;
  for (const Point2& p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The first pass of the body sees the last point but one, because the last already ends the
  // lower chain. The bound `lower` keeps the upper chain from popping any corner of the lower one.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);  // the last point is the first again
  return hull;
}

ConvexOutline::ConvexOutline(std::vector<Point2> points) : corners_(ConvexHull(std::move(points))) {
  if (corners_.empty()) return;
  // x and y are needed even beside the edge normals: a single point has no edges, and two segments
  // on one line look alike along their shared normal and differ only along the line.
  std::vector<std::pair<double, double>> directions{{1.0, 0.0}, {0.0, 1.0}};
  for (size_t i = 0; corners_.size() > 1 && i < corners_.size(); ++i) {
    const Point2& p = corners_[i];
    const Point2& q = corners_[(i + 1) % corners_.size()];
    // The edge turned by a quarter. Scaling it to unit length makes projections true distances, so
    // that they can be compared with a margin.
    const double x = q.y - p.y, y = p.x - q.x, length = std::sqrt(x * x + y * y);
    if (length > 0) directions.emplace_back(x / length, y / length);
  }
  for (const auto& [x, y] : directions) {
    Axis axis{x, y, 0, 0};
    Project(corners_, x, y, axis.lo, axis.hi);
    axes_.push_back(axis);
  }
}

bool ConvexOutline::Separates(const ConvexOutline& other, double margin) const {
  for (const Axis& axis : axes_) {
    double lo, hi;
    Project(other.corners_, axis.x, axis.y, lo, hi);
    // A gap equal to the margin does not separate: with hi = 10 and the other's lo = 12, a margin
    // of 1 separates them and a margin of 2 does not.
    if (axis.hi + margin < lo || hi + margin < axis.lo) return true;
  }
  return false;
}

bool ConvexOutline::Near(const ConvexOutline& other, double margin) const {
  // Both directions are asked because each outline holds only its own edge normals, and the gap
  // may show only along the other's. The empty checks come first since Project needs a corner.
  // Diagonal neighbours may count as near beyond the margin: upright squares 3 apart in x and 4 in
  // y are near at margin 4, though their corners are 5 apart.
  return !corners_.empty() && !other.corners_.empty() && !Separates(other, margin) && !other.Separates(*this, margin);
}

bool Covers(std::span<const Point2> polygon, Point2 point) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point2 &a = polygon[i], &b = polygon[j];
    // Counts the edges crossed by a ray towards larger x. The first test is true only when the
    // ends lie on different sides of the ray, so level edges are skipped and the division never
    // meets zero.
    if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

double DistanceToEdges(std::span<const Point2> polygon, Point2 point) {
  double nearest = std::numeric_limits<double>::infinity();
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point2 &a = polygon[j], &b = polygon[i];
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    // The nearest place on the edge, as a share of its length and held to its ends: for the edge
    // (0,0) to (10,0) and the point (13,4), 1.3 becomes 1 and the distance is 5. An edge of no
    // length is treated as a point.
    const double t = length > 0 ? std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, std::hypot(point.x - a.x - t * dx, point.y - a.y - t * dy));
  }
  return nearest;
}

double Area(std::span<const Point2> polygon) {
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point2& p = polygon[i];
    const Point2& q = polygon[(i + 1) % polygon.size()];
    // The shoelace sum; its sign depends on the direction of the corners, hence the absolute value
    // at the end.
    twice += p.x * q.y - q.x * p.y;
  }
  return std::abs(twice) / 2;
}

Rect2 BoundsOf(std::span<const Point2> points) {
  if (points.empty()) return {};
  double left = points[0].x, top = points[0].y, right = left, bottom = top;
  for (const Point2& p : points) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

void ClipToBox(PointList& points, std::vector<bool>& edges, const Rect2& box) {
  const Rect2 bounds = BoundsOf(points);
  if (points.empty() ||
      (bounds.left >= box.left && bounds.top >= box.top && bounds.left + bounds.width <= box.left + box.width &&
       bounds.top + bounds.height <= box.top + box.height))
    return;
  // From here on there is one flag per corner, and both lists are rebuilt in step.
  if (edges.empty()) edges.assign(points.size(), true);
  // One side of the box after another: how far inside each corner lies (negative: outside).
  const std::array<std::function<double(const Point2&)>, 4> inside = {
      [&](const Point2& p) { return p.x - box.left; }, [&](const Point2& p) { return box.left + box.width - p.x; },
      [&](const Point2& p) { return p.y - box.top; }, [&](const Point2& p) { return box.top + box.height - p.y; }};
  PointList kept;
  std::vector<bool> keptEdges;
  for (const auto& depth : inside) {
    kept.clear();
    keptEdges.clear();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      const double di = depth(points[i]), dj = depth(points[j]);
      // A corner's edge to the next kept corner runs along its own edge when that edge stays inside or
      // leaves the box here; where it comes back in, the cut runs along the box.
      if (di >= 0) {
        kept.push_back(points[i]);
        // A corner lying on the side (di = 0) whose edge goes outward starts a cut along the box,
        // so its flag is cleared.
        keptEdges.push_back(edges[i] && (dj >= 0 || di > 0));
      }
      // Strict signs on both ends: a corner exactly on the side was already kept above and must
      // not be added again as a crossing.
      if ((di > 0 && dj < 0) || (di < 0 && dj > 0)) {
        // With di = 3 and dj = -1 the crossing lies at 0.75 of the edge; opposite signs keep the
        // divisor from being zero.
        const double t = di / (di - dj);
        kept.push_back({points[i].x + (points[j].x - points[i].x) * t, points[i].y + (points[j].y - points[i].y) * t});
        // An entering crossing continues along the original edge and takes its flag; a leaving one
        // begins the cut, which is not drawn.
        keptEdges.push_back(edges[i] && dj > 0);
      }
    }
    points.swap(kept);
    edges.swap(keptEdges);
    if (points.empty()) break;
  }
  if (points.size() < 3) points.clear();
  // An empty list already means that every edge is drawn, so flags that are all true are dropped.
  if (points.empty() || std::find(edges.begin(), edges.end(), false) == edges.end()) edges.clear();
}

bool Overlap(const Rect2& a, const Rect2& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

// --- BoxGrid ---------------------------------------------------------------------------------------

BoxGrid::BoxGrid(const Rect2& area, double cell) : area_(area), cell_(CellFor(area, cell, 256)) {
  columns_ = CellsAcross(area.width, cell_, 256);
  rows_ = CellsAcross(area.height, cell_, 256);
  cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
}

int BoxGrid::Column(double x) const {
  const double c = std::floor((x - area_.left) / cell_);
  return c < 0 ? 0 : c >= columns_ ? columns_ - 1 : static_cast<int>(c);  // a NaN lands in the last column
}

int BoxGrid::Row(double y) const {
  const double r = std::floor((y - area_.top) / cell_);
  return r < 0 ? 0 : r >= rows_ ? rows_ - 1 : static_cast<int>(r);
}

BoxGrid::Span BoxGrid::CellsOf(const Rect2& box) const {
  // Clamping keeps the order of positions, so two overlapping boxes share at least one cell even
  // when both lie outside the area. The searches depend on this.
  return {Column(box.left), Row(box.top), Column(box.left + box.width), Row(box.top + box.height)};
}

int32_t BoxGrid::Insert(const Rect2& box) {
  const auto number = static_cast<int32_t>(boxes_.size());
  boxes_.push_back(box);
  // Zero means not yet reported, as Near raises query_ before comparing.
  seen_.push_back(0);
  const Span span = CellsOf(box);
  for (int y = span.y0; y <= span.y1; ++y)
    for (int x = span.x0; x <= span.x1; ++x)
      cells_[static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x)].push_back(number);
  return number;
}

bool BoxGrid::Collides(const Rect2& box) const {
  // A box filed under several cells may be tested more than once, which does no harm as the first
  // hit ends the search.
  const Span span = CellsOf(box);
  for (int y = span.y0; y <= span.y1; ++y)
    for (int x = span.x0; x <= span.x1; ++x)
      for (int32_t number : cells_[static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x)])
        if (Overlap(box, boxes_[static_cast<size_t>(number)])) return true;
  return false;
}

std::vector<int32_t> BoxGrid::Near(const Rect2& box, double margin) {
  const Rect2 grown{box.left - margin, box.top - margin, box.width + 2 * margin, box.height + 2 * margin};
  const Span span = CellsOf(grown);
  ++query_;
  std::vector<int32_t> found;
  for (int y = span.y0; y <= span.y1; ++y)
    for (int x = span.x0; x <= span.x1; ++x)
      for (int32_t number : cells_[static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x)]) {
        uint32_t& seen = seen_[static_cast<size_t>(number)];
        if (seen == query_) continue;
        // Marked before the overlap test, so a box that fails it is not tried again from another
        // cell. Results come in the order of the cells, not of the numbers.
        seen = query_;
        const Rect2& other = boxes_[static_cast<size_t>(number)];
        // Boxes that only touch count as near: grow the other by a hair so that Overlap sees them.
        if (Overlap(grown, {other.left - 1e-9, other.top - 1e-9, other.width + 2e-9, other.height + 2e-9}))
          found.push_back(number);
      }
  return found;
}

// --- CoverageRaster --------------------------------------------------------------------------------

CoverageRaster::CoverageRaster(const Rect2& area, double cell) : area_(area), cell_(CellFor(area, cell, 1024)) {
  columns_ = CellsAcross(area.width, cell_, 1024);
  rows_ = CellsAcross(area.height, cell_, 1024);
  owners_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), -1);
}

int32_t CoverageRaster::OwnerAt(Point2 point) const {
  const double column = std::floor((point.x - area_.left) / cell_), row = std::floor((point.y - area_.top) / cell_);
  // Written as a negation so that NaN also gives -1, and done before the conversions to an
  // unsigned index.
  if (!(column >= 0 && row >= 0 && column < columns_ && row < rows_)) return -1;
  return owners_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
}

void CoverageRaster::Paint(std::span<const Point2> polygon, int32_t owner) {
  if (polygon.size() < 3) return;
  const Rect2 bounds = BoundsOf(polygon);
  // The rows whose centres lie within the polygon's height.
  const double first = std::ceil((bounds.top - area_.top) / cell_ - 0.5);
  // With the area's top at 0, cells of 10 and a polygon from 12 to 38, first is 1 and last is 3:
  // the rows centred on 15, 25 and 35.
  const double last = std::floor((bounds.top + bounds.height - area_.top) / cell_ - 0.5);
  for (double r = std::max(first, 0.0); r <= std::min(last, rows_ - 1.0); ++r) {
    const double y = area_.top + (r + 0.5) * cell_;
    // Where the row's centre line crosses the edges; each edge counts its lower end and not its upper
    // one, so that a corner on the line is crossed once (or twice, at a peak) and the pairs stay right.
    crossings_.clear();
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Point2& p = polygon[i];
      const Point2& q = polygon[(i + 1) % polygon.size()];
      if ((p.y <= y) != (q.y <= y)) crossings_.push_back(p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x));
    }
    // Edges come in corner order, so the crossings must be sorted before each pair can bound a
    // filled stretch; a concave polygon may have several.
    std::sort(crossings_.begin(), crossings_.end());
    const size_t row = static_cast<size_t>(r) * static_cast<size_t>(columns_);
    for (size_t i = 0; i + 1 < crossings_.size(); i += 2) {
      // The cells whose centres lie from one crossing to the next.
      const double from = std::max(std::ceil((crossings_[i] - area_.left) / cell_ - 0.5), 0.0);
      // With left at 0 and cells of 10, crossings at 12 and 31 fill cells 1 and 2. Crossings at 16
      // and 24 hold no centre: from is 2, to is 1, and nothing is painted.
      const double to = std::min(std::floor((crossings_[i + 1] - area_.left) / cell_ - 0.5), columns_ - 1.0);
      for (double c = from; c <= to; ++c) owners_[row + static_cast<size_t>(c)] = owner;
    }
  }
}

}  // namespace simulator
