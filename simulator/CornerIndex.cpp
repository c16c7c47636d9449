/*
 * Keeps three tables in step: the slot of each filed surface, the ring of corners held in that
 * slot, and the grid cells in which those corners are filed with a copy of the slot number.
 * Replace always removes a surface's old entries first, and Remove finds the cells to clean from
 * the stored ring, so a ring must not change while its corners are filed.
 */
#include "simulator/CornerIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace simulator {

namespace {

constexpr double kCellsPerUnit = 65536.0;
// Lookups reach twice the tolerance, so that a distance that rounds down to the tolerance is still found.
constexpr double kReach = 2 * kAdjoinTolerance;

// Cell n covers n - 0.5 up to n + 0.5 in units of 2^-16, so 1.0 lies in the middle of cell 65536.
// Zero needs a single sign because cells are hashed by their bits, and equal keys must hash alike.
double CellOf(double v) { return std::floor(v * kCellsPerUnit + 0.5) + 0.0; }  // + 0.0 folds -0.0 into 0.0

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The one or two cells along an axis that a coordinate within reach of v may lie in.
int NearCells(double v, double out[2]) {
  // The reach of 2e-9 is far less than a cell's width of about 1.5e-5, so the two ends lie in the
  // same cell or in neighbours.
  out[0] = CellOf(v - kReach);
  out[1] = CellOf(v + kReach);
  return out[0] == out[1] ? 1 : 2;
}

size_t Mix(size_t seed, uint64_t value) {
  value *= 0x9E3779B97F4A7C15ull;
  // Doubles holding small whole numbers differ only in their high bits, and multiplication carries
  // differences only upwards, so the high half is folded down into the low bits.
  return seed ^ (static_cast<size_t>(value ^ (value >> 32)) + 0x7F4A7C15u + (seed << 6) + (seed >> 2));
}

}  // namespace

// An infinite coordinate does not match even itself, since the difference is NaN and the
// comparison fails.
bool SamePosition(const Vec3& a, const Vec3& b) {
  return std::fabs(a.x - b.x) <= kAdjoinTolerance && std::fabs(a.y - b.y) <= kAdjoinTolerance &&
         std::fabs(a.z - b.z) <= kAdjoinTolerance;
}

size_t CornerIndex::CellHash::operator()(const Cell& c) const noexcept {
  size_t h = Mix(0, std::bit_cast<uint64_t>(c.x));
  h = Mix(h, std::bit_cast<uint64_t>(c.y));
  return Mix(h, std::bit_cast<uint64_t>(c.z));
}

size_t CornerIndex::RefHash::operator()(const SurfaceRef& r) const noexcept {
  return Mix(static_cast<uint32_t>(r.sector), static_cast<uint32_t>(r.surface));
}

CornerIndex::Cell CornerIndex::CellAt(const Vec3& p) { return {CellOf(p.x), CellOf(p.y), CellOf(p.z)}; }

void CornerIndex::Remove(SurfaceRef ref) {
  const auto slot = slots_.find(ref);
  if (slot == slots_.end()) return;
  std::vector<Vec3>& ring = rings_[slot->second];
  for (const Vec3& p : ring) {
    auto bucket = cells_.find(CellAt(p));
    if (bucket == cells_.end()) continue;  // a cell holding several of its corners, already emptied
    auto& corners = bucket->second;
    std::erase_if(corners, [&](const Corner& c) { return c.surface == ref; });
    if (corners.empty()) cells_.erase(bucket);
  }
  ring.clear();
  // The slot number is read through the iterator, so this must come before the erase.
  freeRings_.push_back(slot->second);
  slots_.erase(slot);
}

void CornerIndex::Replace(SurfaceRef ref, std::span<const Vec3> corners) {
  Remove(ref);
  // Tested after Remove, so an empty or non-finite list leaves the surface unfiled rather than
  // under its old corners.
  if (corners.empty() || !std::all_of(corners.begin(), corners.end(), Finite)) return;
  uint32_t slot = 0;
  if (freeRings_.empty()) {
    slot = static_cast<uint32_t>(rings_.size());
    rings_.emplace_back();
  } else {
    slot = freeRings_.back();
    freeRings_.pop_back();
  }
  rings_[slot].assign(corners.begin(), corners.end());
  slots_.emplace(ref, slot);
  const size_t n = corners.size();
  // Adding n before subtracting keeps the unsigned index from wrapping: for n = 4, corner 0 gets
  // (0 + 4 - 1) % 4 = 3.
  for (size_t i = 0; i < n; ++i)
    cells_[CellAt(corners[i])].push_back({ref, static_cast<int32_t>(i), slot, corners[(i + n - 1) % n]});
}

void CornerIndex::ForEachNear(const Vec3& point, const std::function<void(const Corner&)>& visit) const {
  if (!Finite(point)) return;
  double xs[2], ys[2], zs[2];
  const int nx = NearCells(point.x, xs), ny = NearCells(point.y, ys), nz = NearCells(point.z, zs);
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      for (int k = 0; k < nz; ++k) {
        // NearCells never returns the same cell twice, so no corner is visited twice. The visitor
        // must not call Replace, which could invalidate the bucket being walked.
        const auto bucket = cells_.find(Cell{xs[i], ys[j], zs[k]});
        if (bucket == cells_.end()) continue;
        for (const Corner& corner : bucket->second) visit(corner);
      }
}

}  // namespace simulator
