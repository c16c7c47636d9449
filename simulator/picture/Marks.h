#pragma once
// What every view marks: which sectors are new, selected, current and closed, the colours of the new ones,
// the outlines that follow, and where an adjoin is marked.

#include <cstdint>
#include <vector>

#include "simulator/model/Document.h"
#include "simulator/picture/Scene.h"

namespace simulator::layout {

class Marks {
public:
  explicit Marks(const Document& document);

  int32_t Made() const { return made_; }
  bool IsNew(int32_t s) const { return s >= made_; }
  bool IsSelected(int32_t s) const { return selected_[static_cast<size_t>(s)]; }
  bool IsCurrent(int32_t s) const { return s == current_; }
  // Whether every edge of the sector's surfaces is shared by exactly two of them and every corner can be
  // drawn: then the sector is a closed solid, and a face of it turned away from the viewer always lies
  // under its own front faces.
  bool IsClosed(int32_t s) const { return closed_[static_cast<size_t>(s)]; }
  Rgb Colour(int32_t s) const { return colours_[static_cast<size_t>(s - made_)]; }
  void SetColour(int32_t s, Rgb colour) { colours_[static_cast<size_t>(s - made_)] = colour; }

  // The outline of the sector's surfaces: the current sector's red, a new one's a darker shade of its colour.
  Polygon Outlined(int32_t s, int32_t surface) const;

private:
  int32_t made_, current_;
  std::vector<bool> selected_, closed_;
  std::vector<Rgb> colours_;  // of the new sectors, from Made() on
};

// Whether the surface's adjoin is marked at this surface. The two surfaces of an adjoin lie on each other,
// so only one is marked: the later in painting order among faces of one depth, the larger reference.
inline bool MarksAdjoin(SurfaceRef ref, const Surface& surface) { return surface.adjoin && *surface.adjoin < ref; }

}  // namespace simulator::layout
