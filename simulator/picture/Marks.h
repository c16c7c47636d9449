#pragma once
// What every view marks: which sectors are new, selected, current and closed, which are shown, the colours
// of the new ones, the outlines that follow, and where an adjoin is marked.

#include <cstdint>
#include <vector>

#include "simulator/model/Document.h"
#include "simulator/picture/Scene.h"

namespace simulator::layout {

class Marks {
public:
  Marks(const Document& document, Shown shown);

  int32_t Made() const { return made_; }
  bool IsNew(int32_t s) const { return s >= made_; }
  bool IsSelected(int32_t s) const { return selected_[static_cast<size_t>(s)]; }
  bool IsCurrent(int32_t s) const { return s == current_; }
  // Whether every edge of the sector's surfaces is shared by exactly two of them and every corner can be
  // drawn: then the sector is a closed solid, and a face of it turned away from the viewer always lies
  // under its own front faces.
  bool IsClosed(int32_t s) const { return closed_[static_cast<size_t>(s)]; }
  // Whether the views draw the sector, and whether they draw its outline alone (a selected sector of the
  // level as loaded, when only the new ones show).
  bool IsShown(int32_t s) const {
    return shown_ == Shown::All || (shown_ == Shown::Loaded ? !IsNew(s) : IsNew(s) || IsSelected(s));
  }
  bool IsOutlinedOnly(int32_t s) const { return shown_ == Shown::New && !IsNew(s); }
  bool ShowsNew() const { return shown_ != Shown::Loaded; }
  Rgb Colour(int32_t s) const { return colours_[static_cast<size_t>(s - made_)]; }
  void SetColour(int32_t s, Rgb colour) { colours_[static_cast<size_t>(s - made_)] = colour; }
  // The new sectors' colours, from Made() on; and those of a layout before, taken over when they are as
  // many as the new sectors, whether they were.
  const std::vector<Rgb>& Colours() const { return colours_; }
  bool TakeColours(const std::vector<Rgb>& colours) {
    if (colours.size() != colours_.size()) return false;
    colours_ = colours;
    return true;
  }

  // The outline of the sector's surfaces: the current sector's red, a new one's a darker shade of its colour.
  Polygon Outlined(int32_t s, int32_t surface) const;

private:
  Shown shown_;
  int32_t made_, current_;
  std::vector<bool> selected_, closed_;
  std::vector<Rgb> colours_;  // of the new sectors, from Made() on
};

// Whether the surface's adjoin is marked at this surface. The two surfaces of an adjoin lie on each other,
// so only one is marked: the later in painting order among faces of one depth, the larger reference.
inline bool MarksAdjoin(SurfaceRef ref, const Surface& surface) { return surface.adjoin && *surface.adjoin < ref; }

}  // namespace simulator::layout
