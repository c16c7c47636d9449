/*
 * Builds an axis-aligned box as a new sector from two opposite corners, updating the sector after
 * its vertices and surfaces are in.
 */
#include "simulator/Shapes.h"

namespace simulator {

int32_t AddBox(Level& level, Vec3 lo, Vec3 hi) {
  const int32_t sector = level.AddSector();
  for (double z : {lo.z, hi.z}) {
    level.AddVertex(sector, {lo.x, lo.y, z});
    level.AddVertex(sector, {hi.x, lo.y, z});
    level.AddVertex(sector, {hi.x, hi.y, z});
    level.AddVertex(sector, {lo.x, hi.y, z});
  }
  // Vertex n + 4 lies above vertex n; each face winds counterclockwise seen from outside.
  constexpr int32_t kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (const auto& face : kFaces) {
    const SurfaceRef ref{sector, level.AddSurface(sector)};
    for (int32_t p = 0; p < 4; ++p) level.InsertVertex(ref, p, face[p]);
  }
  level.UpdateSector(sector);
  return sector;
}

}  // namespace simulator
