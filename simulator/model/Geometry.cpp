/*
 * Adds one term per edge, wrapping from last corner to first; a counter-clockwise unit square at z
 * 0 gives (0, 0, 2).
 */
#include "simulator/model/Geometry.h"

namespace simulator {

Vec3 NewellNormal(std::span<const Vec3> corners) {
  Vec3 n;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec3& a = corners[i];
    const Vec3& b = corners[(i + 1) % corners.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

}  // namespace simulator
