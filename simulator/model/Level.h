#pragma once
// The level model of the simulated editor: sectors made of vertices and surfaces, and the adjoins between
// surfaces of different sectors. It knows geometry only; the automation objects translate calls into it.
//
// Indices are 32-bit and count from 0 in the order things were added; nothing is ever removed, so an
// index once handed out stays valid. Changes to vertices and surfaces are visible at once, but the
// adjoin search sees a surface's corners as they were at its sector's or its own last update, the way
// the editor's "Update" makes changes take effect.

#include <cstdint>
#include <optional>
#include <vector>

#include "rtl/Exception.h"
#include "simulator/model/CornerIndex.h"
#include "simulator/model/Geometry.h"

namespace simulator {

// An index that does not name an existing sector, surface, vertex or list position. The message says
// which index and the valid range, and reads well as an automation error description.
class LevelError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

struct Surface {
  std::vector<int32_t> vertices;     // indices into the sector's vertices, in the surface's own order
  std::optional<SurfaceRef> adjoin;  // the surface of another sector this one is linked with
  // In a level made from a recording: the normal the editor answered, which then is the surface's normal
  // whatever its corners; and whether its corners were never read (it then has none here).
  std::optional<Vec3> answeredNormal;
  bool unread = false;
};

struct Sector {
  std::vector<Vec3> vertices;
  std::vector<Surface> surfaces;
  // In a level made from a recording: whether its surfaces were never read (it then has none here), and it
  // has its vertices when those were read, none when the sector stands in for the others' indices.
  bool unread = false;
};

class Level {
public:
  int32_t SectorCount() const { return static_cast<int32_t>(sectors_.size()); }
  const Sector& GetSector(int32_t sector) const;
  const Surface& GetSurface(SurfaceRef ref) const;
  const Vec3& GetVertex(int32_t sector, int32_t vertex) const;
  // The sector vertex index at that position of the surface's list.
  int32_t SurfaceVertex(SurfaceRef ref, int32_t position) const;

  // Sectors from SectorsBeforeEdit() on were made after the level was loaded (pictures highlight them).
  int32_t SectorsBeforeEdit() const { return sectorsBeforeEdit_; }
  void MarkUnedited() { sectorsBeforeEdit_ = SectorCount(); }

  int32_t AddSector();
  int32_t AddVertex(int32_t sector, Vec3 position);
  int32_t AddSurface(int32_t sector);
  // Puts the sector's vertex at that position of the surface's list; position may be the list's length.
  void InsertVertex(SurfaceRef ref, int32_t position, int32_t vertex);
  // Moves a vertex; no automation member does this, tests and files do.
  void SetVertex(int32_t sector, int32_t vertex, Vec3 position);
  // What a level made from a recording says of what it holds (Surface::answeredNormal and the unread marks).
  void SetAnsweredNormal(SurfaceRef ref, std::optional<Vec3> normal);
  void MarkUnread(SurfaceRef ref);
  void MarkUnread(int32_t sector);

  // Make the sector's (or one surface's) current corners the ones the adjoin search sees.
  void UpdateSector(int32_t sector);
  void UpdateSurface(SurfaceRef ref);

  // The normal an editor answered when the level holds one; else Newell's method over the surface's
  // corners, scaled to unit length, and the zero vector when the corners enclose no area (fewer than
  // three, collinear or coincident).
  Vec3 Normal(SurfaceRef ref) const;

  // The surface of another sector whose last updated corners are this surface's current corners in the
  // opposite cyclic order, each coordinate within kAdjoinTolerance. Of several, the lowest reference.
  std::optional<SurfaceRef> FindAdjoinPartner(SurfaceRef ref) const;
  // Links the surface with its partner both ways, unlinking whatever either was linked with before.
  // Returns the partner, or nothing (and changes nothing) when there is none.
  std::optional<SurfaceRef> Adjoin(SurfaceRef ref);
  void Link(SurfaceRef a, SurfaceRef b);

  std::vector<Vec3> Corners(SurfaceRef ref) const;

private:
  class CornerList;

  Sector& MutableSector(int32_t sector);
  Surface& MutableSurface(SurfaceRef ref);
  void Unlink(SurfaceRef ref);

  std::vector<Sector> sectors_;
  int32_t sectorsBeforeEdit_ = 0;
  CornerIndex corners_;
};

}  // namespace simulator
