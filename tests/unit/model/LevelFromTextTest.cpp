// The inversion model's reading of level files, against the text edsim writes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "tests/model/InversionModel.h"

namespace model {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool SameCoordinate(double read, double written) {
  return std::isnan(written) ? std::isnan(read) : read == written && std::signbit(read) == std::signbit(written);
}

TEST(LevelFromText, ReadsTheCoordinatesEdsimWritesThatAreNotFinite) {
  simulator::Document document;
  simulator::AddBox(document.level, {0, 0, 0}, {1, 1, 1});
  const std::vector<simulator::Vec3> odd = {{kNaN, kInf, -kInf}, {-kInf, -0.0, kNaN}, {1e300, kInf, 2.5}};
  const int32_t sector = simulator::AddSector(document.level, odd, {{0, 1, 2}});
  document.selection = {sector, 0};
  const std::string text = simulator::FormatLevel(document);
  for (const char* spelt : {R"("NaN")", R"("Infinity")", R"("-Infinity")"})
    ASSERT_NE(text.find(spelt), std::string::npos) << spelt << " in\n" << text;

  const Level level = LevelFromText(text);
  ASSERT_EQ(level.sectors.size(), 2u);
  EXPECT_EQ(level.sectors[0].vertices.at(6), (Vertex{1, 1, 1}));
  const Sector& read = level.sectors[1];
  ASSERT_EQ(read.vertices.size(), odd.size());
  for (size_t v = 0; v < odd.size(); ++v) {
    const double written[] = {odd[v].x, odd[v].y, odd[v].z};
    for (size_t axis = 0; axis < 3; ++axis)
      EXPECT_TRUE(SameCoordinate(read.vertices[v][axis], written[axis]))
          << "vertex " << v << " axis " << axis << " reads " << read.vertices[v][axis];
  }
  ASSERT_EQ(read.surfaces.size(), 1u);
  EXPECT_EQ(read.surfaces[0].vertices, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(level.selection, (std::vector<int>{1, 0}));
}

// Only the three spellings edsim writes stand for a number: edsim refuses every other string.
TEST(LevelFromText, RefusesOtherStringsForACoordinate) {
  for (const char* coordinate : {R"("nan")", R"("inf")", R"("+Infinity")", R"("1.5")", R"("")"}) {
    SCOPED_TRACE(coordinate);
    const std::string text =
        std::string(R"({"sectors": [{"vertices": [[0, )") + coordinate + R"(, 0]], "surfaces": []}]})";
    EXPECT_THROW(LevelFromText(text), std::exception);
    EXPECT_THROW(simulator::ParseLevel(text, "odd.json"), simulator::LevelFileError);
  }
}

// A level made from a recording: each surface faces as the normal the editor answered, which edsim answers
// again, whatever its corners; one whose corners were not read makes a prism of none.
TEST(InversionModel, FacesEachSurfaceAsTheNormalTheLevelHolds) {
  simulator::Document document;
  simulator::AddBox(document.level, {0, 0, 1}, {1, 1, 3});
  int32_t top = -1, bottom = -1;
  for (int32_t f = 0; f < 6; ++f) {
    const double z = document.level.Normal({0, f}).z;
    if (z < 0) top = f;
    if (z > 0) bottom = f;
  }
  document.level.SetAnsweredNormal({0, top}, simulator::Vec3{0, 0, 2});     // turned over
  document.level.SetAnsweredNormal({0, bottom}, simulator::Vec3{1, 0, 0});  // lying along z
  const simulator::SurfaceRef unread{0, document.level.AddSurface(0)};
  document.level.MarkUnread(unread);
  document.level.SetAnsweredNormal(unread, simulator::Vec3{0, 0, -1});
  document.selection = {0};

  const std::vector<Prism> prisms =
      ExpectedPrisms(LevelFromText(simulator::FormatLevel(document)), {2, L"1.5", 1.5, true});
  ASSERT_EQ(prisms.size(), 2u);
  EXPECT_EQ(prisms[0].source, (SurfaceRef{0, top}));
  EXPECT_EQ(prisms[0].plane, -1.5);  // facing up the axis: to the low side, 0 always within the extent
  EXPECT_EQ(prisms[0].vertices.size(), 8u);
  EXPECT_EQ(prisms[1].source, (SurfaceRef{0, unread.surface}));
  EXPECT_EQ(prisms[1].plane, 4.5);
  EXPECT_TRUE(prisms[1].vertices.empty());
  EXPECT_EQ(prisms[1].surfaces, (std::vector<std::vector<int>>{{}, {}}));
}

}  // namespace
}  // namespace model
