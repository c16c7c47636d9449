/*
 * Measures a level's extent from its finite vertices and sets out a view's cell, the title being
 * placed from the frame that FrameIn returns.
 */
#include "simulator/picture/Views.h"

#include <algorithm>
#include <utility>

namespace simulator::layout {

Bounds::Bounds(const Level& level) {
  for (int32_t s = 0; s < level.SectorCount(); ++s)
    for (const Vec3& p : level.GetSector(s).vertices)
      if (Finite(p)) Add(p);
}

void Bounds::Add(const Vec3& p) {
  // The first point sets both corners, so a level far from the origin isn't stretched to reach it.
  if (!any) lo = hi = p;
  any = true;
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

Rect2 FrameIn(const Rect2& cell, double fontSize) {
  // With font size 10, a 200 by 100 cell at (0, 0) gives a frame at (10, 30), 180 by 70.
  const double pad = fontSize, title = 2 * fontSize;
  return {cell.left + pad, cell.top + pad + title, std::max(cell.width - 2 * pad, 0.0),
          std::max(cell.height - 2 * pad - title, 0.0)};
}

Label TitleOver(const Rect2& frame, std::string title, double fontSize) {
  return {{frame.left, frame.top - 0.6 * fontSize}, std::move(title), look::kText, true};
}

}  // namespace simulator::layout
