/*
 * Works out once, when constructed, which sectors are selected and which are closed solids, so
 * that views can ask per sector and surface at the cost of a lookup. New sectors all start in one
 * colour until SetColour gives them their own, which Outlined then darkens for their lines.
 */
#include "simulator/picture/Marks.h"

#include <algorithm>
#include <cstdint>

#include "simulator/picture/Colours.h"

namespace simulator::layout {

namespace {

// An edge whichever way it runs, as one number: its two corners' indices.
uint64_t EdgeKey(int32_t a, int32_t b) {
  // Corners 5 and 2 give the same key as 2 and 5: 2 in the upper half, 5 in the lower.
  const auto [low, high] = std::minmax(a, b);
  return static_cast<uint64_t>(static_cast<uint32_t>(low)) << 32 | static_cast<uint32_t>(high);
}

// `edges` is room for the sector's edges, kept from one sector to the next.
bool Closed(const Sector& sector, std::vector<uint64_t>& edges) {
  if (!std::all_of(sector.vertices.begin(), sector.vertices.end(), Finite)) return false;
  edges.clear();
  for (const Surface& surface : sector.surfaces) {
    const size_t n = surface.vertices.size();
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i) edges.push_back(EdgeKey(surface.vertices[i], surface.vertices[(i + 1) % n]));
  }
  std::sort(edges.begin(), edges.end());
  // Sorting puts equal keys side by side, so each step of two must find a pair, with no third
  // equal key after it.
  for (size_t i = 0; i < edges.size(); i += 2)
    if (i + 1 == edges.size() || edges[i] != edges[i + 1] || (i + 2 < edges.size() && edges[i + 2] == edges[i]))
      return false;
  // A sector without surfaces has no unpaired edge, yet encloses nothing.
  return !edges.empty();
}

}  // namespace

Marks::Marks(const Document& document, Shown shown)
    : shown_(shown),
      made_(document.level.SectorsBeforeEdit()),
      current_(document.currentSector),
      selected_(static_cast<size_t>(document.level.SectorCount()), false),
      colours_(static_cast<size_t>(document.level.SectorCount() - made_), look::kNewSectors[0]) {
  for (int32_t s : document.selection)
    if (s >= 0 && s < document.level.SectorCount()) selected_[static_cast<size_t>(s)] = true;
  closed_.reserve(static_cast<size_t>(document.level.SectorCount()));
  std::vector<uint64_t> edges;
  for (int32_t s = 0; s < document.level.SectorCount(); ++s)
    closed_.push_back(Closed(document.level.GetSector(s), edges));
}

Polygon Marks::Outlined(int32_t s, int32_t surface) const {
  Polygon polygon;
  // Colour is asked only for new sectors, since colours_ has no entry below made_.
  polygon.line = IsCurrent(s) ? look::kCurrent : IsNew(s) ? OutlineColour(Colour(s)) : look::kLoadedLine;
  polygon.lineWidth = IsSelected(s) || IsCurrent(s) ? look::kSelectedLineWidth : look::kLineWidth;
  polygon.sector = s;
  polygon.surface = surface;
  return polygon;
}

}  // namespace simulator::layout
