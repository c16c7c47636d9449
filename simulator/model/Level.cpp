/*
 * Keeps sectors with their vertices and surfaces, refuses indices out of range with a LevelError,
 * and links surfaces of different sectors as adjoin partners. A surface holds indices into its
 * sector's vertices, so moving a vertex moves each surface that uses it. Edits do not reach the
 * corner index by themselves: a search takes the asked surface's corners as they are now, but
 * finds other surfaces by the corners they had at their last UpdateSurface or UpdateSector. A link
 * is stored in both surfaces, and Link and Unlink keep the two ends in step.
 */
#include "simulator/model/Level.h"

#include <limits>
#include <string>

#include "rtl/NumberText.h"

namespace simulator {

namespace {

// "sector index 7 is out of range (the level has 6 sectors)"
[[noreturn]] void OutOfRange(const char* what, const char* many, int64_t index, size_t count,
                             const std::string& owner) {
  throw LevelError(std::string(what) + " index " + std::to_string(index) + " is out of range (" + owner + " has " +
                   rtl::Counted(count, what, many) + ")");
}

// The index the next item will get. It is checked before the item is added, and the largest
// int32_t is itself refused, so the new count fits an int32_t as well as the index.
template <typename T>
int32_t NextIndex(const std::vector<T>& items, const char* what) {
  if (items.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw LevelError(std::string("too many ") + what);
  return static_cast<int32_t>(items.size());
}

std::string SectorName(int32_t sector) { return "sector " + std::to_string(sector); }

[[noreturn]] void BadPosition(SurfaceRef ref, int32_t position, size_t count) {
  throw LevelError("position " + std::to_string(position) + " is out of range (surface " + std::to_string(ref.surface) +
                   " of " + SectorName(ref.sector) + " has " + rtl::Counted(count, "vertex", "vertices") + ")");
}

}  // namespace

// A surface's current corners, held without a heap allocation for faces of up to kInline corners: the
// adjoin search reads them on every call.
class Level::CornerList {
public:
  CornerList(const Level& level, SurfaceRef ref) {
    const std::vector<Vec3>& vertices = level.GetSector(ref.sector).vertices;
    const std::vector<int32_t>& list = level.GetSurface(ref).vertices;
    Vec3* out = inline_;
    // A surface of 8 corners stays in inline_; one of 9 goes to spilled_.
    if (list.size() > kInline) {
      spilled_.resize(list.size());
      out = spilled_.data();
    }
    // The lookup needs no range check: InsertVertex admits only indices the sector has, and
    // nothing here removes vertices.
    for (size_t i = 0; i < list.size(); ++i) out[i] = vertices[static_cast<size_t>(list[i])];
    corners_ = {out, list.size()};
  }
  // corners_ points into this object's own inline_ or spilled_, so a copy would still view the
  // storage of the original.
  CornerList(const CornerList&) = delete;
  CornerList& operator=(const CornerList&) = delete;

  // NOLINTNEXTLINE(google-explicit-constructor): passed as is where the corner index takes a span
  operator std::span<const Vec3>() const { return corners_; }
  size_t size() const { return corners_.size(); }
  const Vec3& operator[](size_t i) const { return corners_[i]; }
  auto begin() const { return corners_.begin(); }
  auto end() const { return corners_.end(); }

private:
  static constexpr size_t kInline = 8;
  Vec3 inline_[kInline];
  std::vector<Vec3> spilled_;
  std::span<const Vec3> corners_;
};

const Sector& Level::GetSector(int32_t sector) const {
  if (sector < 0 || static_cast<size_t>(sector) >= sectors_.size())
    OutOfRange("sector", "sectors", sector, sectors_.size(), "the level");
  return sectors_[static_cast<size_t>(sector)];
}

const Surface& Level::GetSurface(SurfaceRef ref) const {
  const Sector& sector = GetSector(ref.sector);
  if (ref.surface < 0 || static_cast<size_t>(ref.surface) >= sector.surfaces.size())
    OutOfRange("surface", "surfaces", ref.surface, sector.surfaces.size(), SectorName(ref.sector));
  return sector.surfaces[static_cast<size_t>(ref.surface)];
}

// The range check stays in GetSector alone; the cast only takes off the const that GetSector put
// on, since this method runs on a Level that is not const.
Sector& Level::MutableSector(int32_t sector) { return const_cast<Sector&>(GetSector(sector)); }

Surface& Level::MutableSurface(SurfaceRef ref) { return const_cast<Surface&>(GetSurface(ref)); }

// Growing sectors_ may move the sectors in memory, so a reference from GetSector must not be kept
// across this call; indices stay good.
int32_t Level::AddSector() {
  const int32_t index = NextIndex(sectors_, "sectors");
  sectors_.emplace_back();
  return index;
}

int32_t Level::AddVertex(int32_t sector, Vec3 position) {
  auto& vertices = MutableSector(sector).vertices;
  const int32_t index = NextIndex(vertices, "vertices");
  vertices.push_back(position);
  return index;
}

int32_t Level::AddSurface(int32_t sector) {
  auto& surfaces = MutableSector(sector).surfaces;
  const int32_t index = NextIndex(surfaces, "surfaces");
  surfaces.emplace_back();
  return index;
}

void Level::InsertVertex(SurfaceRef ref, int32_t position, int32_t vertex) {
  const Sector& sector = GetSector(ref.sector);
  auto& list = MutableSurface(ref).vertices;
  if (vertex < 0 || static_cast<size_t>(vertex) >= sector.vertices.size())
    OutOfRange("vertex", "vertices", vertex, sector.vertices.size(), SectorName(ref.sector));
  // A position equal to the size appends: with 3 corners, 3 is accepted and 4 throws.
  if (position < 0 || static_cast<size_t>(position) > list.size()) BadPosition(ref, position, list.size());
  // Called only for its limit check. All checks come before the insert, so a refused call leaves
  // the list as it was.
  NextIndex(list, "surface vertices");
  list.insert(list.begin() + position, vertex);
}

const Vec3& Level::GetVertex(int32_t sector, int32_t vertex) const {
  const auto& vertices = GetSector(sector).vertices;
  if (vertex < 0 || static_cast<size_t>(vertex) >= vertices.size())
    OutOfRange("vertex", "vertices", vertex, vertices.size(), SectorName(sector));
  return vertices[static_cast<size_t>(vertex)];
}

int32_t Level::SurfaceVertex(SurfaceRef ref, int32_t position) const {
  const auto& list = GetSurface(ref).vertices;
  if (position < 0 || static_cast<size_t>(position) >= list.size()) BadPosition(ref, position, list.size());
  return list[static_cast<size_t>(position)];
}

void Level::SetVertex(int32_t sector, int32_t vertex, Vec3 position) {
  // Called for its range check, which throws before anything is written.
  GetVertex(sector, vertex);
  MutableSector(sector).vertices[static_cast<size_t>(vertex)] = position;
}

std::vector<Vec3> Level::Corners(SurfaceRef ref) const {
  const CornerList corners(*this, ref);
  return {corners.begin(), corners.end()};
}

// The temporary list lives until Replace returns, by which time the index has copied the corners.
void Level::UpdateSurface(SurfaceRef ref) { corners_.Replace(ref, CornerList(*this, ref)); }

void Level::UpdateSector(int32_t sector) {
  const auto surfaces = static_cast<int32_t>(GetSector(sector).surfaces.size());
  for (int32_t f = 0; f < surfaces; ++f) UpdateSurface({sector, f});
}

// The given normal takes the place of the computed one in Normal, even after vertices move, until
// nullopt is set.
void Level::SetAnsweredNormal(SurfaceRef ref, std::optional<Vec3> normal) {
  MutableSurface(ref).answeredNormal = normal;
}

void Level::MarkUnread(SurfaceRef ref) { MutableSurface(ref).unread = true; }

void Level::MarkUnread(int32_t sector) { MutableSector(sector).unread = true; }

Vec3 Level::Normal(SurfaceRef ref) const {
  // An answered normal is returned as it was set, without scaling it to unit length.
  if (const std::optional<Vec3>& answered = GetSurface(ref).answeredNormal) return *answered;
  const Vec3 n = NewellNormal(CornerList(*this, ref));
  const double length = Length(n);
  // Corners that enclose no area have no direction; the zero vector is returned rather than
  // dividing by zero.
  if (length == 0.0) return Vec3{};
  return Vec3{n.x / length, n.y / length, n.z / length};
}

// Passing the surface's own sector leaves that sector out of the search, so the result is one that
// Link accepts.
std::optional<SurfaceRef> Level::FindAdjoinPartner(SurfaceRef ref) const {
  return corners_.FindReversed(CornerList(*this, ref), ref.sector);
}

void Level::Unlink(SurfaceRef ref) {
  Surface& surface = MutableSurface(ref);
  if (!surface.adjoin) return;
  Surface& partner = MutableSurface(*surface.adjoin);
  // The partner is cleared only if it points back here; a link it has to some other surface stays.
  if (partner.adjoin == ref) partner.adjoin.reset();
  surface.adjoin.reset();
}

void Level::Link(SurfaceRef a, SurfaceRef b) {
  // Both references are checked before any link is undone, so a bad one throws with the existing
  // links intact.
  GetSurface(a);
  GetSurface(b);
  if (a.sector == b.sector) throw LevelError("a surface cannot adjoin a surface of its own sector");
  // Former partners are released first: if a was linked to c and b to d, c and d end up with no
  // partner.
  Unlink(a);
  Unlink(b);
  MutableSurface(a).adjoin = b;
  MutableSurface(b).adjoin = a;
}

// When no partner is found, a link the surface already has is kept. A partner found is taken even
// if it is linked elsewhere, and that link is undone.
std::optional<SurfaceRef> Level::Adjoin(SurfaceRef ref) {
  const std::optional<SurfaceRef> partner = FindAdjoinPartner(ref);
  if (partner) Link(ref, *partner);
  return partner;
}

}  // namespace simulator
