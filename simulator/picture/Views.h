#pragma once
// What every view of the scene is laid out with: the level's extent, a surface's corners on the picture,
// and a view's frame and title.

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/model/Level.h"
#include "simulator/picture/Scene.h"

namespace simulator::layout {

// The level's extent over its finite vertices. Coordinates are halved before they are subtracted, so
// that a span across the whole range of doubles does not overflow.
struct Bounds {
  Vec3 lo, hi;
  bool any = false;

  explicit Bounds(const Level& level);
  void Add(const Vec3& p);
  double HalfSpan(double Vec3::*axis) const { return hi.*axis / 2 - lo.*axis / 2; }
};

// The points of one surface: its corners through `at`, or none when a corner is not finite.
template <typename At>
bool SurfacePoints(const Sector& sector, const Surface& surface, At at, PointList& points) {
  points.clear();
  points.reserve(surface.vertices.size());
  for (int32_t v : surface.vertices) {
    const Vec3& p = sector.vertices[static_cast<size_t>(v)];
    if (!Finite(p)) return false;
    points.push_back(at(v, p));
  }
  return !points.empty();
}

// A view's frame inside its cell: a margin all round and room for the title above.
Rect2 FrameIn(const Rect2& cell, double fontSize);

Label TitleOver(const Rect2& frame, std::string title, double fontSize);

}  // namespace simulator::layout
