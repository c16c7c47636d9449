#pragma once
// The order in which faces are painted so that a nearer one covers a farther one from every direction,
// also where faces pierce each other, a wide face lies beside a small one or faces overlap in a cycle: a
// binary space partition of the faces, each cut where it crosses the plane of another, walked back to
// front for the direction looked from.
//
// Which side of a plane a corner lies on is decided on integer coordinates (positions on a grid of
// 1/kGrid of the unit box), exactly, so that builds that differ in their floating point (x87 or SSE)
// cut and order the faces alike.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "simulator/model/Geometry.h"

namespace simulator::layout {

class DepthTree {
public:
  static constexpr double kGrid = 32768.0;

  // A face, or a part of one where a plane cut it.
  struct Piece {
    int32_t face = 0;                   // its number among the faces given
    std::span<const Vec3> corners;      // in the face's own order
    std::span<const uint8_t> ownEdges;  // per corner: whether its edge to the next lies on the face's outline
  };

  // Faces' corners, one face after another.
  class FaceList {
  public:
    void Add(std::span<const Vec3> corners) {
      corners_.insert(corners_.end(), corners.begin(), corners.end());
      ends_.push_back(corners_.size());
    }
    size_t Count() const { return ends_.size(); }
    std::span<const Vec3> Corners(size_t face) const {
      const size_t first = face ? ends_[face - 1] : 0;
      return std::span(corners_).subspan(first, ends_[face] - first);
    }
    // The same corners, bit for bit.
    bool Same(const FaceList& other) const;

  private:
    std::vector<Vec3> corners_;
    std::vector<size_t> ends_;  // where each face's corners end in corners_
  };

  // The faces' corners, within [-1, 1] on every axis; faces of none are left out.
  explicit DepthTree(const FaceList& faces);

  // The tree of these faces: one made before for the very same faces, when it is among the few kept,
  // else a new one, kept in place of the one used longest ago. A tree depends on the faces alone, not on
  // where they are seen from, so a level that has not changed is cut once however often it is seen, and
  // a view turned or moved costs a walk. Safe to call from several threads.
  static std::shared_ptr<const DepthTree> Of(const FaceList& faces);

  // Every piece, the farthest from a viewer looking from `towards` first. Pieces of faces in one plane
  // come in the order of their faces' numbers.
  template <typename Visit>
  void BackToFront(const Vec3& towards, Visit visit) const {
    // Depth first without recursion (a tree of many faces may be deep): a node is met twice, first to
    // queue its far side, then, once that is done, to give its own pieces and queue its near side.
    std::vector<std::pair<int32_t, bool>> stack;
    if (!nodes_.empty()) stack.emplace_back(0, false);
    while (!stack.empty()) {
      const auto [n, farDone] = stack.back();
      stack.pop_back();
      const Node& node = nodes_[static_cast<size_t>(n)];
      // Seen edge on (within rounding: a direction along an axis comes out of sines and cosines), either
      // order draws the same; the front first, whatever the build's rounding.
      const double along = node.normal.x * towards.x + node.normal.y * towards.y + node.normal.z * towards.z;
      const bool frontIsNear = along >= -1e-9 * node.size;
      const int32_t nearSide = frontIsNear ? node.front : node.back, farSide = frontIsNear ? node.back : node.front;
      if (!farDone) {
        stack.emplace_back(n, true);
        if (farSide >= 0) stack.emplace_back(farSide, false);
        continue;
      }
      for (uint32_t piece = node.first; piece < node.first + node.count; ++piece) {
        const Stored& stored = stored_[piece];
        visit(Piece{stored.face, std::span(corners_).subspan(stored.first, stored.count),
                    std::span(ownEdges_).subspan(stored.first, stored.count)});
      }
      if (nearSide >= 0) stack.emplace_back(nearSide, false);
    }
  }

  size_t PieceCount() const { return stored_.size(); }

private:
  struct Grid {
    int64_t x, y, z;
  };
  // A piece while the tree is made.
  struct Part {
    int32_t face = 0;
    std::vector<Vec3> corners;
    std::vector<bool> ownEdges;
  };
  // A piece in the finished tree: its corners and edges are those from `first` on in corners_ and ownEdges_.
  struct Stored {
    int32_t face;
    uint32_t first, count;
  };
  // n . p = offset, in grid units; a corner within `tolerance` of it counts as on it.
  struct Plane {
    int64_t nx = 0, ny = 0, nz = 0, offset = 0, tolerance = 0;
    bool Degenerate() const { return nx == 0 && ny == 0 && nz == 0; }
  };
  struct Node {
    Vec3 normal;                    // the plane's, as a direction to compare the viewer's with
    double size = 0;                // the normal's largest component
    std::vector<size_t> parts;      // those in the plane, by face number, while the tree is made
    uint32_t first = 0, count = 0;  // then its pieces in stored_
    int32_t back = -1, front = -1;
  };

  static Plane PlaneOf(const std::vector<Grid>& corners);
  // -1, 0 or 1 for a corner behind, on or in front of the plane.
  static int Side(const Plane& plane, const Grid& corner);
  // Where the parts go with that plane: how many it would cut, and how many lie on either side.
  struct Count {
    size_t cut = 0, back = 0, front = 0;
  };
  Count Classify(const Plane& plane, const std::vector<size_t>& parts) const;
  // Cuts the part in two along the plane, into a part behind it and a part in front.
  void Cut(size_t part, const Plane& plane, std::vector<size_t>& back, std::vector<size_t>& front);
  void Build(std::vector<size_t> parts);
  // Stores the parts node by node, each node before its back and its front side, so that every side's
  // pieces lie together in memory, whichever way the tree is walked.
  void Store();

  std::vector<Part> parts_;              // while the tree is made
  std::vector<std::vector<Grid>> grid_;  // each part's corners on the grid, while the tree is made
  std::vector<Plane> planes_;            // each face's plane, by face number
  std::vector<Node> nodes_;
  std::vector<Stored> stored_;
  std::vector<Vec3> corners_;
  std::vector<uint8_t> ownEdges_;
};

}  // namespace simulator::layout
