#pragma once
// Ready-made geometry for tests, benchmarks and sample levels.

#include <vector>

#include "simulator/model/Level.h"

namespace simulator {

// Adds an axis-aligned box from lo to hi as a new sector, updated: 8 vertices (the bottom ring at lo.z,
// then the top ring at hi.z, each starting at lo.x, lo.y and going counter-clockwise seen from above) and
// 6 quadrilateral surfaces, bottom, top, front (lo.y), right (hi.x), back (hi.y), left (lo.x), each
// ordered so that Newell's normal points into the box, as every surface in the editor faces into its
// sector. Boxes that touch share faces whose corners run in opposite orders, so those faces adjoin.
// Returns the sector's index.
int32_t AddBox(Level& level, Vec3 lo, Vec3 hi);

// Adds a sector with these vertices and surfaces (each a list of the sector's vertex indices, in the
// surface's order), updated. Returns the sector's index.
int32_t AddSector(Level& level, const std::vector<Vec3>& vertices, const std::vector<std::vector<int32_t>>& surfaces);

// The corners of AddBox's surfaces, in the order made.
inline constexpr int32_t kBoxFaces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                            {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};

}  // namespace simulator
