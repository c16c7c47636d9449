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

}  // namespace
}  // namespace model
