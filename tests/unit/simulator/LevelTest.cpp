#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "Fixtures.h"
#include "simulator/model/Level.h"

namespace simulator {
namespace {

using testing::AddPolygon;
using testing::ErrorOf;

TEST(Level, HandsOutIndicesInTheOrderOfAdding) {
  Level level;
  EXPECT_EQ(level.AddSector(), 0);
  EXPECT_EQ(level.AddSector(), 1);
  for (int32_t v = 0; v < 3; ++v) EXPECT_EQ(level.AddVertex(1, {double(v), 0, 0}), v);
  EXPECT_EQ(level.AddSurface(1), 0);
  EXPECT_EQ(level.AddSurface(1), 1);
  // Inserting shifts what stood at that position and after it.
  level.InsertVertex({1, 1}, 0, 2);
  level.InsertVertex({1, 1}, 0, 0);
  level.InsertVertex({1, 1}, 1, 1);
  EXPECT_EQ(level.GetSurface({1, 1}).vertices, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(level.GetSurface({1, 0}).vertices.empty());
  EXPECT_EQ(level.GetVertex(1, 2), (Vec3{2, 0, 0}));
  EXPECT_TRUE(level.GetSector(0).vertices.empty());
}

TEST(Level, IndexOutOfRangeSaysWhichAndTheRange) {
  Level level;
  AddBox(level, {0, 0, 0}, {1, 1, 1});
  const struct {
    const char* label;
    std::function<void()> action;
    const char* message;
  } cases[] = {
      {"sector", [&] { level.GetSector(1); }, "sector index 1 is out of range (the level has 1 sector)"},
      {"negative sector", [&] { level.AddVertex(-1, {}); }, "sector index -1 is out of range (the level has 1 sector)"},
      {"surface",
       [&] {
         level.GetSurface({0, 6});
       },
       "surface index 6 is out of range (sector 0 has 6 surfaces)"},
      {"vertex", [&] { level.GetVertex(0, 8); }, "vertex index 8 is out of range (sector 0 has 8 vertices)"},
      {"inserted vertex",
       [&] {
         level.InsertVertex({0, 0}, 0, 8);
       },
       "vertex index 8 is out of range (sector 0 has 8 vertices)"},
      {"insert position",
       [&] {
         level.InsertVertex({0, 0}, 5, 0);
       },
       "position 5 is out of range (surface 0 of sector 0 has 4 vertices)"},
      {"read position",
       [&] {
         level.SurfaceVertex({0, 0}, 4);
       },
       "position 4 is out of range (surface 0 of sector 0 has 4 vertices)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorOf(c.action), c.message);
  }
  EXPECT_EQ(level.GetSurface({0, 0}).vertices.size(), 4u) << "a refused insert changes nothing";
}

TEST(LevelNormal, FollowsNewellsMethod) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* label;
    std::vector<Vec3> corners;
    Vec3 normal;
  } cases[] = {
      {"counter-clockwise from above", {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, {0, 0, 1}},
      {"clockwise from above", {{0, 0, 0}, {0, 3, 0}, {2, 3, 0}, {2, 0, 0}}, {0, 0, -1}},
      {"triangle facing +x", {{5, 0, 0}, {5, 1, 0}, {5, 0, 1}}, {1, 0, 0}},
      {"slanted", {{0, 0, 0}, {1, 0, 0}, {1, 0.8, -0.6}, {0, 0.8, -0.6}}, {0, 0.6, 0.8}},
      {"non-planar quad averages",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}},
       {-0.5 / std::sqrt(1.5), -0.5 / std::sqrt(1.5), 1 / std::sqrt(1.5)}},
      {"no corners", {}, {0, 0, 0}},
      {"two corners", {{0, 0, 0}, {1, 1, 1}}, {0, 0, 0}},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 0}},
      {"coincident", {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Level level;
    const Vec3 n = level.Normal({AddPolygon(level, c.corners), 0});
    EXPECT_NEAR(n.x, c.normal.x, 1e-12);
    EXPECT_NEAR(n.y, c.normal.y, 1e-12);
    EXPECT_NEAR(n.z, c.normal.z, 1e-12);
  }
  Level level;
  const Vec3 n = level.Normal({AddPolygon(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, nan}}), 0});
  EXPECT_TRUE(std::isnan(n.z)) << "a corner that is not a number is not hidden behind a zero normal";
}

TEST(LevelNormal, BoxFacesPointInwards) {
  Level level;
  AddBox(level, {-1, 2, 3}, {4, 5, 9});
  // Bottom, top, front (lo.y), right (hi.x), back (hi.y), left (lo.x), each facing into the box.
  const Vec3 expected[] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
  for (int32_t f = 0; f < 6; ++f) EXPECT_EQ(level.Normal({0, f}), expected[f]) << "surface " << f;
}

TEST(LevelAdjoin, LinksTouchingFacesBothWays) {
  Document d = testing::TwoBoxes();
  EXPECT_EQ(d.level.Adjoin({1, testing::kLeftFace}), (SurfaceRef{0, testing::kRightFace}));
  EXPECT_EQ(d.level.GetSurface({0, testing::kRightFace}).adjoin, (SurfaceRef{1, testing::kLeftFace}));
  EXPECT_EQ(d.level.GetSurface({1, testing::kLeftFace}).adjoin, (SurfaceRef{0, testing::kRightFace}));
  for (int32_t f = 0; f < 6; ++f) {
    if (f == testing::kRightFace) continue;
    EXPECT_FALSE(d.level.GetSurface({0, f}).adjoin) << "surface " << f;
  }
}

TEST(LevelAdjoin, FindsNoPartnerWhereNoneHasTheCornersReversed) {
  const std::vector<Vec3> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const struct {
    const char* label;
    std::vector<Vec3> other;
  } cases[] = {
      {"same order", quad},
      {"same order, shifted", {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
      {"one corner elsewhere", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0.5}}},
      {"a triangle of three of the corners", {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
      {"reversed with a fifth corner", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0.5, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Level level;
    AddPolygon(level, quad);
    AddPolygon(level, c.other);
    EXPECT_EQ(level.Adjoin({0, 0}), std::nullopt);
    EXPECT_FALSE(level.GetSurface({0, 0}).adjoin);
    EXPECT_FALSE(level.GetSurface({1, 0}).adjoin);
  }

  // The reversed face in the same sector is no partner.
  Level level;
  const int32_t s = AddPolygon(level, quad);
  const SurfaceRef back{s, level.AddSurface(s)};
  for (int32_t v : {3, 2, 1, 0})
    level.InsertVertex(back, static_cast<int32_t>(level.GetSurface(back).vertices.size()), v);
  level.UpdateSector(s);
  EXPECT_EQ(level.Adjoin({s, 0}), std::nullopt);
  // Faces of fewer than three corners are never adjoined.
  Level lines;
  AddPolygon(lines, {{0, 0, 0}, {1, 0, 0}});
  AddPolygon(lines, {{1, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(lines.Adjoin({0, 0}), std::nullopt);
}

// Cells are 2^-16 wide: positions within the tolerance on either side of a cell boundary must match,
// in every coordinate at once.
TEST(LevelAdjoin, MatchesNearEqualPositionsAcrossCellBoundaries) {
  const double cell = 1.0 / 65536;
  const double b = 3 * cell;  // a boundary in every coordinate
  const struct {
    const char* label;
    double below, above;  // the first sector's corner coordinates sit at b + below, the second's at b + above
    bool match;
  } cases[] = {
      {"equal on the boundary", 0, 0, true},
      {"straddling, 0.8e-9 apart", -4e-10, 4e-10, true},
      {"straddling, 1e-9 apart less a hair", -4.9e-10, 4.9e-10, true},
      {"same side, 0.9e-9 apart", 1e-10, 1e-9, true},
      {"straddling, 1.2e-9 apart", -6e-10, 6e-10, false},
      {"3e-9 apart", 0, 3e-9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto quad = [&](double d, bool reverse) {
      // A unit quad in the plane z = b + d whose corner (b, b) sits at (b + d, b + d).
      std::vector<Vec3> q = {
          {b + d, b + d, b + d}, {1 + d, b + d, b + d}, {1 + d, 1 + d, b + d}, {b + d, 1 + d, b + d}};
      if (reverse) q = {q[0], q[3], q[2], q[1]};
      return q;
    };
    Level level;
    AddPolygon(level, quad(c.below, false));
    AddPolygon(level, quad(c.above, true));
    EXPECT_EQ(level.Adjoin({1, 0}).has_value(), c.match);
    EXPECT_EQ(level.Adjoin({0, 0}).has_value(), c.match);
  }
}

// Boundaries lie half a cell from the multiples of 2^-16. A corner near one files its surface under the
// key of each cell it may be taken for, up to CornerIndex::kMaxKeys; beyond that the surface is listed
// apart. Either way a match across the boundary must be found, and a near miss must not be.
TEST(LevelAdjoin, MatchesCornersThatStraddleACellBoundary) {
  const double boundary = 2.5 / 65536;
  const std::vector<Vec3> pentagon = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}};
  const struct {
    const char* label;
    std::vector<int> axes;  // per corner, bits x = 1, y = 2, z = 4: the coordinates moved to the boundary
  } layouts[] = {
      {"one corner, in x (two keys)", {1, 0, 0, 0, 0}},
      {"one corner, in every axis (eight keys)", {7, 0, 0, 0, 0}},
      {"four corners, one axis each (sixteen keys)", {1, 2, 4, 1, 0}},
      {"five corners, in x (listed)", {1, 1, 1, 1, 1}},
      {"every corner, in every axis (listed)", {7, 7, 7, 7, 7}},
  };
  const struct {
    const char* label;
    double first, second;  // offsets from the boundary of the two sectors' moved coordinates
    bool match;
  } offsets[] = {
      {"straddling, 0.8e-9 apart", -4e-10, 4e-10, true},
      {"just below the boundary and on it", -9e-10, 0, true},
      {"same side, 0.9e-9 apart", 1e-10, 1e-9, true},
      {"straddling, 1.2e-9 apart", -6e-10, 6e-10, false},
  };
  for (const auto& layout : layouts)
    for (const auto& offset : offsets) {
      SCOPED_TRACE(std::string(layout.label) + ", " + offset.label);
      auto face = [&](double d) {
        std::vector<Vec3> corners = pentagon;
        for (size_t i = 0; i < corners.size(); ++i) {
          if (layout.axes[i] & 1) corners[i].x = boundary + d;
          if (layout.axes[i] & 2) corners[i].y = boundary + d;
          if (layout.axes[i] & 4) corners[i].z = boundary + d;
        }
        return corners;
      };
      std::vector<Vec3> reversed = face(offset.second);
      std::reverse(reversed.begin() + 1, reversed.end());
      Level level;
      AddPolygon(level, face(offset.first));
      AddPolygon(level, reversed);
      EXPECT_EQ(level.FindAdjoinPartner({1, 0}).has_value(), offset.match);
      EXPECT_EQ(level.FindAdjoinPartner({0, 0}).has_value(), offset.match);
    }
}

// Faces whose corners fall in the same cells in the same order share a key; only the positions tell them apart.
TEST(LevelAdjoin, TellsApartFacesInTheSameCells) {
  const double e = 1e-6;  // well inside one cell
  const std::vector<Vec3> tiny = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}};
  const std::vector<Vec3> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const struct {
    const char* label;
    std::vector<Vec3> mine, other;
    bool match;
  } cases[] = {
      {"tiny, reversed", tiny, {{e, e, 0}, {e, 0, 0}, {0, 0, 0}}, true},
      {"tiny, same order", tiny, tiny, false},
      {"tiny, reversed, one corner 3e-9 off", tiny, {{e, e, 0}, {e, 0, 3e-9}, {0, 0, 0}}, false},
      {"reversed, one corner 3e-9 off", quad, {{0, 0, 0}, {0, 1, 0}, {1, 1, 3e-9}, {1, 0, 0}}, false},
      {"reversed, every corner 3e-9 off", quad, {{0, 0, 3e-9}, {0, 1, 3e-9}, {1, 1, 3e-9}, {1, 0, 3e-9}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Level level;
    AddPolygon(level, c.mine);
    AddPolygon(level, c.other);
    EXPECT_EQ(level.FindAdjoinPartner({0, 0}).has_value(), c.match);
  }
}

// Surfaces moved, grown, made not finite and refiled over and over, against a search of every surface as
// of its last update: the index's growth, its removals and its reuse of space lose nothing and keep
// nothing stale. Each sector's second surface is its first reversed, which must never count.
TEST(LevelAdjoin, AgreesWithASearchOfEverySurface) {
  const double boundary = 0.5 / 65536;
  std::mt19937 random(14);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Twelve sites; a coordinate at the boundary is taken on either side of it, within the tolerance, and
  // one at 1 is sometimes 3e-9 off, which matches no other.
  const auto site = [&](int id) {
    const double xs[] = {0, 1, boundary}, ys[] = {0, boundary};
    const int layer = id / 6;
    const double x = xs[id % 3], y = ys[id / 3 % 2], z = layer;
    const auto jitter = [&](double v) {
      if (v == boundary) return v + (pick(2) ? 4e-10 : -4e-10);
      return v == 1 && pick(4) == 0 ? v + 3e-9 : v;
    };
    return Vec3{jitter(x), jitter(y), jitter(z)};
  };
  constexpr int kSectors = 24;
  Level level;
  std::vector<std::vector<int>> sites(kSectors);
  std::map<SurfaceRef, std::vector<Vec3>> filed;
  const auto update = [&](int32_t s, bool whole) {
    for (int32_t f = 0; f < (whole ? 2 : 1); ++f) filed[{s, f}] = level.Corners({s, f});
    if (whole) level.UpdateSector(s);
    else level.UpdateSurface({s, 0});
  };
  const auto place = [&](int32_t s) {
    for (size_t v = 0; v < sites[s].size(); ++v) level.SetVertex(s, static_cast<int32_t>(v), site(sites[s][v]));
  };
  for (int32_t s = 0; s < kSectors; ++s) {
    level.AddSector();
    level.AddSurface(s);
    level.AddSurface(s);
    for (int32_t v = 0; v < 3; ++v) {
      sites[s].push_back(pick(12));
      level.AddVertex(s, site(sites[s].back()));
      level.InsertVertex({s, 0}, v, v);
      level.InsertVertex({s, 1}, 0, v);
    }
    update(s, true);
  }
  const auto expected = [&](SurfaceRef ref) -> std::optional<SurfaceRef> {
    std::vector<Vec3> mine = level.Corners(ref);
    const size_t n = mine.size();
    if (n < 3) return std::nullopt;
    std::reverse(mine.begin(), mine.end());
    for (const auto& [other, ring] : filed) {
      if (other.sector == ref.sector || ring.size() != n) continue;
      for (size_t shift = 0; shift < n; ++shift) {
        size_t i = 0;
        while (i < n && SamePosition(mine[i], ring[(i + shift) % n])) ++i;
        if (i == n) return other;
      }
    }
    return std::nullopt;
  };
  int found = 0;
  for (int round = 0; round < 400; ++round) {
    const int32_t s = pick(kSectors);
    const int32_t t = pick(kSectors);
    const int action = pick(10);
    if (action < 5 && sites[t].size() == sites[s].size()) {
      sites[s].assign(sites[t].rbegin(), sites[t].rend());  // a partner for t, unless t is stale
      place(s);
    } else if (action < 7) {
      for (int& id : sites[s]) id = pick(12);
      place(s);
    } else if (action < 9 && sites[s].size() < 6) {
      const auto length = static_cast<int32_t>(sites[s].size());
      const int32_t position = pick(length + 1);
      sites[s].push_back(pick(12));
      const int32_t v = level.AddVertex(s, site(sites[s].back()));
      level.InsertVertex({s, 0}, position, v);
      level.InsertVertex({s, 1}, length - position, v);
    } else {
      level.SetVertex(s, 0, {std::numeric_limits<double>::quiet_NaN(), 0, 0});
    }
    const int when = pick(8);
    if (when < 6) update(s, true);
    if (when == 6) update(s, false);
    for (int32_t q = 0; q < kSectors; ++q)
      for (int32_t f = 0; f < 2; ++f) {
        const std::optional<SurfaceRef> partner = expected({q, f});
        found += partner.has_value();
        ASSERT_EQ(level.FindAdjoinPartner({q, f}), partner)
            << "round " << round << ", surface " << f << " of sector " << q;
      }
  }
  EXPECT_GT(found, 500) << "enough of the surfaces asked about have a partner";
}

TEST(LevelAdjoin, SeesCandidatesAsOfTheirLastUpdate) {
  Level level;
  AddPolygon(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // A sector built but not yet updated is not found...
  const int32_t s = level.AddSector();
  const SurfaceRef f{s, level.AddSurface(s)};
  int32_t position = 0;
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}, Vec3{1, 0, 0}})
    level.InsertVertex(f, position++, level.AddVertex(s, p));
  EXPECT_EQ(level.Adjoin({0, 0}), std::nullopt);
  // ...until its surface is updated.
  level.UpdateSurface(f);
  EXPECT_EQ(level.Adjoin({0, 0}), f);
  // Moving a corner takes the surface out of the search only at the next update.
  level.SetVertex(s, 0, {5, 5, 5});
  EXPECT_EQ(level.FindAdjoinPartner({0, 0}), f);
  level.UpdateSector(s);
  EXPECT_EQ(level.FindAdjoinPartner({0, 0}), std::nullopt);
}

// A face smaller than a cell files all its corners in one cell; refiling it must clear every one of them.
TEST(LevelAdjoin, RefilingASmallFaceLeavesNothingBehind) {
  const double e = 1e-6;
  Level level;
  AddPolygon(level, {{0, 0, 0}, {e, 0, 0}, {e, e, 0}});
  const int32_t tiny = AddPolygon(level, {{e, e, 0}, {e, 0, 0}, {0, 0, 0}});
  level.UpdateSector(tiny);  // filed again over itself
  EXPECT_EQ(level.FindAdjoinPartner({0, 0}), (SurfaceRef{tiny, 0}));
  for (int32_t v = 0; v < 3; ++v) {
    const Vec3 p = level.GetVertex(tiny, v);
    level.SetVertex(tiny, v, {p.x + 5, p.y, p.z});
  }
  level.UpdateSector(tiny);
  EXPECT_EQ(level.FindAdjoinPartner({0, 0}), std::nullopt);
  EXPECT_EQ(level.FindAdjoinPartner({tiny, 0}), std::nullopt);
}

TEST(LevelAdjoin, RelinkingUnlinksTheFormerPartner) {
  const std::vector<Vec3> up = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<Vec3> down = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  Level level;
  AddPolygon(level, up);    // 0
  AddPolygon(level, down);  // 1
  AddPolygon(level, down);  // 2, the same face as 1
  ASSERT_EQ(level.Adjoin({1, 0}), (SurfaceRef{0, 0}));
  EXPECT_EQ(level.Adjoin({2, 0}), (SurfaceRef{0, 0}));
  EXPECT_EQ(level.GetSurface({0, 0}).adjoin, (SurfaceRef{2, 0}));
  EXPECT_FALSE(level.GetSurface({1, 0}).adjoin);
  // Of several partners the lowest wins.
  EXPECT_EQ(level.FindAdjoinPartner({0, 0}), (SurfaceRef{1, 0}));
}

}  // namespace
}  // namespace simulator
