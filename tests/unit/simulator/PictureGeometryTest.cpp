// The plane geometry the scene is laid out with: hulls, how near two come, the grid of boxes and the
// coverage raster.

#include <gtest/gtest.h>

#include <vector>

#include "simulator/picture/PictureGeometry.h"

namespace simulator {
namespace {

TEST(PictureGeometry, HullsOverlapsGridsAndRasters) {
  const std::vector<Point2> square = ConvexHull({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {1, 0}, {0, 0}});
  EXPECT_EQ(square.size(), 4u) << "inner, repeated and collinear points dropped";
  EXPECT_DOUBLE_EQ(Area(square), 4.0);
  EXPECT_TRUE(Covers(square, {1, 1}));
  EXPECT_FALSE(Covers(square, {2.1, 1}));
  EXPECT_DOUBLE_EQ(DistanceToEdges(square, {1, 0.5}), 0.5);
  EXPECT_DOUBLE_EQ(DistanceToEdges(square, {5, 6}), 5.0) << "from the nearest corner";

  const ConvexOutline box({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  const ConvexOutline diamond({{3, 0}, {4, 1}, {3, 2}, {2.5, 1}});  // its left corner 0.5 off the square
  const ConvexOutline leaning({{1.4, 3.2}, {3.2, 1.4}, {4, 4}});    // apart only along a diagonal
  EXPECT_TRUE(box.Near(diamond, 0.6));
  EXPECT_FALSE(box.Near(diamond, 0.4));
  EXPECT_FALSE(diamond.Near(box, 0.4));
  EXPECT_FALSE(box.Near(leaning, 0.2)) << "an edge's normal separates them, neither x nor y does";
  EXPECT_FALSE(leaning.Near(box, 0.2));
  EXPECT_TRUE(box.Near(ConvexOutline({{2, 2}}), 0)) << "a corner touching";
  EXPECT_TRUE(box.Near(ConvexOutline({{1, 1}, {5, 5}}), 0)) << "a segment through it";
  EXPECT_FALSE(box.Near(ConvexOutline({}), 100)) << "nothing is near nothing";

  BoxGrid grid({0, 0, 100, 100}, 10);
  grid.Insert({5, 5, 30, 2});
  grid.Insert({-50, 90, 300, 40});  // reaching out of the area
  EXPECT_TRUE(grid.Collides({30, 0, 3, 10}));
  EXPECT_FALSE(grid.Collides({35.5, 0, 3, 10}));
  EXPECT_FALSE(grid.Collides({5, 7, 30, 5})) << "only touching";
  EXPECT_TRUE(grid.Collides({-45, 100, 5, 5}));
  EXPECT_TRUE(grid.Collides({240, 120, 5, 5}));
  EXPECT_EQ(grid.Near({0, 0, 100, 100}, 0), (std::vector<int32_t>{0, 1})) << "each once";
  EXPECT_EQ(grid.Near({5, 7, 30, 5}, 0), (std::vector<int32_t>{0})) << "touching is near";
  EXPECT_TRUE(grid.Near({50, 40, 1, 1}, 5).empty());

  CoverageRaster raster({0, 0, 10, 10}, 1);
  raster.Paint(PointList{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1);
  raster.Paint(PointList{{2, 2}, {5, 2}, {5, 5}, {2, 5}}, 2);  // later: over the first
  raster.Paint(PointList{{8, 8}, {8.3, 8}, {8.3, 8.3}}, 3);    // covers no cell's centre
  int first = 0, second = 0;
  raster.ForEachOwned([&](Point2 centre, int32_t owner) {
    EXPECT_NE(owner, 3);
    if (owner == 2) {
      ++second;
      EXPECT_TRUE(centre.x > 2 && centre.x < 5 && centre.y > 2 && centre.y < 5);
    }
    first += owner == 1;
  });
  EXPECT_EQ(second, 9);
  EXPECT_EQ(first, 91);
}

// Four corners lie in place, more on the heap: each way of filling, copying and moving keeps every corner.
TEST(PictureGeometry, APointListKeepsItsCornersInPlaceAndOnTheHeap) {
  const auto xs = [](const PointList& list) {
    std::vector<double> x;
    for (const Point2& p : list) x.push_back(p.x);
    return x;
  };
  PointList grown{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  grown.push_back(grown.front());  // a corner of its own, as it moves to the heap
  grown.push_back({5, 0});
  EXPECT_EQ(xs(grown), (std::vector<double>{0, 1, 2, 3, 0, 5}));
  const PointList copy = grown;
  grown[0].x = 9;
  EXPECT_EQ(xs(copy), (std::vector<double>{0, 1, 2, 3, 0, 5})) << "a copy has corners of its own";
  for (PointList small : {PointList{{7, 0}}, copy}) {
    const std::vector<double> before = xs(small);
    PointList moved = std::move(small);
    EXPECT_EQ(xs(moved), before);
    moved.swap(grown);
    EXPECT_EQ(xs(grown), before);
    grown.swap(moved);
  }
  const std::vector<Point2> many(9, Point2{4, 4});
  grown.assign(many.begin(), many.end());
  EXPECT_EQ(grown.size(), 9u);
  grown.assign(many.begin(), many.begin() + 2);
  EXPECT_EQ(xs(grown), (std::vector<double>{4, 4}));
}

}  // namespace
}  // namespace simulator
