#pragma once
// The scene's three small views, top, front and side, each looking along an axis of the level.

#include <array>
#include <cstddef>
#include <cstdint>

#include "simulator/model/Document.h"
#include "simulator/picture/Marks.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/Views.h"

namespace simulator::layout {

// Where each view sits: columns and rows of equal cells, and the cell (column, row) of top, front, side.
struct Arrangement {
  int columns, rows;
  int cell[3][2];
};

// The three views in an area, at the largest common scale at which each fits its cell, in whichever
// arrangement allows the largest.
class Orthographic {
public:
  Orthographic(const Document& document, const Rect2& area, double fontSize);

  double Scale() const { return k_ / 2; }
  using Views = std::array<View, 3>;
  // Top, front and side, made together in `views`, whose lists keep their room: each walk over the level
  // serves all three.
  void Build(const Marks& marks, Views& views) const;

private:
  struct Projection;

  Rect2 Frame(const Arrangement& arrangement, int view) const;
  // The largest common scale (per half level unit) at which every view fits its cell.
  double ScaleFor(const Arrangement& arrangement) const;

  using Projections = std::array<Projection, 3>;
  Projection ProjectionFor(int view, const Rect2& frame) const;
  void Tint(const Marks& marks, const Projections& at, Views& views) const;
  void OutlinesAndAdjoins(const Marks& marks, const Projections& at, Views& views) const;

  const Level& level_;
  const Bounds bounds_;
  const Rect2 area_;
  const double fontSize_;
  const Arrangement* arrangement_;
  double k_ = 0;         // scene units per half level unit
  size_t surfaces_ = 0;  // in the whole level
};

}  // namespace simulator::layout
