#include "simulator/picture/DepthTree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "simulator/picture/Kept.h"

namespace simulator::layout {

namespace {

// At most this many corners make a face's plane: their sums stay within 64 bits on the grid.
constexpr size_t kMostPlaneCorners = 4096;
// How many of a node's faces are tried as its plane, each against how many of its pieces (evenly spaced)
// at most: enough to tell a plane that cuts much from one that cuts little, at a cost that stays the same
// however many pieces the node holds.
constexpr size_t kCandidates = 5, kSample = 64;
// A node of so few pieces takes the plane of its first face that has one, untried: what a better plane
// would save there costs more to find than it saves.
constexpr size_t kFew = 16;

// How many trees Of keeps: the one in use and the one before, for a view turned back across a plane
// where the faces turned away on closed new sectors (which are left out) change, or a choice of the
// sectors shown undone. A tree takes about 2 kB a sector, so no more are kept.
constexpr size_t kKept = 2;

int64_t OnGrid(double v) { return std::llround(std::clamp(v, -1.0, 1.0) * DepthTree::kGrid); }

Vec3 Between(const Vec3& a, const Vec3& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

bool DepthTree::FaceList::Same(const FaceList& other) const {
  return ends_ == other.ends_ &&
         (corners_.empty() || std::memcmp(corners_.data(), other.corners_.data(), corners_.size() * sizeof(Vec3)) == 0);
}

DepthTree::DepthTree(const FaceList& faces) {
  std::vector<size_t> all;
  planes_.resize(faces.Count());
  for (size_t f = 0; f < faces.Count(); ++f) {
    const std::span<const Vec3> corners = faces.Corners(f);
    if (corners.empty()) continue;
    Part part{static_cast<int32_t>(f), {corners.begin(), corners.end()}, std::vector<bool>(corners.size(), true)};
    std::vector<Grid> grid;
    grid.reserve(corners.size());
    for (const Vec3& p : corners) grid.push_back({OnGrid(p.x), OnGrid(p.y), OnGrid(p.z)});
    planes_[f] = PlaneOf(grid);
    all.push_back(parts_.size());
    parts_.push_back(std::move(part));
    grid_.push_back(std::move(grid));
  }
  Build(std::move(all));
  Store();
}

std::shared_ptr<const DepthTree> DepthTree::Of(const FaceList& faces) {
  static Kept<FaceList, DepthTree> kept(kKept);
  return kept.Of(
      faces, [](const FaceList& a, const FaceList& b) { return a.Same(b); },
      [](const FaceList& given) { return DepthTree(given); });
}

DepthTree::Plane DepthTree::PlaneOf(const std::vector<Grid>& corners) {
  // Newell's normal, over evenly spaced corners of a face with very many.
  const size_t step = (corners.size() + kMostPlaneCorners - 1) / kMostPlaneCorners;
  Plane plane;
  for (size_t i = 0; i < corners.size(); i += step) {
    const Grid& p = corners[i];
    const Grid& q = corners[i + step < corners.size() ? i + step : 0];
    plane.nx += (p.y - q.y) * (p.z + q.z);
    plane.ny += (p.z - q.z) * (p.x + q.x);
    plane.nz += (p.x - q.x) * (p.y + q.y);
  }
  // Through the mean of the corners, which for a face not quite flat lies between them.
  int64_t sum = 0, count = 0;
  for (size_t i = 0; i < corners.size(); i += step, ++count)
    sum += plane.nx * corners[i].x + plane.ny * corners[i].y + plane.nz * corners[i].z;
  plane.offset = sum / count;
  // About two grid steps, whichever way the plane lies.
  plane.tolerance = 2 * (std::abs(plane.nx) + std::abs(plane.ny) + std::abs(plane.nz));
  return plane;
}

int DepthTree::Side(const Plane& plane, const Grid& corner) {
  const int64_t s = plane.nx * corner.x + plane.ny * corner.y + plane.nz * corner.z - plane.offset;
  return s > plane.tolerance ? 1 : s < -plane.tolerance ? -1 : 0;
}

DepthTree::Count DepthTree::Classify(const Plane& plane, const std::vector<size_t>& pieces) const {
  Count count;
  for (const size_t piece : pieces) {
    bool back = false, front = false;
    for (const Grid& corner : grid_[piece]) {
      const int side = Side(plane, corner);
      back = back || side < 0;
      front = front || side > 0;
    }
    count.cut += back && front;
    count.back += back && !front;
    count.front += front && !back;
  }
  return count;
}

void DepthTree::Cut(size_t piece, const Plane& plane, std::vector<size_t>& back, std::vector<size_t>& front) {
  const Part whole = parts_[piece];
  const std::vector<Grid> grid = grid_[piece];
  const size_t n = whole.corners.size();
  std::vector<int64_t> distance(n);
  std::vector<int> side(n);
  for (size_t i = 0; i < n; ++i) {
    const Grid& g = grid[i];
    distance[i] = plane.nx * g.x + plane.ny * g.y + plane.nz * g.z - plane.offset;
    side[i] = Side(plane, g);
  }
  Part parts[2] = {{whole.face, {}, {}}, {whole.face, {}, {}}};  // behind, in front
  std::vector<Grid> partGrids[2];
  const auto add = [&](int part, const Vec3& at, const Grid& g, bool own) {
    parts[part].corners.push_back(at);
    parts[part].ownEdges.push_back(own);
    partGrids[part].push_back(g);
  };
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const bool own = whole.ownEdges[i];
    // A corner's edge to the next corner of its part lies along the face's edge when the next one is on
    // that edge too: the edge's far end on the same side or on the plane, or where the edge crosses it.
    if (side[i] <= 0) add(0, whole.corners[i], grid[i], own && (side[j] <= 0 || side[i] < 0));
    if (side[i] >= 0) add(1, whole.corners[i], grid[i], own && (side[j] >= 0 || side[i] > 0));
    if (side[i] * side[j] < 0) {
      const double t = static_cast<double>(distance[i]) / static_cast<double>(distance[i] - distance[j]);
      const Vec3 at = Between(whole.corners[i], whole.corners[j], t);
      const Grid g{OnGrid(at.x), OnGrid(at.y), OnGrid(at.z)};
      // Where the edge enters a part its edge goes on to the far end; where it leaves, along the cut.
      add(0, at, g, own && side[j] < 0);
      add(1, at, g, own && side[j] > 0);
    }
  }
  for (int part = 0; part < 2; ++part) {
    if (parts[part].corners.size() < 3) continue;
    const size_t index = part == 0 && parts[1].corners.size() < 3 ? piece : parts_.size();
    std::vector<size_t>& to = part == 0 ? back : front;
    if (index == piece) {
      parts_[piece] = std::move(parts[part]);
      grid_[piece] = std::move(partGrids[part]);
    } else {
      parts_.push_back(std::move(parts[part]));
      grid_.push_back(std::move(partGrids[part]));
    }
    to.push_back(index);
  }
}

void DepthTree::Build(std::vector<size_t> all) {
  if (all.empty()) return;
  // Nodes to make: the pieces each holds, and where its number goes in the node above.
  struct Work {
    std::vector<size_t> pieces;
    int32_t parent;
    bool front;
  };
  std::vector<Work> work;
  work.push_back({std::move(all), -1, false});
  while (!work.empty()) {
    Work job = std::move(work.back());
    work.pop_back();
    const auto n = static_cast<int32_t>(nodes_.size());
    nodes_.emplace_back();
    if (job.parent >= 0)
      (job.front ? nodes_[static_cast<size_t>(job.parent)].front : nodes_[static_cast<size_t>(job.parent)].back) = n;
    // The plane of the candidate that cuts fewest pieces and parts the rest most evenly.
    const Plane* best = nullptr;
    size_t bestScore = 0;
    const size_t step = std::max<size_t>(job.pieces.size() / kCandidates, 1);
    std::vector<size_t> sample;
    for (size_t i = 0, every = std::max<size_t>(job.pieces.size() / kSample, 1); i < job.pieces.size(); i += every)
      sample.push_back(job.pieces[i]);
    for (size_t i = 0; i < job.pieces.size(); i += step) {
      const Plane& plane = planes_[static_cast<size_t>(parts_[job.pieces[i]].face)];
      if (plane.Degenerate()) continue;
      if (job.pieces.size() <= kFew) {
        best = &plane;
        break;
      }
      const Count count = Classify(plane, sample);
      const size_t score =
          8 * count.cut + (count.back > count.front ? count.back - count.front : count.front - count.back);
      if (!best || score < bestScore) {
        best = &plane;
        bestScore = score;
      }
    }
    std::vector<size_t> back, front, on;
    for (const size_t piece : job.pieces) {
      if (!best) {  // none has a plane: faces with no area, in the order given
        on.push_back(piece);
        continue;
      }
      bool behind = false, before = false;
      for (const Grid& corner : grid_[piece]) {
        const int side = Side(*best, corner);
        behind = behind || side < 0;
        before = before || side > 0;
      }
      // A point or a line covers nothing: it is drawn on one side, whole.
      if (behind && before && grid_[piece].size() >= 3) Cut(piece, *best, back, front);
      else (before ? front : behind ? back : on).push_back(piece);
    }
    std::sort(on.begin(), on.end(), [&](size_t a, size_t b) {
      return parts_[a].face != parts_[b].face ? parts_[a].face < parts_[b].face : a < b;
    });
    Node& node = nodes_[static_cast<size_t>(n)];
    if (best) {
      node.normal = {static_cast<double>(best->nx), static_cast<double>(best->ny), static_cast<double>(best->nz)};
      node.size = std::max({std::abs(node.normal.x), std::abs(node.normal.y), std::abs(node.normal.z)});
    }
    node.parts = std::move(on);
    if (!back.empty()) work.push_back({std::move(back), n, false});
    if (!front.empty()) work.push_back({std::move(front), n, true});
  }
}

void DepthTree::Store() {
  stored_.reserve(parts_.size());
  size_t corners = 0;
  for (const Part& part : parts_) corners += part.corners.size();
  corners_.reserve(corners);
  ownEdges_.reserve(corners);
  std::vector<int32_t> stack;
  if (!nodes_.empty()) stack.push_back(0);
  while (!stack.empty()) {
    Node& node = nodes_[static_cast<size_t>(stack.back())];
    stack.pop_back();
    node.first = static_cast<uint32_t>(stored_.size());
    node.count = static_cast<uint32_t>(node.parts.size());
    for (const size_t p : node.parts) {
      const Part& part = parts_[p];
      stored_.push_back(
          {part.face, static_cast<uint32_t>(corners_.size()), static_cast<uint32_t>(part.corners.size())});
      corners_.insert(corners_.end(), part.corners.begin(), part.corners.end());
      ownEdges_.insert(ownEdges_.end(), part.ownEdges.begin(), part.ownEdges.end());
    }
    node.parts = {};
    if (node.front >= 0) stack.push_back(node.front);
    if (node.back >= 0) stack.push_back(node.back);
  }
  parts_ = {};
  grid_ = {};
}

}  // namespace simulator::layout
