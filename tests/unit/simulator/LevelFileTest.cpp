// Level files, their warnings and the sample level.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "Fixtures.h"
#include "simulator/model/LevelFile.h"
#include "simulator/model/SampleLevels.h"

namespace simulator {
namespace {

using testing::ErrorOf;

// Binary mode keeps line ends as they are on disk, since callers compare the text byte for byte. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds one level that holds the cases a file could lose. Sectors 0 and 1 are linked boxes,
// sector 2 has odd coordinates and three unlike surfaces, sector 3 is empty, and sector 4 has a
// vertex but unread surfaces. The tests below rely on these indices.
Document Assorted() {
  Document d = testing::TwoBoxes();
  const double inf = std::numeric_limits<double>::infinity();
  d.level.Link({0, testing::kRightFace}, {1, testing::kLeftFace});
  const int32_t odd = d.level.AddSector();
  // Each value strains the text form in its own way: 0.1 has no exact binary value, -0.0 can lose
  // its sign, 1e-300 needs an exponent, and JSON has no number for NaN or the infinities.
  for (Vec3 p : {Vec3{0.1, -0.0, 1e-300}, Vec3{std::numeric_limits<double>::quiet_NaN(), inf, -inf},
                 Vec3{123456789.125, 2.5e17, -7}})
    d.level.AddVertex(odd, p);
  d.level.AddSurface(odd);  // empty
  const SurfaceRef tri{odd, d.level.AddSurface(odd)};
  // Each corner goes in at position 0 and pushes the earlier ones back: 2, then 0 2, then 1 0 2.
  // The order is not ascending, so a loader that sorted corners would be noticed.
  for (int32_t v : {2, 0, 1}) d.level.InsertVertex(tri, 0, v);
  d.level.AddSector();  // empty sector
  // What a level made from a recording holds: a sector whose surfaces were not read, a surface whose corners
  // were not read, and normals as an editor answered them, not of unit length and one not finite.
  const int32_t verticesAlone = d.level.AddSector();
  d.level.AddVertex(verticesAlone, {0.5, 0.25, -3});
  d.level.MarkUnread(verticesAlone);
  d.level.SetAnsweredNormal(tri, Vec3{0.0, 0.0, 2.5});
  const SurfaceRef unread{odd, d.level.AddSurface(odd)};
  d.level.MarkUnread(unread);
  d.level.SetAnsweredNormal(unread, Vec3{-0.0, inf, 1e-300});
  // The selection is out of ascending order on purpose, as its order has to survive too.
  d.selection = {2, 0};
  d.currentSector = 2;
  d.currentSurface = 1;
  return d;
}

// Equal text alone would not prove a full round trip, because a member that the writer drops is
// absent from both texts. The test therefore also compares the two documents field by field.
TEST(LevelFile, RoundTripKeepsEverythingAndTheBytes) {
  const Document original = Assorted();
  const std::string text = FormatLevel(original);
  const Document loaded = ParseLevel(text, "assorted.json");
  EXPECT_EQ(FormatLevel(loaded), text);

  ASSERT_EQ(loaded.level.SectorCount(), 5);
  for (int32_t s = 0; s < 5; ++s) {
    const Sector& a = original.level.GetSector(s);
    const Sector& b = loaded.level.GetSector(s);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t v = 0; v < a.vertices.size(); ++v) {
      const double pa[] = {a.vertices[v].x, a.vertices[v].y, a.vertices[v].z};
      const double pb[] = {b.vertices[v].x, b.vertices[v].y, b.vertices[v].z};
      // Compares bits because == would accept 0.0 for -0.0 and reject NaN against NaN. Two NaNs
      // pass whatever their bits.
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::bit_cast<uint64_t>(pa[i]) == std::bit_cast<uint64_t>(pb[i]) ||
                    (std::isnan(pa[i]) && std::isnan(pb[i])))
            << "sector " << s << " vertex " << v;
    }
    ASSERT_EQ(a.surfaces.size(), b.surfaces.size());
    for (size_t f = 0; f < a.surfaces.size(); ++f) {
      EXPECT_EQ(a.surfaces[f].vertices, b.surfaces[f].vertices);
      EXPECT_EQ(a.surfaces[f].adjoin, b.surfaces[f].adjoin);
      EXPECT_EQ(a.surfaces[f].unread, b.surfaces[f].unread);
      EXPECT_EQ(a.surfaces[f].answeredNormal.has_value(), b.surfaces[f].answeredNormal.has_value());
      if (a.surfaces[f].answeredNormal) {
        // The unread surface's normal has x = -0.0, and only a comparison of bits sees its sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(a.surfaces[f].answeredNormal->x),
                  std::bit_cast<uint64_t>(b.surfaces[f].answeredNormal->x));
      }
    }
    EXPECT_EQ(a.unread, b.unread) << "sector " << s;
  }
  // The answered normal is the surface's normal, whatever its corners.
  EXPECT_EQ(loaded.level.Normal({2, 1}), (Vec3{0.0, 0.0, 2.5}));
  // Surface 0 of sector 2 has neither corners nor an answered normal, so its normal falls back to
  // zero.
  EXPECT_EQ(loaded.level.Normal({2, 0}), Vec3{});
  EXPECT_TRUE(loaded.level.GetSector(4).unread);
  // The one warning is for surface 0 of sector 2, which is truly empty. Surface 2 has no corners
  // either, but it is marked unread.
  EXPECT_EQ(LevelWarnings(loaded, "a.json").size(), 1u) << "a surface whose corners were not read is no warning";
  // The unread surface in full: the sign of zero is kept, and infinity is written as a quoted
  // string because JSON has no literal for it.
  EXPECT_NE(text.find(R"({"vertices": [], "normal": [-0.0, "Infinity", 1e-300], "unread": true})"), std::string::npos)
      << text;
  EXPECT_EQ(loaded.selection, original.selection);
  EXPECT_EQ(loaded.currentSector, 2);
  EXPECT_EQ(loaded.currentSurface, 1);
  // All five loaded sectors count as present before any edit, so none of them passes for a new
  // one.
  EXPECT_EQ(loaded.level.SectorsBeforeEdit(), 5);
}

TEST(LevelFile, FormatIsSmallAndReadable) {
  Document d;
  // The height of 0.5 puts whole and fractional coordinates side by side. Whole ones are written
  // with ".0", as the first expectation shows.
  AddBox(d.level, {0, 0, 0}, {1, 1, 0.5});
  d.level.AddSector();
  d.selection = {1};
  const std::string text = FormatLevel(d);
  EXPECT_NE(text.find("        [1.0, 1.0, 0.5],\n"), std::string::npos) << text;
  // A surface without an adjoin, an answered normal or an unread mark has its corners as its only
  // member.
  EXPECT_NE(text.find("        {\"vertices\": [0, 1, 2, 3]},\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    {\n      \"vertices\": [],\n      \"surfaces\": []\n    }\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  \"selection\": [1]\n}\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("current"), std::string::npos) << "no current sector, nothing written";
  // An empty document still writes both lists, and a file without "sectors" would be refused on
  // loading.
  EXPECT_EQ(FormatLevel(Document{}), "{\n  \"sectors\": [],\n  \"selection\": []\n}\n");
}

TEST(LevelFile, LoadedFacesAreFoundByTheAdjoinSearch) {
  // TwoBoxes places its boxes against each other but never links them, so the file names no
  // partner. Adjoin has to find the touching face from the geometry of the loaded level.
  Document loaded = ParseLevel(FormatLevel(testing::TwoBoxes()), "two.json");
  EXPECT_EQ(loaded.level.Adjoin({0, testing::kRightFace}), (SurfaceRef{1, testing::kLeftFace}));
}

TEST(LevelFile, BadFilesSayWhatIsWrongAndWhere) {
  // Despite its name this is a single triangle: one sector with three vertices and one surface. It
  // is valid by itself, so in the rows that use it the error comes from the text around it. With
  // one copy in the file, sector index 1 and surface index 1 are the first ones out of range.
  const std::string box = R"({"vertices": [[0,0,0],[1,0,0],[1,1,0]], "surfaces": [{"vertices": [0, 1, 2]}]})";
  const struct {
    const char* label;
    // A std::string and not a char pointer, since the row with a NUL has more text after it, which
    // a C string would cut off.
    std::string text;
    // The whole message is compared: the file name, then a line and column for broken JSON or the
    // path of the offending member for wrong content. In the row that is cut short, 13 characters
    // of opening and 78 of the triangle make 91, so the end is met at column 92. The huge index is
    // 2 to the power of 32, which would become 0 if it were cut to 32 bits.
    std::string message;
  } cases[] = {
      {"not JSON", "{\n  \"sectors\": [,]\n}",
       "bad.json: parse error at line 2, column 15: syntax error while parsing value - unexpected ','; expected '[', "
       "'{', or a literal"},
      {"cut short", R"({"sectors": [)" + box,
       "bad.json: parse error at line 1, column 92: syntax error while parsing array - unexpected end of input; "
       "expected ']'"},
      {"a NUL, and more after it", std::string("{\"sectors\": []}\n") + '\0' + "}",
       "bad.json: parse error at line 2, column 1: a NUL character"},
      {"a number beyond a double", R"({"sectors": [{"vertices": [[0, 0, 3.01e308]], "surfaces": []}]})",
       "bad.json: number overflow parsing '3.01e308'"},
      {"not an object", "[]", "bad.json: expected an object"},
      {"an unread sector with surfaces",
       R"({"sectors": [{"unread": true, "vertices": [[0,0,0]], "surfaces": [{"vertices": [0]}]}]})",
       "bad.json: sectors[0]: a sector whose surfaces were not read lists none"},
      {"unread not true or false", R"({"sectors": [{"unread": 1, "vertices": [], "surfaces": []}]})",
       "bad.json: sectors[0].unread: expected true or false"},
      {"an unread surface with corners",
       R"({"sectors": [{"vertices": [[0,0,0]], "surfaces": [{"vertices": [0], "unread": true}]}]})",
       "bad.json: sectors[0].surfaces[0]: a surface whose corners were not read lists none"},
      {"a normal of two coordinates",
       R"({"sectors": [{"vertices": [], "surfaces": [{"vertices": [], "normal": [0, 1]}]}]})",
       "bad.json: sectors[0].surfaces[0].normal: expected three coordinates [x, y, z]"},
      {"no sectors", "{}", "bad.json: missing \"sectors\""},
      {"unknown member", R"({"sectors": [], "colour": 1})", "bad.json: unknown member \"colour\""},
      {"sector not an object", R"({"sectors": [3]})", "bad.json: sectors[0]: expected an object"},
      {"two coordinates", R"({"sectors": [{"vertices": [[0, 1]], "surfaces": []}]})",
       "bad.json: sectors[0].vertices[0]: expected three coordinates [x, y, z]"},
      {"coordinate as text", R"({"sectors": [{"vertices": [[0, "1", 2]], "surfaces": []}]})",
       "bad.json: sectors[0].vertices[0][1]: expected a number (or \"NaN\", \"Infinity\", \"-Infinity\")"},
      {"vertex out of range", R"({"sectors": [{"vertices": [[0,0,0]], "surfaces": [{"vertices": [0, 1]}]}]})",
       "bad.json: sectors[0].surfaces[0].vertices[1]: vertex index 1 is out of range (sector 0 has 1 vertex)"},
      {"fractional index", R"({"sectors": [{"vertices": [[0,0,0]], "surfaces": [{"vertices": [0.5]}]}]})",
       "bad.json: sectors[0].surfaces[0].vertices[0]: expected a whole number from -2147483648 to 2147483647"},
      {"huge index", R"({"sectors": [], "selection": [4294967296]})",
       "bad.json: selection[0]: expected a whole number from -2147483648 to 2147483647"},
      {"selection out of range", R"({"sectors": [)" + box + R"(], "selection": [0, 1]})",
       "bad.json: selection[1]: sector index 1 is out of range (the level has 1 sector)"},
      {"selected twice", R"({"sectors": [)" + box + "," + box + R"(], "selection": [1, 0, 1]})",
       "bad.json: selection[2]: sector 1 is selected twice"},
      {"current sector", R"({"sectors": [)" + box + R"(], "current": {"sector": 1, "surface": 0}})",
       "bad.json: current: sector index 1 is out of range (the level has 1 sector)"},
      {"current surface", R"({"sectors": [)" + box + R"(], "current": {"sector": 0, "surface": 1}})",
       "bad.json: current: surface index 1 is out of range (sector 0 has 1 surface)"},
      {"current surface without a current sector",
       R"({"sectors": [)" + box + R"(], "current": {"sector": -1, "surface": 0}})",
       "bad.json: current: a current surface needs a current sector"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, because the failing line is the same for all of them.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorOf([&] { ParseLevel(c.text, "bad.json"); }), c.message);
  }

  // Makes a file of two triangles, the second wound the other way. The first argument is the value
  // of sector 0's adjoin. The second is raw text placed after the other surface's corners, so it
  // must bring its own comma and member name, and an empty string leaves that surface without an
  // adjoin.
  auto adjoined = [](const std::string& first, const std::string& second) {
    return R"({"sectors": [{"vertices": [[0,0,0],[1,0,0],[1,1,0]], "surfaces": [{"vertices": [0, 1, 2], "adjoin": )" +
           first + R"(}]}, {"vertices": [[0,0,0],[1,1,0],[1,0,0]], "surfaces": [{"vertices": [0, 1, 2])" + second +
           R"(}]}]})";
  };
  const struct {
    const char* label;
    std::string text;
    // An adjoin must name an existing surface of another sector, and that surface must name it
    // back. Each row breaks one of these conditions or the form of the pair.
    std::string message;
  } adjoins[] = {
      {"to a missing surface", adjoined("[1, 1]", ""),
       "bad.json: sectors[0].surfaces[0].adjoin: surface index 1 is out of range (sector 1 has 1 surface)"},
      {"to a missing sector", adjoined("[2, 0]", ""),
       "bad.json: sectors[0].surfaces[0].adjoin: sector index 2 is out of range (the level has 2 sectors)"},
      {"one way only", adjoined("[1, 0]", ""),
       "bad.json: sectors[0].surfaces[0].adjoin: sector 1 surface 0 does not adjoin sector 0 surface 0 back"},
      {"to its own sector", adjoined("[0, 0]", ""),
       "bad.json: sectors[0].surfaces[0].adjoin: a surface cannot adjoin a surface of its own sector"},
      {"not a pair", adjoined("[1]", ""), "bad.json: sectors[0].surfaces[0].adjoin: expected [sector, surface]"},
  };
  for (const auto& c : adjoins) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorOf([&] { ParseLevel(c.text, "bad.json"); }), c.message);
  }
  // With both sides agreeing the same text loads, so the refusals above are due to the adjoins and
  // not to the helper's file.
  EXPECT_EQ(ParseLevel(adjoined("[1, 0]", R"(, "adjoin": [0, 0])"), "good.json").level.GetSurface({1, 0}).adjoin,
            (SurfaceRef{0, 0}));
}

// Adjoins declared far apart in the file, from either side first, several to a sector and to surfaces of
// the same index in other sectors: each loads with the partner its file names, and with no other.
TEST(LevelFile, ManyAdjoinsLoadAsTheFileDeclaresThem) {
  Document d = RoomGrid(30, 20);  // neighbours in a row adjoined, as the editor would
  std::vector<SurfaceRef> loose;
  for (int32_t b = 0; b < 200; ++b) {
    // Box b spans x from 3b to 3b + 1, which leaves a gap of 2 before the next. These boxes never
    // touch one another, so the links between them can only come from the file and not from a
    // geometric search.
    const int32_t box = AddBox(d.level, {3.0 * b, -10, 0}, {3.0 * b + 1, -9, 1});
    for (int32_t f = 0; f < 6; ++f) loose.push_back({box, f});
  }
  // A fixed seed repeats the same pairs on each run with the same standard library, so a failure
  // can be reproduced.
  std::shuffle(loose.begin(), loose.end(), std::mt19937(21));
  size_t linked = 0;
  // Takes the shuffled surfaces two at a time, so none is linked twice. The 200 boxes give 1200
  // surfaces and at most 600 pairs.
  for (size_t i = 0; i + 1 < loose.size(); i += 2) {
    // Two surfaces of one sector may not adjoin, and a file that said so would be refused.
    if (loose[i].sector == loose[i + 1].sector) continue;
    d.level.Link(loose[i], loose[i + 1]);
    ++linked;
  }
  // Guards the test itself: with few links it could pass and prove little.
  ASSERT_GT(linked, 500u);

  const Document loaded = ParseLevel(FormatLevel(d), "many.json");
  ASSERT_EQ(loaded.level.SectorCount(), d.level.SectorCount());
  // Goes through the grid as well as the loose boxes, so a surface that was left unlinked must
  // also load without a partner.
  for (int32_t s = 0; s < d.level.SectorCount(); ++s)
    for (int32_t f = 0; f < 6; ++f)
      ASSERT_EQ(loaded.level.GetSurface({s, f}).adjoin, d.level.GetSurface({s, f}).adjoin)
          << "sector " << s << " surface " << f;
}

// A surface that names another back: another surface of the same sector, or a surface of a third sector.
TEST(LevelFile, AnAdjoinNamedBackByAnotherSurfaceIsRefused) {
  // Stops inside the open list of surfaces; each row adds its own surfaces and closes the list and
  // the sector.
  const std::string triangle = R"("vertices": [[0,0,0],[1,0,0],[1,1,0]], "surfaces": [)";
  const struct {
    const char* label;
    // In the first row, sector 1 surface 0 names nothing while its sibling, surface 1, names
    // sector 0. In the second, sectors 1 and 2 name each other, so only sector 0's claim goes
    // unanswered. A check that merely looked for any surface pointing back to sector 0 would
    // accept the first row.
    std::string text;
  } cases[] = {
      {"a sibling surface", R"({"sectors": [{)" + triangle + R"({"vertices": [0, 1, 2], "adjoin": [1, 0]}]}, {)" +
                                triangle + R"({"vertices": [0, 2, 1]}, {"vertices": [0, 2, 1], "adjoin": [0, 0]}]}]})"},
      {"a third sector", R"({"sectors": [{)" + triangle + R"({"vertices": [0, 1, 2], "adjoin": [1, 0]}]}, {)" +
                             triangle + R"({"vertices": [0, 2, 1], "adjoin": [2, 0]}]}, {)" + triangle +
                             R"({"vertices": [0, 1, 2], "adjoin": [1, 0]}]}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorOf([&] { ParseLevel(c.text, "bad.json"); }),
              "bad.json: sectors[0].surfaces[0].adjoin: sector 1 surface 0 does not adjoin sector 0 surface 0 back");
  }
}

// A file that lacks any one of the brackets and braces that close what it opens, or that ends before one
// of them, is refused rather than read as if it were whole.
TEST(LevelFile, IncompleteFilesAreRefused) {
  // The assorted level has adjoins, normals, unread marks, a selection and a current surface, so
  // brackets of many kinds and depths are tried. No string in it contains a bracket or brace, so
  // each one found is part of the structure.
  const std::string whole = FormatLevel(Assorted());
  for (size_t at = 0; at < whole.size(); ++at) {
    if (whole[at] != ']' && whole[at] != '}') continue;
    // Works on a fresh copy, so that exactly one bracket is missing each time.
    std::string without = whole;
    without.erase(at, 1);
    EXPECT_THROW(ParseLevel(without, "bad.json"), LevelFileError) << "without the " << whole[at] << " at " << at;
    // Keeps everything before the bracket and nothing from it on. For the last brace, that is a
    // file complete but for its end.
    EXPECT_THROW(ParseLevel(whole.substr(0, at), "bad.json"), LevelFileError) << "ending before " << at;
  }
}

TEST(LevelFile, SavesAndLoadsFiles) {
  const std::string path = (std::filesystem::temp_directory_path() / "edsim-level-test.json").string();
  const Document d = Assorted();
  SaveLevelFile(path, d);
  // Reads the raw bytes, so a change of line ends while saving would show here, where a load might
  // hide it.
  EXPECT_EQ(ReadFile(path), FormatLevel(d));
  EXPECT_EQ(FormatLevel(LoadLevelFile(path)), FormatLevel(d));
  // Removing the file cleans up and also sets up the next check, which needs a path that does not
  // exist.
  std::filesystem::remove(path);
  EXPECT_EQ(ErrorOf([&] { LoadLevelFile(path); }), path + ": cannot open the file");
}

TEST(LevelFile, RefusesToSaveWhatItCouldNotLoad) {
  Document d = testing::TwoBoxes();
  // Sector 5 does not exist among two. FormatLevel applies the loader's rule before any file is
  // written, and its message begins with "level" where a loaded file's name would stand.
  d.selection = {0, 5};
  EXPECT_EQ(ErrorOf([&] { FormatLevel(d); }),
            "level: selection[1]: sector index 5 is out of range (the level has 2 sectors)");
}

TEST(LevelFile, WarnsOfSurfacesThatEncloseNoArea) {
  Document d = testing::TwoBoxes();
  EXPECT_EQ(LevelWarnings(d, "boxes.json"), std::vector<std::string>{}) << "boxes have quadrilaterals only";
  const int32_t odd = d.level.AddSector();
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}}) d.level.AddVertex(odd, p);
  // Gives the sector surfaces of 0, 1, 2 and 3 corners, in that order. Three is the smallest count
  // that draws no warning.
  for (const std::vector<int32_t>& corners : std::vector<std::vector<int32_t>>{{}, {0}, {0, 1}, {0, 1, 2}}) {
    const SurfaceRef surface{odd, d.level.AddSurface(odd)};
    for (size_t p = 0; p < corners.size(); ++p) d.level.InsertVertex(surface, static_cast<int32_t>(p), corners[p]);
  }
  // The common tail of all the warnings, kept in one place because the text is compared in full.
  const std::string why =
      "; a surface needs three to enclose an area. Its normal is zero, so Vorlane builds no "
      "inverted sector from it, and edsim never adjoins it";
  // The two boxes are sectors 0 and 1, so the odd sector is 2. Its fourth surface, the triangle,
  // must not appear.
  EXPECT_EQ(LevelWarnings(d, "odd.json"), (std::vector<std::string>{
                                              "odd.json: sectors[2].surfaces[0]: warning: 0 corners" + why,
                                              "odd.json: sectors[2].surfaces[1]: warning: 1 corner" + why,
                                              "odd.json: sectors[2].surfaces[2]: warning: 2 corners" + why,
                                          }));
  for (int32_t f = 0; f < 3; ++f) EXPECT_EQ(d.level.Normal({odd, f}), Vec3{}) << "surface " << f;

  // A level full of them gets a list of bounded length.
  const int32_t many = d.level.AddSector();
  // Together with the three earlier ones this makes kMaxWarnings + 8 surfaces to warn of, more
  // than the list may hold.
  for (size_t f = 0; f < kMaxWarnings + 5; ++f) d.level.AddSurface(many);
  const std::vector<std::string> warnings = LevelWarnings(d, "many.json");
  ASSERT_EQ(warnings.size(), kMaxWarnings);
  EXPECT_EQ(warnings[2], "many.json: sectors[2].surfaces[2]: warning: 2 corners" + why);
  // The last place goes to the summary, which leaves kMaxWarnings - 1 for single surfaces. The
  // remainder is 3 + 5 + 1 = 9, whatever the limit is.
  const size_t unlisted = 3 + kMaxWarnings + 5 - (kMaxWarnings - 1);
  EXPECT_EQ(warnings.back(),
            "many.json: ... and " + std::to_string(unlisted) + " more surfaces of fewer than three corners");
}

// The sample level: a room of six boxes (floor, ceiling, four walls), each with 8 vertices and 6
// quadrilaterals whose Newell normals point into the box, written in the canonical form.
TEST(SampleLevel, IsARoomOfSixClosedBoxes) {
  const std::string text = ReadFile(EDSIM_SAMPLE_LEVEL);
  const Document room = ParseLevel(text, "room.json");
  // The sample must be stored exactly as FormatLevel writes it, so an edit by hand that changes
  // only spacing or number style fails here.
  EXPECT_EQ(FormatLevel(room), text);
  ASSERT_EQ(room.level.SectorCount(), 6);
  for (int32_t s = 0; s < 6; ++s) {
    SCOPED_TRACE(s);
    const Sector& sector = room.level.GetSector(s);
    ASSERT_EQ(sector.vertices.size(), 8u);
    ASSERT_EQ(sector.surfaces.size(), 6u);
    Vec3 centre;
    // Dividing each of the eight vertices by 8 while adding gives their mean, the centre of the
    // box.
    for (const Vec3& p : sector.vertices) centre = {centre.x + p.x / 8, centre.y + p.y / 8, centre.z + p.z / 8};
    for (int32_t f = 0; f < 6; ++f) {
      ASSERT_EQ(sector.surfaces[f].vertices.size(), 4u);
      Vec3 mid;
      for (const Vec3& p : room.level.Corners({s, f})) mid = {mid.x + p.x / 4, mid.y + p.y / 4, mid.z + p.z / 4};
      const Vec3 n = room.level.Normal({s, f});
      EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-12);
      // The vector from the centre to the middle of a face points outwards, so a negative dot
      // product means that the normal points inwards. For the top of a unit box, (0, 0, 0.5) and
      // the normal (0, 0, -1) give -0.5.
      EXPECT_LT(n.x * (mid.x - centre.x) + n.y * (mid.y - centre.y) + n.z * (mid.z - centre.z), 0) << "surface " << f;
    }
  }
}

}  // namespace
}  // namespace simulator
