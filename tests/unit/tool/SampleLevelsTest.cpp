// The sample levels of docs/examples: the generated ones are what the generator writes, every sample
// loads with its normals pointing into its sectors, CREATE with every sector selected builds one
// sector for each surface that faces the chosen axis, and the picture of what it built shows every new
// sector in a colour of its own among its neighbours.

#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "simulator/model/LevelFile.h"
#include "simulator/model/SampleLevels.h"
#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/SvgPainter.h"
#include "tests/support/ToolFixture.h"

namespace tooltest {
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
  EXPECT_EQ(ReadText(kExamples + "/box.json"), simulator::FormatLevel(simulator::BoxLevel()));
  EXPECT_EQ(ReadText(kExamples + "/sloped.json"), simulator::FormatLevel(simulator::SlopedLevel()));
  EXPECT_EQ(ReadText(kExamples + "/large.json"), simulator::FormatLevel(simulator::LargeLevel()));
}

// Every sample sector is convex, so each surface, facing into its sector, has its normal pointing towards the
// sector's centre.
TEST(SampleLevels, EverySurfaceFacesIntoItsSector) {
  for (const char* name : {"box.json", "room.json", "sloped.json", "large.json"}) {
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
        EXPECT_LT(n.x * (mid.x - centre.x) + n.y * (mid.y - centre.y) + n.z * (mid.z - centre.z), 0)
            << "sector " << s << " surface " << f;
      }
    }
  }
}

class SampleCreate : public ToolTest {
protected:
  // The sample with every sector selected.
  static simulator::Document AllSelected(const char* file) {
    simulator::Document document = simulator::LoadLevelFile(kExamples + "/" + file);
    for (int32_t s = 0; s < document.level.SectorCount(); ++s) document.selection.push_back(s);
    return document;
  }

  static std::string Describe(const char* file, ui::SpeedButton* TForm1::*axis) {
    return std::string(file) + (axis == &TForm1::XButton   ? " along X"
                                : axis == &TForm1::YButton ? " along Y"
                                                           : " along Z");
  }

  // CREATE in the tool's window, along that axis with that length.
  void Create(simulator::Editor& editor, ui::SpeedButton* TForm1::*axis, const std::string& length) {
    TForm1& form = ConnectedWindow(editor);
    ui::headless::Click(*(form.*axis));
    form.OffsetBox->SetText(length);
    ui::headless::Click(*form.CreateButton);
  }
};

TEST_F(SampleCreate, EverySectorSelectedBuildsOneSectorPerSurfaceFacingTheAxis) {
  constexpr int32_t kLargeBoxes = simulator::kLargeColumns * simulator::kLargeRows;
  const struct {
    const char* file;
    ui::SpeedButton* TForm1::*axis;
    int32_t expected;
  } cases[] = {
      {"box.json", &TForm1::ZButton, 2},    // its bottom and its top
      {"room.json", &TForm1::ZButton, 12},  // six boxes, each with a bottom and a top
      {"sloped.json", &TForm1::ZButton, 7},
      {"sloped.json", &TForm1::XButton, 8},
      {"sloped.json", &TForm1::YButton, 8},
      {"large.json", &TForm1::ZButton, 2 * kLargeBoxes},
      {"large.json", &TForm1::XButton, 2 * kLargeBoxes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.file, c.axis));
    simulator::Editor editor(AllSelected(c.file));
    const int32_t loaded = editor.GetLevel().SectorCount();
    Create(editor, c.axis, "0.5");
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    EXPECT_EQ(editor.GetLevel().SectorCount() - loaded, c.expected);
    // The near face of every new sector lies on its source and is adjoined to a surface of the sample.
    for (int32_t s = loaded; s < editor.GetLevel().SectorCount(); ++s) {
      const auto& adjoin = editor.GetLevel().GetSector(s).surfaces.at(0).adjoin;
      ASSERT_TRUE(adjoin && adjoin->sector < loaded) << "new sector " << s;
    }
  }
}

// The opaque faces the SVG's first view (the 3D one) paints: sector, fill, corners.
struct PaintedFace {
  int32_t sector;
  simulator::Rgb fill;
  std::vector<simulator::Point2> corners;
};

std::string Attribute(const std::string& element, const std::string& name) {
  const size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  const size_t from = at + name.size() + 3;
  return element.substr(from, element.find('"', from) - from);
}

std::vector<PaintedFace> OpaqueFacesOf(const std::string& svg, std::string& view) {
  const size_t begin = svg.find("<g>"), end = svg.find("</g>", begin);
  view = svg.substr(begin, end - begin);
  std::vector<PaintedFace> faces;
  for (size_t at = view.find("<polygon "); at != std::string::npos; at = view.find("<polygon ", at + 1)) {
    const std::string element = view.substr(at, view.find("/>", at) - at);
    const std::string fill = Attribute(element, "fill"), sector = Attribute(element, "data-sector");
    if (fill.size() != 7 || fill[0] != '#' || !Attribute(element, "fill-opacity").empty() || sector.empty()) continue;
    PaintedFace face{std::stoi(sector), static_cast<simulator::Rgb>(std::stoul(fill.substr(1), nullptr, 16)), {}};
    std::istringstream points(Attribute(element, "points"));
    for (double x, y; points >> x && points.ignore(1) && points >> y;) face.corners.push_back({x, y});
    faces.push_back(std::move(face));
  }
  return faces;
}

// A colour's proportions of red, green and blue, which shading keeps.
std::pair<double, double> Hue(simulator::Rgb c) {
  const double sum = (c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff) + 1.0;
  return {(c >> 16 & 0xff) / sum, (c >> 8 & 0xff) / sum};
}

TEST_F(SampleCreate, ThePictureAfterCreateShowsEveryNewSectorInAColourUnlikeItsNeighbours) {
  const struct {
    const char* file;
    ui::SpeedButton* TForm1::*axis;
  } cases[] = {{"box.json", &TForm1::YButton},
               {"box.json", &TForm1::ZButton},  // the README's: the two prisms overlap in the picture
               {"room.json", &TForm1::YButton},
               {"large.json", &TForm1::ZButton}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.file, c.axis));
    simulator::Editor editor(AllSelected(c.file));
    const int32_t loaded = editor.GetLevel().SectorCount();
    Create(editor, c.axis, "1.5");
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    const int32_t count = editor.GetLevel().SectorCount();
    ASSERT_GT(count, loaded);

    std::string view;
    const std::vector<PaintedFace> faces = OpaqueFacesOf(simulator::RenderSvg(editor.GetDocument()), view);
    std::vector<std::optional<std::pair<double, double>>> hues(static_cast<size_t>(count));
    std::vector<std::vector<const PaintedFace*>> facesOf(static_cast<size_t>(count));
    for (const PaintedFace& face : faces) {
      ASSERT_GE(face.sector, loaded) << "only new sectors are opaque";
      auto& hue = hues[static_cast<size_t>(face.sector)];
      if (hue) {
        EXPECT_NEAR(Hue(face.fill).first, hue->first, 0.01) << "one hue a sector, sector " << face.sector;
        EXPECT_NEAR(Hue(face.fill).second, hue->second, 0.01) << "one hue a sector, sector " << face.sector;
      }
      hue = Hue(face.fill);
      facesOf[static_cast<size_t>(face.sector)].push_back(&face);
    }
    // Neighbours: some face of one overlaps or comes within a unit of some face of the other.
    std::vector<simulator::ConvexOutline> outlines;
    outlines.reserve(faces.size());
    for (const PaintedFace& face : faces) outlines.emplace_back(face.corners);
    const auto neighbours = [&](int32_t a, int32_t b) {
      for (const PaintedFace* fa : facesOf[static_cast<size_t>(a)])
        for (const PaintedFace* fb : facesOf[static_cast<size_t>(b)])
          if (outlines[static_cast<size_t>(fa - faces.data())].Near(outlines[static_cast<size_t>(fb - faces.data())],
                                                                    1.0))
            return true;
      return false;
    };
    int pairs = 0;
    for (int32_t a = loaded; a < count; ++a) {
      ASSERT_TRUE(hues[static_cast<size_t>(a)]) << "new sector " << a << " is drawn";
      // A new sector inside others (its edges dashed over everything) may show nowhere: its number is not
      // drawn on the faces in front of it.
      if (c.file != std::string("large.json") &&
          !std::regex_search(view,
                             std::regex("stroke-dasharray=\"[^\"]*\" data-sector=\"" + std::to_string(a) + "\""))) {
        EXPECT_NE(view.find(">" + std::to_string(a) + "</text>"), std::string::npos)
            << "new sector " << a << "'s number";
      }
      for (int32_t b = loaded; b < a; ++b) {
        const auto& [ra, ga] = *hues[static_cast<size_t>(a)];
        const auto& [rb, gb] = *hues[static_cast<size_t>(b)];
        if (std::hypot(ra - rb, ga - gb) > 0.02) continue;
        EXPECT_FALSE(neighbours(a, b)) << "new sectors " << a << " and " << b
                                       << " touch or overlap in the picture and share a colour";
        ++pairs;
      }
    }
    if (c.file == std::string("large.json")) {
      EXPECT_GT(pairs, 0) << "sectors far apart reuse colours";
    }
  }
}

}  // namespace
}  // namespace tooltest
