#pragma once
// A hash of surface corner positions, so that finding the surface with given corners costs the same in a
// level of fifty thousand sectors as in one of ten.
//
// Space is cut into cubic cells 2^-16 units wide (a power of two, so a coordinate's cell is exact), centred
// on the multiples of 2^-16, so that the round coordinates levels are made of lie in the middle of a cell.
// Each corner of a surface is filed under its cell, together with the corner before it, so that a search
// can rule out most surfaces that share one corner without fetching all of theirs. Two positions within
// the tolerance of each other may still fall into neighbouring cells, so a lookup visits every cell that a
// point within the tolerance could lie in: one cell, or up to eight next to a cell boundary.
//
// In a large level a search is bound by memory latency, not by arithmetic: it reads one cell and the
// ring of the one surface that matches, each reached without a second hash lookup.

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

namespace simulator {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct SurfaceRef {
  int32_t sector = 0;
  int32_t surface = 0;
  friend auto operator<=>(const SurfaceRef&, const SurfaceRef&) = default;
};

// Positions that the adjoin search counts as the same: each coordinate within this distance.
inline constexpr double kAdjoinTolerance = 1e-9;
bool SamePosition(const Vec3& a, const Vec3& b);

class CornerIndex {
public:
  // Files the surface under its corners, replacing what it was filed under before. A surface with a
  // corner that is not finite is not filed: it cannot be the same position as anything.
  void Replace(SurfaceRef ref, std::span<const Vec3> corners);

  struct Corner {
    SurfaceRef surface;
    int32_t index;    // its position in the surface's list
    uint32_t ring;    // where the surface's corners are kept (see Ring)
    Vec3 previous;    // the position of the corner before it, cyclically
  };

  // Calls visit for every filed corner in a cell near the point: a superset of the corners at that
  // position within the tolerance, in no particular order.
  void ForEachNear(const Vec3& point, const std::function<void(const Corner&)>& visit) const;

  // The corners the surface of a visited corner was filed with, in its order.
  const std::vector<Vec3>& Ring(const Corner& corner) const { return rings_[corner.ring]; }

private:
  struct Cell {
    double x, y, z;  // cell coordinates as whole numbers; doubles, so no coordinate can overflow them
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  struct CellHash {
    size_t operator()(const Cell& c) const noexcept;
  };
  struct RefHash {
    size_t operator()(const SurfaceRef& r) const noexcept;
  };

  static Cell CellAt(const Vec3& p);
  void Remove(SurfaceRef ref);

  std::unordered_map<Cell, std::vector<Corner>, CellHash> cells_;
  // The filed corners of each surface, by slot; a slot let go is reused by the next surface filed.
  std::vector<std::vector<Vec3>> rings_;
  std::vector<uint32_t> freeRings_;
  std::unordered_map<SurfaceRef, uint32_t, RefHash> slots_;
};

}  // namespace simulator
