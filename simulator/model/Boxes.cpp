/*
 * Both functions fill a new sector through Level's own calls. Vertices go in first because
 * InsertVertex refuses an index the sector does not have yet, and UpdateSector comes last because
 * until then the adjoin search cannot find the new surfaces.
 */
#include "simulator/model/Boxes.h"

namespace simulator {

int32_t AddBox(Level& level, Vec3 lo, Vec3 hi) {
  const int32_t sector = level.AddSector();
  // This order gives vertices 0 to 3 at lo.z and 4 to 7 at hi.z, the numbering kBoxFaces relies
  // on.
  for (double z : {lo.z, hi.z}) {
    level.AddVertex(sector, {lo.x, lo.y, z});
    level.AddVertex(sector, {hi.x, lo.y, z});
    level.AddVertex(sector, {hi.x, hi.y, z});
    level.AddVertex(sector, {lo.x, hi.y, z});
  }
  for (const auto& face : kBoxFaces) {
    const SurfaceRef ref{sector, level.AddSurface(sector)};
    for (int32_t p = 0; p < 4; ++p) level.InsertVertex(ref, p, face[p]);
  }
  level.UpdateSector(sector);
  return sector;
}

int32_t AddSector(Level& level, const std::vector<Vec3>& vertices, const std::vector<std::vector<int32_t>>& surfaces) {
  const int32_t sector = level.AddSector();
  for (const Vec3& v : vertices) level.AddVertex(sector, v);
  for (const auto& corners : surfaces) {
    const SurfaceRef ref{sector, level.AddSurface(sector)};
    for (int32_t i = 0; i < static_cast<int32_t>(corners.size()); ++i) level.InsertVertex(ref, i, corners[i]);
  }
  level.UpdateSector(sector);
  return sector;
}

}  // namespace simulator
