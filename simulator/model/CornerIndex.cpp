#include "simulator/model/CornerIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace simulator {

namespace {

constexpr double kCellsPerUnit = 65536.0;
// Filing reaches twice the tolerance, so that a distance that rounds down to the tolerance is still found.
constexpr double kReach = 2 * kAdjoinTolerance;

double CellOf(double v) { return std::floor(v * kCellsPerUnit + 0.5) + 0.0; }  // + 0.0 folds -0.0 into 0.0

// The one or two cells along an axis that a coordinate within reach of v may lie in.
int NearCells(double v, double out[2]) {
  out[0] = CellOf(v - kReach);
  out[1] = CellOf(v + kReach);
  return out[0] == out[1] ? 1 : 2;
}

// A 64-bit finaliser: every input bit affects every output bit.
uint64_t Mix(uint64_t v) {
  v ^= v >> 33;
  v *= 0xFF51AFD7ED558CCDull;
  v ^= v >> 33;
  v *= 0xC4CEB9FE1A85EC53ull;
  return v ^ (v >> 33);
}

// Cell coordinates are whole numbers kept as doubles, so that no coordinate can overflow them.
uint64_t CellHash(double x, double y, double z) {
  return Mix(Mix(Mix(std::bit_cast<uint64_t>(x)) + std::bit_cast<uint64_t>(y)) + std::bit_cast<uint64_t>(z));
}

uint64_t CellHash(const Vec3& p) { return CellHash(CellOf(p.x), CellOf(p.y), CellOf(p.z)); }

// The edge from cell a to cell b; not symmetric, so that a ring and its reverse have different keys.
uint64_t Edge(uint64_t a, uint64_t b) { return Mix(a * 0x9E3779B97F4A7C15ull + b); }

uint64_t SizeKey(size_t n) { return static_cast<uint64_t>(n) * 0xD6E8FEB86659FD93ull; }

// The key of the ring of cells; a sum over its edges, so the same from whichever corner it starts.
uint64_t RingKey(std::span<const uint64_t> cells) {
  uint64_t key = SizeKey(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) key += Edge(cells[i], cells[(i + 1) % cells.size()]);
  return key;
}

// The key that a ring of these corners in the opposite order is filed under, when none of them lies
// near a cell boundary; a surface filed near one is also filed under this key (see FiledKeys).
uint64_t ReversedKey(std::span<const Vec3> corners) {
  const uint64_t first = CellHash(corners[0]);
  uint64_t key = SizeKey(corners.size()), previous = first;
  for (size_t i = 1; i < corners.size(); ++i) {
    const uint64_t cell = CellHash(corners[i]);
    key += Edge(cell, previous);
    previous = cell;
  }
  return key + Edge(first, previous);
}

// Whether theirs holds mine's corners in the opposite cyclic order: mine[i] at theirs[(s - i) mod n].
bool Reversed(std::span<const Vec3> mine, std::span<const Vec3> theirs) {
  const size_t n = mine.size();
  if (theirs.size() != n) return false;
  for (size_t s = 0; s < n; ++s) {
    bool all = true;
    for (size_t i = 0; i < n && all; ++i) all = SamePosition(mine[i], theirs[(s + n - i) % n]);
    if (all) return true;
  }
  return false;
}

}  // namespace

bool SamePosition(const Vec3& a, const Vec3& b) {
  return std::fabs(a.x - b.x) <= kAdjoinTolerance && std::fabs(a.y - b.y) <= kAdjoinTolerance &&
         std::fabs(a.z - b.z) <= kAdjoinTolerance;
}

// Every key that a search for this ring's reverse may compute: one for each choice of cell for the
// corners that lie within reach of a cell boundary. None (0) when there are more than kMaxKeys.
size_t CornerIndex::FiledKeys(std::span<const Vec3> ring, uint64_t keys[kMaxKeys]) {
  struct Choice {
    size_t corner = 0;
    size_t count = 0;
    uint64_t cells[8] = {};
  };
  // Each choice offers at least two cells, so kMaxKeys = 16 combinations allow at most four of them.
  Choice choices[4];
  size_t choiceCount = 0, combinations = 1;
  std::vector<uint64_t> cells(ring.size());
  for (size_t i = 0; i < ring.size(); ++i) {
    double xs[2], ys[2], zs[2];
    const int nx = NearCells(ring[i].x, xs), ny = NearCells(ring[i].y, ys), nz = NearCells(ring[i].z, zs);
    if (nx * ny * nz == 1) {
      cells[i] = CellHash(xs[0], ys[0], zs[0]);
      continue;
    }
    combinations *= static_cast<size_t>(nx * ny * nz);
    if (combinations > kMaxKeys) return 0;
    Choice& choice = choices[choiceCount++];
    choice.corner = i;
    for (int a = 0; a < nx; ++a)
      for (int b = 0; b < ny; ++b)
        for (int c = 0; c < nz; ++c) choice.cells[choice.count++] = CellHash(xs[a], ys[b], zs[c]);
  }
  for (size_t k = 0; k < combinations; ++k) {
    size_t rest = k;
    for (size_t c = 0; c < choiceCount; ++c) {
      cells[choices[c].corner] = choices[c].cells[rest % choices[c].count];
      rest /= choices[c].count;
    }
    keys[k] = RingKey(cells);
  }
  std::sort(keys, keys + combinations);
  return static_cast<size_t>(std::unique(keys, keys + combinations) - keys);
}

void CornerIndex::Insert(const Entry& entry) {
  if ((entries_ + 1) * 2 > table_.size()) {
    std::vector<Entry> old(std::max<size_t>(16, 2 * table_.size()));
    old.swap(table_);
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(table_.size()));
    entries_ = 0;
    for (const Entry& e : old)
      if (e.ring.count != 0) Insert(e);
  }
  const size_t mask = table_.size() - 1;
  size_t i = Home(entry.key);
  while (table_[i].ring.count != 0) i = (i + 1) & mask;
  table_[i] = entry;
  ++entries_;
}

void CornerIndex::Erase(uint64_t key, SurfaceRef ref) {
  const size_t mask = table_.size() - 1;
  size_t hole = Home(key);
  while (table_[hole].key != key || table_[hole].ref != ref) hole = (hole + 1) & mask;
  // Close the gap: an entry further on moves back into it unless its home lies after the gap.
  for (size_t j = (hole + 1) & mask; table_[j].ring.count != 0; j = (j + 1) & mask) {
    if (((j - Home(table_[j].key)) & mask) >= ((j - hole) & mask)) {
      table_[hole] = table_[j];
      hole = j;
    }
  }
  table_[hole] = Entry{};
  --entries_;
}

void CornerIndex::File(SurfaceRef ref, Span ring) {
  uint64_t keys[kMaxKeys];
  const size_t count = FiledKeys(Ring(ring), keys);
  if (count == 0) listed_.push_back(ref);
  for (size_t k = 0; k < count; ++k) Insert({keys[k], ref, ring});
}

void CornerIndex::Unfile(SurfaceRef ref, Span ring) {
  uint64_t keys[kMaxKeys];
  const size_t count = FiledKeys(Ring(ring), keys);
  if (count == 0) std::erase(listed_, ref);
  for (size_t k = 0; k < count; ++k) Erase(keys[k], ref);
}

// Moves the filed rings together, dropping the corners of the rings replaced since.
void CornerIndex::Compact() {
  std::vector<Vec3> rings;
  rings.reserve(rings_.size() - unused_);
  for (auto& surfaces : filed_)
    for (Span& ring : surfaces) {
      if (ring.count == 0) continue;
      const auto corners = Ring(ring);
      ring.first = static_cast<uint32_t>(rings.size());
      rings.insert(rings.end(), corners.begin(), corners.end());
    }
  rings_.swap(rings);
  unused_ = 0;
  for (Entry& e : table_)
    if (e.ring.count != 0) e.ring = filed_[static_cast<size_t>(e.ref.sector)][static_cast<size_t>(e.ref.surface)];
}

void CornerIndex::Replace(SurfaceRef ref, std::span<const Vec3> corners) {
  const auto sector = static_cast<size_t>(ref.sector), surface = static_cast<size_t>(ref.surface);
  if (filed_.size() <= sector) filed_.resize(sector + 1);
  if (filed_[sector].size() <= surface) filed_[sector].resize(surface + 1);
  Span& ring = filed_[sector][surface];
  if (ring.count != 0) Unfile(ref, ring);
  if (corners.size() < 3 || !std::all_of(corners.begin(), corners.end(), Finite)) {
    unused_ += ring.count;
    ring = {};
  } else {
    if (ring.count != corners.size()) {  // a ring of another length goes to the end
      unused_ += ring.count;
      ring = {static_cast<uint32_t>(rings_.size()), static_cast<uint32_t>(corners.size())};
      rings_.resize(rings_.size() + corners.size());
    }
    std::copy(corners.begin(), corners.end(), rings_.begin() + ring.first);
    File(ref, ring);
  }
  if (unused_ > rings_.size() / 2) Compact();
}

std::optional<SurfaceRef> CornerIndex::FindReversed(std::span<const Vec3> corners, int32_t sector) const {
  if (corners.size() < 3) return std::nullopt;
  // A corner that is not finite falls in no cell anything is filed under, and matches no position.
  std::optional<SurfaceRef> best;
  const auto consider = [&](SurfaceRef ref, Span ring) {
    if (ref.sector != sector && (!best || ref < *best) && Reversed(corners, Ring(ring))) best = ref;
  };
  if (entries_ != 0) {
    const size_t mask = table_.size() - 1;
    const uint64_t key = ReversedKey(corners);
    for (size_t i = Home(key); table_[i].ring.count != 0; i = (i + 1) & mask)
      if (table_[i].key == key) consider(table_[i].ref, table_[i].ring);
  }
  for (const SurfaceRef& ref : listed_)
    consider(ref, filed_[static_cast<size_t>(ref.sector)][static_cast<size_t>(ref.surface)]);
  return best;
}

}  // namespace simulator
