#pragma once
// The faces a scene's main view draws, as the level has them: their corners carried onto the picture by
// the view's projection, with how near the viewer each lies. What lies under a point is worked out from
// these by the tests themselves, not by the picture's code.

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "simulator/model/Document.h"
#include "simulator/picture/Scene.h"

namespace simulator::testing {

struct SeenFace {
  SurfaceRef ref;
  bool opaque;  // a new sector's
  std::vector<Point2> points;
  std::vector<double> depths;  // the larger, the nearer
  Point2 low, high;            // the corners' bounds on the picture
};

// Every surface that the main view outlines, whole, in the order of sectors and surfaces.
inline std::vector<SeenFace> SeenFaces(const Document& document, const Scene& scene) {
  std::set<SurfaceRef> drawn;
  for (const Polygon& polygon : scene.axonometric.polygons)
    if (polygon.line && !polygon.dashed && polygon.sector >= 0) drawn.insert({polygon.sector, polygon.surface});
  std::vector<SeenFace> faces;
  for (const SurfaceRef& ref : drawn) {
    SeenFace face{ref, ref.sector >= document.level.SectorsBeforeEdit(), {}, {}, {}, {}};
    for (const Vec3& corner : document.level.Corners(ref)) {
      const Vec3 scaled = scene.projection.Scaled(corner);
      face.points.push_back(scene.projection.OnPicture(scaled));
      face.depths.push_back(scene.projection.Depth(scaled));
    }
    if (!face.points.empty()) face.low = face.high = face.points[0];
    for (const Point2& p : face.points) {
      face.low = {std::min(face.low.x, p.x), std::min(face.low.y, p.y)};
      face.high = {std::max(face.high.x, p.x), std::max(face.high.y, p.y)};
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

// How near the viewer the face is at the point, by the triangle of a fan over its corners that holds the
// point: none when none does (the faces of the sample levels are convex).
inline std::optional<double> DepthAt(const SeenFace& face, Point2 p) {
  if (p.x < face.low.x || p.x > face.high.x || p.y < face.low.y || p.y > face.high.y) return std::nullopt;
  for (size_t i = 1; i + 1 < face.points.size(); ++i) {
    const Point2 &a = face.points[0], &b = face.points[i], &c = face.points[i + 1];
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::abs(area) < 1e-9) continue;
    const double u = ((b.x - p.x) * (c.y - p.y) - (c.x - p.x) * (b.y - p.y)) / area;
    const double v = ((c.x - p.x) * (a.y - p.y) - (a.x - p.x) * (c.y - p.y)) / area;
    const double w = 1 - u - v;
    if (u >= 0 && v >= 0 && w >= 0) return u * face.depths[0] + v * face.depths[i] + w * face.depths[i + 1];
  }
  return std::nullopt;
}

}  // namespace simulator::testing
