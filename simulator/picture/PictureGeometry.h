#pragma once
// Plane geometry for laying out a picture: convex hulls and whether two come near each other, a grid
// index of boxes (which placed boxes a new one would collide with), and a coarse raster of which
// painted polygon shows where.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "simulator/picture/Plane.h"

namespace simulator {

// The convex hull of the points, its corners in order (collinear ones dropped); one or two points when
// the points have no area.
std::vector<Point2> ConvexHull(std::vector<Point2> points);

// The convex hull of some points, ready to be tested against others: the axes that may separate it from
// another (x, y and its edges' normals), each with the stretch of the axis the hull covers.
class ConvexOutline {
public:
  explicit ConvexOutline(std::vector<Point2> points);

  const std::vector<Point2>& Corners() const { return corners_; }
  // Whether the two overlap or come within `margin` of each other: no axis of either separates them by
  // more than that.
  bool Near(const ConvexOutline& other, double margin) const;

private:
  struct Axis {
    double x, y;    // unit length
    double lo, hi;  // the corners' projections on it
  };
  bool Separates(const ConvexOutline& other, double margin) const;

  std::vector<Point2> corners_;
  std::vector<Axis> axes_;
};

// Whether the point lies inside the polygon, by the even-odd rule (as the painters fill).
bool Covers(std::span<const Point2> polygon, Point2 point);

// How far the point lies from the nearest edge of the polygon.
double DistanceToEdges(std::span<const Point2> polygon, Point2 point);

// The area the polygon encloses, whatever the direction of its corners.
double Area(std::span<const Point2> polygon);

Rect2 BoundsOf(std::span<const Point2> points);

// Cuts the polygon down to the part inside the box. `edges` says per corner whether its edge to the next
// is drawn (empty: every edge); the cut's own edges along the box are not. A polygon wholly inside is left
// as it is; one wholly outside is left with no corners.
void ClipToBox(PointList& points, std::vector<bool>& edges, const Rect2& box);

// Whether the boxes share some area (boxes that only touch do not).
bool Overlap(const Rect2& a, const Rect2& b);

// Boxes filed under the cells of a uniform grid over an area, so that finding those a box overlaps costs
// about the same however many are filed. Boxes may reach outside the area; they are filed under its
// border cells.
class BoxGrid {
public:
  BoxGrid(const Rect2& area, double cell);

  // Files the box; returns its number (0, 1, 2, ... in the order filed).
  int32_t Insert(const Rect2& box);
  // Whether a filed box overlaps this one.
  bool Collides(const Rect2& box) const;
  // The numbers of the filed boxes that overlap this one or lie within `margin` of it, each once.
  std::vector<int32_t> Near(const Rect2& box, double margin);

private:
  struct Span {
    int x0, y0, x1, y1;  // cells, inclusive
  };
  Span CellsOf(const Rect2& box) const;
  int Column(double x) const;
  int Row(double y) const;

  Rect2 area_;
  double cell_;
  int columns_, rows_;
  std::vector<std::vector<int32_t>> cells_;
  std::vector<Rect2> boxes_;
  std::vector<uint32_t> seen_;  // per box: the query that last reported it
  uint32_t query_ = 0;
};

// Square cells over an area; painting a polygon makes it the owner of every cell whose centre it
// covers, so that after painting back to front each cell holds what shows there.
class CoverageRaster {
public:
  CoverageRaster(const Rect2& area, double cell);

  void Paint(std::span<const Point2> polygon, int32_t owner);

  double Cell() const { return cell_; }
  // The owner of the cell that holds the point; -1 where nothing was painted or outside the area.
  int32_t OwnerAt(Point2 point) const;
  // Calls visit(centre, owner) for every owned cell, row by row.
  template <typename Visit>
  void ForEachOwned(Visit visit) const {
    for (int row = 0; row < rows_; ++row)
      for (int column = 0; column < columns_; ++column) {
        const int32_t owner =
            owners_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
        if (owner >= 0) visit(Point2{area_.left + (column + 0.5) * cell_, area_.top + (row + 0.5) * cell_}, owner);
      }
  }

private:
  Rect2 area_;
  double cell_;
  int columns_, rows_;
  std::vector<int32_t> owners_;  // -1: nothing painted there
  std::vector<double> crossings_;
};

}  // namespace simulator
