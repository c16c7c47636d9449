#pragma once
// An index of surfaces by their corner positions, so that finding the surface whose corners are given
// ones in the opposite order costs the same in a level of fifty thousand sectors as in one of ten.
//
// Space is cut into cubic cells 2^-16 units wide (a power of two, so a coordinate's cell is exact), centred
// on the multiples of 2^-16, so that the round coordinates levels are made of lie in the middle of a cell.
// A surface is filed once, under a key made of its ring of corner cells: the sum of a hash of each directed
// edge (cell, next cell), which does not depend on where the ring starts, and from which the key of the
// reversed ring follows edge by edge. A search is then one probe of a flat open-addressing table and a
// check of the few rings found there.
//
// Two positions within the tolerance of each other may fall into neighbouring cells; so a corner that lies
// that close to a cell boundary files its surface under the key of each cell it may be taken for. A surface
// with more such corners than kMaxKeys covers is kept on a short list that every search checks instead.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "simulator/model/Geometry.h"

namespace simulator {

// Positions that the adjoin search counts as the same: each coordinate within this distance.
inline constexpr double kAdjoinTolerance = 1e-9;
bool SamePosition(const Vec3& a, const Vec3& b);

class CornerIndex {
public:
  // Files the surface under its corners, replacing what it was filed under before. A surface of fewer than
  // three corners, or with a corner that is not finite, is not filed: it can never be found.
  void Replace(SurfaceRef ref, std::span<const Vec3> corners);

  // The filed surface outside `sector` whose corners are `corners` in the opposite cyclic order, each
  // within the tolerance; of several, the lowest reference.
  std::optional<SurfaceRef> FindReversed(std::span<const Vec3> corners, int32_t sector) const;

  // The most keys one surface is filed under; one with more corners near cell boundaries goes on the list.
  static constexpr size_t kMaxKeys = 16;

private:
  struct Span {
    uint32_t first = 0, count = 0;  // where in rings_ the filed corners are; count 0 when not filed
  };
  struct Entry {
    uint64_t key = 0;
    SurfaceRef ref;
    Span ring;  // ring.count 0 marks an empty slot
  };

  static size_t FiledKeys(std::span<const Vec3> ring, uint64_t keys[kMaxKeys]);
  size_t Home(uint64_t key) const { return static_cast<size_t>(key >> shift_); }
  void Insert(const Entry& entry);
  void Erase(uint64_t key, SurfaceRef ref);
  void File(SurfaceRef ref, Span ring);
  void Unfile(SurfaceRef ref, Span ring);
  void Compact();
  std::span<const Vec3> Ring(Span ring) const { return {rings_.data() + ring.first, ring.count}; }

  std::vector<Entry> table_;  // linear probing; a power of two long, at most half full
  unsigned shift_ = 64;       // 64 less the table's length in bits
  size_t entries_ = 0;
  std::vector<SurfaceRef> listed_;        // the surfaces filed under too many keys
  std::vector<Vec3> rings_;               // every filed surface's corners, one run each
  size_t unused_ = 0;                     // corners in rings_ that no surface owns any more
  std::vector<std::vector<Span>> filed_;  // by sector and surface
};

}  // namespace simulator
