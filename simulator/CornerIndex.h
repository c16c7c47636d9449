#pragma once
// A hash of surface corner positions, so that finding the surface with given corners costs the same in a
// level of fifty thousand sectors as in one of ten.
//
// Space is cut into cubic cells 2^-16 units wide (a power of two, so a coordinate's cell is exact). Each
// surface is filed under the cell of every one of its corners. Two positions within the tolerance of
// each other may still fall into neighbouring cells, so a lookup visits every cell that a point within
// the tolerance could lie in: one cell, or up to eight next to a cell boundary.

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

  // Calls visit once for every filed surface that has a corner in a cell near the point (a superset of
  // the surfaces with a corner at that position within the tolerance), lowest reference first, with the
  // corners it was filed with.
  void ForEachNear(const Vec3& point,
                   const std::function<void(SurfaceRef, const std::vector<Vec3>&)>& visit) const;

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

  static std::vector<Cell> CellsOf(std::span<const Vec3> corners);
  void Remove(SurfaceRef ref);

  std::unordered_map<Cell, std::vector<SurfaceRef>, CellHash> cells_;
  std::unordered_map<SurfaceRef, std::vector<Vec3>, RefHash> filed_;
};

}  // namespace simulator
