/*
 * Builds a box sector through late-bound calls: the sector first, then its eight vertices, then
 * each face as a surface that is updated before the sector itself.
 */
#include "BoxByCalls.h"

#include "simulator/model/Boxes.h"

namespace e2e {

using automation::OleVariant;
using automation::Ref;
using automation::ToInt32;

int32_t AddBoxByCalls(const OleVariant& app, simulator::Vec3 lo, simulator::Vec3 hi) {
  const OleVariant level = app.Get("Level");
  int32_t index = ToInt32(level.Get("AddSector"));
  const OleVariant sector = level.Get("GetSector", Ref(index));
  // Vertices 0 to 3 go round the box at lo.z and 4 to 7 at hi.z in the same order, so vertex 6 is
  // the hi corner.
  for (double z : {lo.z, hi.z}) {
    const double corners[4][2] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    for (const auto& c : corners) {
      double x = c[0], y = c[1], zz = z;
      sector.Call("AddVertex", Ref(x), Ref(y), Ref(zz));
    }
  }
  for (const auto& face : simulator::kBoxFaces) {
    const OleVariant surface = sector.Get("GetSurface", ToInt32(sector.Get("AddSurface")));
    for (int32_t p = 0; p < 4; ++p) surface.Call("InsertVertex", p, face[p]);
    surface.Call("Update");
  }
  sector.Call("Update");
  return index;
}

}  // namespace e2e
