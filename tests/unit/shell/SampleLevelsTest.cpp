// The sample levels of docs/examples: the generated ones are what the generator writes, every sample
// loads with its normals pointing out of its sectors, and CREATE with every sector selected builds one
// sector for each surface that faces the chosen axis.

#include <fstream>
#include <sstream>
#include <string>

#include "ShellFixture.h"
#include "simulator/LevelFile.h"
#include "simulator/SampleLevels.h"

namespace shelltest {
namespace {

const std::string kExamples = EDSIM_EXAMPLES;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SampleLevels, TheCommittedFilesAreWhatTheGeneratorWrites) {
  // Regenerate with: make_sample_levels docs/examples
  EXPECT_EQ(ReadText(kExamples + "/sloped.json"), simulator::FormatLevel(simulator::SlopedLevel()));
  EXPECT_EQ(ReadText(kExamples + "/large.json"), simulator::FormatLevel(simulator::LargeLevel()));
}

// Every sample sector is convex, so each surface's normal points away from the sector's centre.
TEST(SampleLevels, EverySurfaceFacesOutOfItsSector) {
  for (const char* name : {"room.json", "sloped.json", "large.json"}) {
    SCOPED_TRACE(name);
    const simulator::Level level = simulator::LoadLevelFile(kExamples + "/" + name).level;
    ASSERT_GT(level.SectorCount(), 0);
    for (int32_t s = 0; s < level.SectorCount(); ++s) {
      const std::vector<Vec3>& vertices = level.GetSector(s).vertices;
      Vec3 centre;
      for (const Vec3& p : vertices) centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
      centre = {centre.x / vertices.size(), centre.y / vertices.size(), centre.z / vertices.size()};
      for (int32_t f = 0; f < static_cast<int32_t>(level.GetSector(s).surfaces.size()); ++f) {
        const std::vector<Vec3> corners = level.Corners({s, f});
        Vec3 mid;
        for (const Vec3& p : corners) mid = {mid.x + p.x, mid.y + p.y, mid.z + p.z};
        mid = {mid.x / corners.size(), mid.y / corners.size(), mid.z / corners.size()};
        const Vec3 n = level.Normal({s, f});
        EXPECT_GT(n.x * (mid.x - centre.x) + n.y * (mid.y - centre.y) + n.z * (mid.z - centre.z), 0)
            << "sector " << s << " surface " << f;
      }
    }
  }
}

class SampleCreate : public ShellTest {};

TEST_F(SampleCreate, EverySectorSelectedBuildsOneSectorPerSurfaceFacingTheAxis) {
  constexpr int32_t kLargeBoxes = simulator::kLargeColumns * simulator::kLargeRows;
  const struct {
    const char* file;
    ui::SpeedButton* TForm1::*axis;
    int32_t expected;
  } cases[] = {
      {"room.json", &TForm1::ZButton, 12},  // six boxes, each with a bottom and a top
      {"sloped.json", &TForm1::ZButton, 7},
      {"sloped.json", &TForm1::XButton, 8},
      {"sloped.json", &TForm1::YButton, 8},
      {"large.json", &TForm1::ZButton, 2 * kLargeBoxes},
      {"large.json", &TForm1::XButton, 2 * kLargeBoxes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.axis == &TForm1::XButton ? " along X" : c.axis == &TForm1::YButton ? " along Y" : " along Z"));
    simulator::Document document = simulator::LoadLevelFile(kExamples + "/" + c.file);
    const int32_t loaded = document.level.SectorCount();
    for (int32_t s = 0; s < loaded; ++s) document.selection.push_back(s);
    simulator::Editor editor(std::move(document));
    TForm1& form = ConnectedWindow(editor);
    ui::headless::Click(*(form.*c.axis));
    form.OffsetBox->SetText("0.5");
    ui::headless::Click(*form.CreateButton);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    EXPECT_EQ(editor.GetLevel().SectorCount() - loaded, c.expected);
    // The near face of every new sector lies on its source and is adjoined to a surface of the sample.
    for (int32_t s = loaded; s < editor.GetLevel().SectorCount(); ++s) {
      const auto& adjoin = editor.GetLevel().GetSector(s).surfaces.at(0).adjoin;
      ASSERT_TRUE(adjoin && adjoin->sector < loaded) << "new sector " << s;
    }
  }
}

}  // namespace
}  // namespace shelltest
