// The CREATE command, the extent survey and the inverted-sector builder, against the simulated editor.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/ToolFixture.h"

namespace tooltest {
namespace {

using simulator::Reply;
using ui::headless::Box;

// Presses CREATE on a headless window connected to a simulated editor and checks the sectors
// built, the calls logged and the messages shown. A run surveys the extents of the selected
// sectors, or of the current one if none is selected, then walks them again and builds a prism on
// every surface that faces along the chosen axis. Tests set up the level directly, stage answers
// or failures, press, and compare. The length, the extents and the last visited sector and surface
// are globals that outlive a press, so some tests set them beforehand.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The helpers work on the editor's document itself and not through its automation objects, so
// preparing a level adds nothing to the call log.
class Inversion : public ToolTest {
protected:
  Inversion() : form(ConnectedWindow(editor)) {}

  simulator::Level& Level() { return editor.GetLevel(); }
  void MakeCurrent(int32_t sector) { editor.GetDocument().currentSector = sector; }
  // The order of the list matters: it is the order in which a run visits the sectors.
  void Select(std::vector<int32_t> sectors) { editor.GetDocument().selection = std::move(sectors); }

  // CREATE pressed with this extension length.
  void Press(const std::string& length = "0.5") {
    // The text has to be in place before the click, because the click carries out the whole
    // command before it returns.
    form.OffsetBox->SetText(length);
    ui::headless::Click(*form.CreateButton);
  }

  Shape ShapeOf(int32_t sector) { return tooltest::ShapeOf(Level(), sector); }

  // Every GetNormal answers this normal, whatever the geometry.
  void AnswerNormals(Vec3 normal) { editor.Faults().Answer("GetNormal", Reply{{}, {normal.x, normal.y, normal.z}}); }

  std::vector<std::string> Invokes() { return editor.Log().Invokes(); }
  std::string ObjectOf(const OleVariant& reference) { return tooltest::ObjectOf(editor, reference); }
  // The member's name must match exactly, so counting "GetSector" leaves out "AddSector", and only
  // invoke steps count, not the other steps in the log.
  size_t CountOf(const std::string& member) {
    return std::count_if(editor.Log().Calls().begin(), editor.Log().Calls().end(), [&](const auto& call) {
      return call.step == simulator::LoggedCall::Step::Invoke && call.member == member;
    });
  }

  // The invokes whose text names any of the members, in order.
  std::vector<std::string> InvokesNaming(std::initializer_list<const char*> members) {
    // Names match as parts of the logged text, so "SelectedSC" also finds GetSelectedSC. A call
    // that matches several names is listed once.
    std::vector<std::string> naming;
    for (const std::string& call : Invokes()) {
      if (std::any_of(members.begin(), members.end(), [&](const char* m) { return call.find(m) != std::string::npos; }))
        naming.push_back(call);
    }
    return naming;
  }

  // The run ended with the error report, the last of `boxes` boxes so far, before it began a sector: the
  // level holds `sectors`, the run called AddSector `added` times, and the button reads CREATE again.
  void ExpectTheRunEndedBeforeASector(size_t boxes, const std::string& error, int32_t sectors, size_t added) {
    // A failed assertion leaves only this helper, so a caller that loops has to check for fatal
    // failures itself. It also keeps back() from being called on an empty list.
    ASSERT_EQ(Boxes().size(), boxes);
    EXPECT_EQ(Boxes().back(), ErrorReport(error));
    EXPECT_EQ(Level().SectorCount(), sectors) << "a sector was begun";
    EXPECT_EQ(CountOf("AddSector"), added);
    EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
  }

  // Declared before the form because members are initialised in this order, and connecting the
  // window needs an editor that exists.
  simulator::Editor editor;
  TForm1& form;
};

// A quadrilateral at z = 10 whose sector lists its vertices in another order than the surface does,
// so that a builder reading the sector's vertices in index order goes wrong.
Shape ScrambledQuad(bool facingUp) {
  // Facing up, the order 1, 3, 0, 2 gives (0,0), (4,0), (4,3), (0,3), counter-clockwise seen from
  // above. Facing down is the same ring backwards.
  return {{{4, 3, 10}, {0, 0, 10}, {0, 3, 10}, {4, 0, 10}},
          {facingUp ? std::vector<int32_t>{1, 3, 0, 2} : std::vector<int32_t>{2, 0, 3, 1}}};
}

int32_t AddShape(simulator::Level& level, const Shape& shape) {
  return AddSector(level, shape.vertices, shape.surfaces);
}
int32_t AddScrambledQuad(simulator::Level& level, bool facingUp) { return AddShape(level, ScrambledQuad(facingUp)); }

// --- Geometry ------------------------------------------------------------------------------------------

struct PrismCase {
  const char* label;
  Shape source;  // a sector of one surface
  const char* length;
  // The source's n corners in surface order come first, then the same corners on the far plane.
  // Surface 0 is the near face reversed, then one side face for each edge, then the far face. Side
  // k is k, k+1, k+1+n, k+n, with k+1 wrapping to 0: for n = 4 the last is 3, 0, 4, 7.
  Shape prism;
};

TEST_F(Inversion, AFacingSurfaceMakesThePrismToItsFarPlane) {
  // Only the current sector is surveyed, so each case's extents along Z run from 0 to its own height.
  const std::vector<PrismCase> cases = {
      {"a quadrilateral facing up is pushed down below the extent: its normal is +z, the far plane 0 - 0.5",
       ScrambledQuad(true),
       "0.5",
       {{{0, 0, 10}, {4, 0, 10}, {4, 3, 10}, {0, 3, 10}, {0, 0, -0.5}, {4, 0, -0.5}, {4, 3, -0.5}, {0, 3, -0.5}},
        {{3, 2, 1, 0}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}}}},
      {"a quadrilateral facing down is pushed up beyond the extent",
       ScrambledQuad(false),
       "0.5",
       {{{0, 3, 10}, {4, 3, 10}, {4, 0, 10}, {0, 0, 10}, {0, 3, 10.5}, {4, 3, 10.5}, {4, 0, 10.5}, {0, 0, 10.5}},
        {{3, 2, 1, 0}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}}}},
      {"a triangle",
       {{{0, 0, 2}, {2, 0, 2}, {0, 2, 2}}, {{0, 1, 2}}},
       "0.25",
       {{{0, 0, 2}, {2, 0, 2}, {0, 2, 2}, {0, 0, -0.25}, {2, 0, -0.25}, {0, 2, -0.25}},
        {{2, 1, 0}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}, {3, 4, 5}}}},
  };
  for (const PrismCase& c : cases) {
    SCOPED_TRACE(c.label);
    MakeCurrent(AddShape(Level(), c.source));
    // Read after the source is added, so it is the index that the first sector built will get.
    const int32_t prism = Level().SectorCount();
    Press(c.length);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    ASSERT_EQ(Level().SectorCount(), prism + 1);
    EXPECT_EQ(ShapeOf(prism), c.prism);
  }
}

struct AxisCase {
  const char* axis;
  // A pointer to member lets the table name a button without a form; the test applies it to its
  // own form when it clicks.
  ui::SpeedButton* TForm1::*button;
  int coordinate;                                    // 0 x, 1 y, 2 z
  std::vector<std::pair<int32_t, double>> expected;  // (source surface, far-plane coordinate) in order
};

// The far planes count from extents that include zero: along X the box starts at 2, yet the prism
// on its left face goes to 0 - 0.5 = -0.5. The sign of the normal picks the side, a positive one
// going beyond the minimum and a negative one beyond the maximum.
TEST_F(Inversion, EachAxisAndSignPicksItsFacesAndFarPlane) {
  // Box from (2, -7, -1) to (5, -3, 4). Extents: X 0..5, Y -7..0, Z -1..4. Surfaces, each facing into the
  // box: 0 bottom (+z), 1 top (-z), 2 front (+y), 3 right (-x), 4 back (-y), 5 left (+x). Each prism lies
  // outside the box, on the side its surface faces away from.
  const std::vector<AxisCase> cases = {
      {"X", &TForm1::XButton, 0, {{3, 5 + 0.5}, {5, 0 - 0.5}}},
      {"Y", &TForm1::YButton, 1, {{2, -7 - 0.5}, {4, 0 + 0.5}}},
      {"Z", &TForm1::ZButton, 2, {{0, -1 - 0.5}, {1, 4 + 0.5}}},
  };
  const int32_t box = simulator::AddBox(Level(), {2, -7, -1}, {5, -3, 4});
  Select({box});  // adjoining moves the current sector to the new ones; the selection stays
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.axis);
    const int32_t first = Level().SectorCount();
    ui::headless::Click(*(form.*c.button));
    Press("0.5");
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    ASSERT_EQ(Level().SectorCount() - first, static_cast<int32_t>(c.expected.size()));
    for (size_t k = 0; k < c.expected.size(); ++k) {
      const auto [sourceSurface, farPlane] = c.expected[k];
      const std::vector<Vec3> source = Level().Corners({box, sourceSurface});
      const Shape made = ShapeOf(first + static_cast<int32_t>(k));
      ASSERT_EQ(made.vertices.size(), 8u);
      // Corner i and corner i + 4 may differ only in the chosen coordinate; the other two must be
      // carried over unchanged.
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(made.vertices[i], source[i]);
        Vec3 projected = source[i];
        (c.coordinate == 0 ? projected.x : c.coordinate == 1 ? projected.y : projected.z) = farPlane;
        EXPECT_EQ(made.vertices[4 + i], projected);
      }
    }
  }
}

struct NormalCase {
  const char* label;
  Vec3 normal;
  std::vector<int> axesThatBuild;  // 0 X, 1 Y, 2 Z
};

// A surface builds on every axis where its normal is not zero, however small the component, so (0,
// 0.6, 0.8) builds for both Y and Z. -0.0 equals zero and builds nothing. A component that is not
// a number does no harm on the axes that were not chosen.
TEST_F(Inversion, ANormalComponentCountsUnlessItIsExactlyZero) {
  const std::vector<NormalCase> cases = {
      {"slanted (0, 0.6, 0.8)", {0, 0.6, 0.8}, {1, 2}},
      {"-0.0 along z", {1, 0, -0.0}, {0}},
      {"1e-12 along z", {0, 0, 1e-12}, {2}},
      {"-1e-300 along y", {0, -1e-300, 0}, {1}},
      {"not a number off the axis", {NaN, 0, 1}, {2}},
  };
  ui::SpeedButton* TForm1::*buttons[] = {&TForm1::XButton, &TForm1::YButton, &TForm1::ZButton};
  Select({AddScrambledQuad(Level(), true)});
  for (const NormalCase& c : cases) {
    // A staged answer stays in force until it is cleared, so the last case's normal has to go
    // before the next is staged.
    editor.Faults().Clear();
    AnswerNormals(c.normal);
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(std::string(c.label) + ", axis " + "XYZ"[axis]);
      if (std::isnan(c.normal.x) && axis == 0) continue;  // the error test below covers it
      ui::headless::Click(*(form.*buttons[axis]));
      const int32_t before = Level().SectorCount();
      Press("0.5");
      ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
      const bool builds = std::find(c.axesThatBuild.begin(), c.axesThatBuild.end(), axis) != c.axesThatBuild.end();
      EXPECT_EQ(Level().SectorCount() - before, builds ? 1 : 0);
    }
  }
}

// Only the sign of the component matters and not its size: 0.6 along y is positive, so the corner
// (0, 0, 10) moves to y = 0 - 0.5, the full length and not a part of it.
TEST_F(Inversion, SlantedSurfaceGoesToTheMinimumSideOfEitherAxis) {
  MakeCurrent(AddScrambledQuad(Level(), true));
  AnswerNormals({0, 0.6, 0.8});
  ui::headless::Click(*form.YButton);
  Press("0.5");
  ASSERT_EQ(Level().SectorCount(), 2);
  EXPECT_EQ(ShapeOf(1).vertices[4], (Vec3{0, -0.5, 10})) << "Y extents are 0..3";
}

TEST_F(Inversion, ANormalThatIsNotANumberEndsTheRunBeforeASectorIsBegun) {
  MakeCurrent(simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1}));
  // Only the second GetNormal is answered with NaN. The box's first surface keeps its real normal
  // along z and is built, so the run ends with two sectors and one AddSector.
  editor.Faults().Answer("GetNormal", Reply{{}, {0, 0, NaN}}, 2);
  Press();
  // The first surface's sector stays.
  ExpectTheRunEndedBeforeASector(1, "Invalid floating point operation.", 2, 1);
}

TEST_F(Inversion, ASurfaceWithoutVerticesStillMakesASectorWithTwoEmptySurfaces) {
  // The doubled braces give one surface with no vertices, where a single pair would give no
  // surface at all. With n = 0 there are no side faces, so only the near and the far face are
  // left, both empty.
  MakeCurrent(AddSector(Level(), {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{}}));
  // A surface without corners has no direction of its own, so its normal is staged to make it face
  // along Z.
  AnswerNormals({0, 0, 1});
  Press();
  ASSERT_EQ(Level().SectorCount(), 2);
  EXPECT_EQ(ShapeOf(1), (Shape{{}, {{}, {}}}));
}

TEST_F(Inversion, ASectorWithoutSurfacesMakesNothingAndAsksForNone) {
  MakeCurrent(AddSector(Level(), {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {}));
  Press();
  EXPECT_EQ(Level().SectorCount(), 1);
  EXPECT_EQ(CountOf("GetSurface"), 0u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Inversion, NeighbouringFacesGiveSideFacesWithTheSameCorners) {
  // Two boxes side by side; their tops share the edge x = 1 and face the same way.
  simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1});
  simulator::AddBox(Level(), {1, 0, 0}, {2, 1, 1});
  Select({0, 1});
  ui::headless::Click(*form.ZButton);
  Press();
  // Each box has two surfaces that face along Z, so four sectors join the two boxes: 2 and 3 from
  // the first box, 4 and 5 from the second. Side face k is surface 1 + k, because the near face is
  // surface 0.
  ASSERT_EQ(Level().SectorCount(), 6);
  // Sectors 3 and 5 come from the tops, whose corners run (lo.x, lo.y), (lo.x, hi.y), (hi.x, hi.y),
  // (hi.x, lo.y). The left top's side face over its edge (1,1,1)-(1,0,1) (k = 2) and the right top's over
  // the same edge (1,0,1)-(1,1,1) (k = 0) have the same corners in opposite orders, so the editor links them.
  EXPECT_EQ(Level().GetSurface({5, 1 + 0}).adjoin, (simulator::SurfaceRef{3, 1 + 2}));
}

// --- The calls, as the editor sees them --------------------------------------------------------------

TEST_F(Inversion, OneRunMakesExactlyTheseCalls) {
  // Arguments are logged as they stand when the call is made, so a coordinate passed by reference
  // shows what the last call left in it: the second GetVertex goes in with 2.0 for z, read from
  // the first vertex. The order is part of the test as well, for example that a sector is updated
  // after its vertices and before its first surface.
  MakeCurrent(AddSector(Level(), {{0, 0, 2}, {2, 0, 2}, {0, 2, 2}}, {{0, 1, 2}}));
  Press("0.25");
  ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
  // Survey, then the walk again, then one sector built from the triangle and adjoined.
  const std::vector<std::string> expected = {
      "M app.NMultiSelected(0) -> 0",
      "MG app.CurSC -> 0",
      "MG app.Level -> level",
      "M level.GetSector(&0) -> sector[0]",
      "MG sector[0].NVertices -> 3",
      "M sector[0].GetVertex(0, &0.0, &0.0, &0.0)",
      "M sector[0].GetVertex(1, &0.0, &0.0, &2.0)",
      "M sector[0].GetVertex(2, &2.0, &0.0, &2.0)",
      "M app.NMultiSelected(0) -> 0",
      "MG app.CurSC -> 0",
      "MG app.Level -> level",
      "M level.GetSector(&0) -> sector[0]",
      "MG sector[0].NSurfaces -> 1",
      "M sector[0].GetSurface(0) -> surface[0:0]",
      "M surface[0:0].GetNormal(&0.0, &0.0, &0.0)",
      // AddSector
      "MG app.Level -> level",
      "MG level.AddSector -> 1",
      "MG app.Level -> level",
      "M level.GetSector(&1) -> sector[1]",
      "MG surface[0:0].NVertices -> 3",
      "M surface[0:0].GetVertex(0) -> 0",
      "M sector[0].GetVertex(&0, &0.0, &0.0, &0.0)",
      "M sector[1].AddVertex(&0.0, &0.0, &2.0)",
      "M surface[0:0].GetVertex(1) -> 1",
      "M sector[0].GetVertex(&1, &0.0, &0.0, &2.0)",
      "M sector[1].AddVertex(&2.0, &0.0, &2.0)",
      "M surface[0:0].GetVertex(2) -> 2",
      "M sector[0].GetVertex(&2, &2.0, &0.0, &2.0)",
      "M sector[1].AddVertex(&0.0, &2.0, &2.0)",
      "M surface[0:0].GetVertex(0) -> 0",
      "M sector[0].GetVertex(&0, &0.0, &2.0, &2.0)",
      "M sector[1].AddVertex(&0.0, &0.0, &-0.25)",
      "M surface[0:0].GetVertex(1) -> 1",
      "M sector[0].GetVertex(&1, &0.0, &0.0, &-0.25)",
      "M sector[1].AddVertex(&2.0, &0.0, &-0.25)",
      "M surface[0:0].GetVertex(2) -> 2",
      "M sector[0].GetVertex(&2, &2.0, &0.0, &-0.25)",
      "M sector[1].AddVertex(&0.0, &2.0, &-0.25)",
      "M sector[1].Update",
      "MG sector[1].AddSurface -> 0",
      "M sector[1].GetSurface(&0) -> surface[1:0]",
      "M surface[1:0].InsertVertex(0, 2)",
      "M surface[1:0].InsertVertex(1, 1)",
      "M surface[1:0].InsertVertex(2, 0)",
      "M surface[1:0].Update",
      "MG sector[1].AddSurface -> 1",
      "M sector[1].GetSurface(&1) -> surface[1:1]",
      "M surface[1:1].InsertVertex(0, 0)",
      "M surface[1:1].InsertVertex(1, 1)",
      "M surface[1:1].InsertVertex(2, 4)",
      "M surface[1:1].InsertVertex(3, 3)",
      "M surface[1:1].Update",
      "MG sector[1].AddSurface -> 2",
      "M sector[1].GetSurface(&2) -> surface[1:2]",
      "M surface[1:2].InsertVertex(0, 1)",
      "M surface[1:2].InsertVertex(1, 2)",
      "M surface[1:2].InsertVertex(2, 5)",
      "M surface[1:2].InsertVertex(3, 4)",
      "M surface[1:2].Update",
      "MG sector[1].AddSurface -> 3",
      "M sector[1].GetSurface(&3) -> surface[1:3]",
      "M surface[1:3].InsertVertex(0, 2)",
      "M surface[1:3].InsertVertex(1, 0)",
      "M surface[1:3].InsertVertex(2, &3)",
      "M surface[1:3].InsertVertex(3, 5)",
      "M surface[1:3].Update",
      "MG sector[1].AddSurface -> 4",
      "M sector[1].GetSurface(&4) -> surface[1:4]",
      "M surface[1:4].InsertVertex(0, 3)",
      "M surface[1:4].InsertVertex(1, 4)",
      "M surface[1:4].InsertVertex(2, 5)",
      "M surface[1:4].Update",
      "M sector[1].Update",
      "P app.MapMode = 1",
      "MG sector[1].NSurfaces -> 5",
      "M app.SetCurSF(&1, 0)",
      "M app.SendKey(0, 65)",
      "M app.SetCurSF(&1, 1)",
      "M app.SendKey(0, 65)",
      "M app.SetCurSF(&1, 2)",
      "M app.SendKey(0, 65)",
      "M app.SetCurSF(&1, 3)",
      "M app.SendKey(0, 65)",
      "M app.SetCurSF(&1, 4)",
      "M app.SendKey(0, 65)",
      "P app.MapMode = 0",
      "M sector[1].Update",
  };
  EXPECT_EQ(Invokes(), expected);
}

// The calls one new sector costs: from the level's AddSector to the end of the run, for a sector that
// has one surface.
size_t CallsPerNewSector(const simulator::CallLog& log) {
  // If no sector was begun, the search ends at the end of the list and the result is 1, which no
  // expected count equals.
  std::vector<std::string> invokes = log.Invokes();
  const auto start = std::find_if(invokes.begin(), invokes.end(), [](const std::string& call) {
    return call.find("level.AddSector") != std::string::npos;
  });
  // The level is asked for just before its AddSector.
  return static_cast<size_t>(invokes.end() - start) + 1;
}

TEST_F(Inversion, OneNewSectorCostsSeventeenCallsPerVertexAndTwentyOneWhenAdjoined) {
  for (const int n : {3, 4, 5, 8}) {
    for (const bool adjoin : {true, false}) {
      SCOPED_TRACE(std::to_string(n) + (adjoin ? " vertices, adjoined" : " vertices, not adjoined"));
      std::vector<Vec3> ring;
      std::vector<int32_t> order;
      // The corners run counter-clockwise around the z axis, so the surface faces up and builds
      // along Z whatever n is.
      for (int i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * i / n;
        ring.push_back({std::cos(angle), std::sin(angle), 1});
        order.push_back(i);
      }
      MakeCurrent(AddSector(Level(), ring, {order}));
      // A click toggles the box, so it is clicked only when its state differs from the one wanted.
      if (form.AdjoinCheckBox->Checked() != adjoin) ui::headless::Click(*form.AdjoinCheckBox);
      // The count starts at the first AddSector in the log, which must be the one from this press.
      editor.Log().Clear();
      Press();
      ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
      // For each vertex there are 6 calls to read and add it twice, 7 for its side face and 2 to
      // insert it in the near and far faces, which makes 15; 16 more do not depend on n. Adjoining
      // asks for NSurfaces once and makes two calls for each of the n + 2 surfaces, 2n + 5 more. A
      // triangle costs 17 * 3 + 21 = 72 calls.
      EXPECT_EQ(CallsPerNewSector(editor.Log()), adjoin ? 17u * n + 21 : 15u * n + 16);
    }
  }
}

TEST_F(Inversion, UntickedAdjoinsNothingYetStillSwitchesTheMapMode) {
  MakeCurrent(simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1}));
  ui::headless::Click(*form.AdjoinCheckBox);
  // A mode that the run never sets itself shows that it ends with 0 and does not restore what it
  // found.
  editor.SetMapMode(7);
  Press();
  ASSERT_EQ(Level().SectorCount(), 3);
  EXPECT_EQ(CountOf("SetCurSF"), 0u);
  EXPECT_EQ(CountOf("SendKey"), 0u);
  // The mode goes to 1 and back to 0 for each of the two new sectors, not once around the whole
  // run.
  EXPECT_EQ(InvokesNaming({"MapMode"}), (std::vector<std::string>{"P app.MapMode = 1", "P app.MapMode = 0",
                                                                  "P app.MapMode = 1", "P app.MapMode = 0"}));
  EXPECT_EQ(editor.MapMode(), 0);
  EXPECT_FALSE(Level().GetSurface({1, 0}).adjoin.has_value());
}

TEST_F(Inversion, TickedAdjoinsAsManySurfacesAsTheEditorReports) {
  MakeCurrent(simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1}));
  // The walk asks the source sector for NSurfaces first; the new sectors are asked second and third.
  editor.Faults().Answer("NSurfaces", Reply{I4Variant(2), {}}, 2);
  Press();
  ASSERT_EQ(Level().SectorCount(), 3);
  // The first new sector is reported with 2 surfaces though it has 6, and the second with its real
  // 6. The loop follows the reported number and not how many the builder made.
  EXPECT_EQ(CountOf("SetCurSF"), 2u + 6u);
  EXPECT_EQ(CountOf("SendKey"), 2u + 6u);
  // The near face lies on its source surface with the corners reversed, so the editor links them.
  EXPECT_EQ(Level().GetSurface({1, 0}).adjoin, (simulator::SurfaceRef{0, 0}));
  EXPECT_EQ(Level().GetSurface({2, 0}).adjoin, (simulator::SurfaceRef{0, 1}));
  EXPECT_EQ(editor.MapMode(), 0);
}

TEST_F(Inversion, IntegersTheEditorWritesBackChangeNothingTheBuilderGoesOnToUse) {
  MakeCurrent(AddScrambledQuad(Level(), true));
  // The closing side face's third corner, the vertex count by reference, is the 19th InsertVertex (4
  // for the near face and 4 for each earlier side face); the editor writes 10 into it. The 20th, whose
  // position no longer exists, is answered too. The first SetCurSF has sector 0 written into its index.
  editor.Faults().Answer("InsertVertex", Reply{{}, {}, {10}}, 19);
  editor.Faults().Answer("InsertVertex", Reply{}, 20);
  editor.Faults().Answer("SetCurSF", Reply{{}, {}, {0}}, 1);
  Press();
  ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
  ASSERT_EQ(Level().SectorCount(), 2);
  // The two staged answers stand in for the real insertions, so side face 4 keeps only 3 and 0.
  // The far face still runs 4 to 7, which shows that the vertex count stayed 4 and did not become
  // the 10 written back.
  EXPECT_EQ(ShapeOf(1).surfaces, (std::vector<std::vector<int32_t>>{
                                     {3, 2, 1, 0}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0}, {4, 5, 6, 7}}));
  // Every call names sector 1, though the first one had 0 written into its index.
  EXPECT_EQ(InvokesNaming({"SetCurSF"}),
            (std::vector<std::string>{"M app.SetCurSF(&1, 0)", "M app.SetCurSF(&1, 1)", "M app.SetCurSF(&1, 2)",
                                      "M app.SetCurSF(&1, 3)", "M app.SetCurSF(&1, 4)", "M app.SetCurSF(&1, 5)"}));
}

struct FarPlaneCase {
  double z;        // the source quadrilateral's height
  double normalZ;  // the sign picks the extent the far plane goes beyond
  const char* length;
};

TEST_F(Inversion, AFarPlanePastTheRangeOfADoubleEndsTheRunBeforeASectorIsBegun) {
  // Only the current sector is surveyed, so each case's extent is its own quadrilateral's height.
  const std::vector<FarPlaneCase> cases = {{1.5e308, -1, "1E308"}, {-1.5e308, 1, "1E308"}};
  for (size_t i = 0; i < cases.size(); ++i) {
    // 1.5e308 + 1e308 is 2.5e308, past the largest double of about 1.8e308. The normal -1 goes
    // beyond the maximum and +1 beyond the minimum, so the two cases overflow at opposite ends.
    const FarPlaneCase& c = cases[i];
    SCOPED_TRACE(c.z);
    MakeCurrent(AddSector(Level(), {{0, 0, c.z}, {4, 0, c.z}, {4, 3, c.z}, {0, 3, c.z}}, {{0, 1, 2, 3}}));
    editor.Faults().Clear();
    AnswerNormals({0, 0, c.normalZ});
    Press(c.length);
    // Stops the loop if the helper gave up early. After case i there are i + 1 error boxes and i +
    // 1 sectors, all of them sources, since a failed run adds none.
    ASSERT_NO_FATAL_FAILURE(
        ExpectTheRunEndedBeforeASector(i + 1, "Floating point overflow.", static_cast<int32_t>(i + 1), 0));
  }
  // A plane that only just fits is built.
  MakeCurrent(AddSector(Level(), {{0, 0, 1e308}, {4, 0, 1e308}, {4, 3, 1e308}, {0, 3, 1e308}}, {{0, 1, 2, 3}}));
  editor.Faults().Clear();
  AnswerNormals({0, 0, -1});
  // 1e308 + 7e307 is 1.7e308, which a double still holds.
  Press("7E307");
  EXPECT_EQ(Boxes().size(), cases.size()) << Boxes().back().text;
  // Two sources from the failed runs, this source and its one prism.
  ASSERT_EQ(Level().SectorCount(), 4);
  EXPECT_EQ(ShapeOf(3).vertices[4].z, 1e308 + 7e307);
}

// --- Selection walk and extent survey ----------------------------------------------------------------

class Survey : public Inversion {
protected:
  // One flat sector per z range, so each sector's part in the extents shows.
  int32_t AddSlab(double zLow, double zHigh) { return simulator::AddBox(Level(), {0, 0, zLow}, {1, 1, zHigh}); }
};

// Both extents start at zero and only move outwards, so a slab from 10 to 20 gives 0 to 20 and one
// from -20 to -10 gives -20 to 0.
TEST_F(Survey, ExtentsAlwaysContainZero) {
  struct Row {
    double low, high, minExtent, maxExtent;
  };
  for (const Row& row : {Row{10, 20, 0, 20}, Row{-20, -10, -20, 0}, Row{-5, 8, -5, 8}}) {
    SCOPED_TRACE(std::to_string(row.low) + ".." + std::to_string(row.high));
    MakeCurrent(AddSlab(row.low, row.high));
    // Left at values wider than any slab, the extents come out right only if the survey resets
    // them before it starts.
    MaxExtent = 100;
    MinExtent = -100;
    form.CalculateOffset();
    EXPECT_EQ(MinExtent, row.minExtent);
    EXPECT_EQ(MaxExtent, row.maxExtent);
  }
}

// One question for the count is enough when it is 0: the current sector is then asked for, and no
// position of the selection is.
TEST_F(Survey, NothingMultiSelectedSurveysTheCurrentSectorOnly) {
  AddSlab(10, 20);
  MakeCurrent(AddSlab(-5, 8));
  form.CalculateOffset();
  EXPECT_EQ(MinExtent, -5);
  EXPECT_EQ(MaxExtent, 8);
  EXPECT_EQ(CountOf("NMultiSelected"), 1u);
  EXPECT_EQ(CountOf("CurSC"), 1u);
  EXPECT_EQ(CountOf("GetSelectedSC"), 0u);
}

TEST_F(Survey, AMultiSelectionIsWalkedInSelectionOrderWithoutTheCurrentSector) {
  AddSlab(10, 20);    // 0
  AddSlab(-20, -10);  // 1
  AddSlab(-5, 8);     // 2
  MakeCurrent(AddSlab(30, 40));
  Select({2, 0, 1});
  form.CalculateOffset();
  EXPECT_EQ(MinExtent, -20);
  EXPECT_EQ(MaxExtent, 20);
  // The count is asked for twice, once to choose between the current sector and the selection and
  // once for the end of the loop. The current sector 3 is not fetched, so its maximum of 40 does
  // not show in the extents.
  EXPECT_EQ(InvokesNaming({"NMultiSelected", "SelectedSC", "CurSC", "GetSector"}),
            (std::vector<std::string>{"M app.NMultiSelected(0) -> 3", "M app.NMultiSelected(0) -> 3",
                                      "M app.GetSelectedSC(0) -> 2", "M level.GetSector(&2) -> sector[2]",
                                      "M app.GetSelectedSC(1) -> 0", "M level.GetSector(&0) -> sector[0]",
                                      "M app.GetSelectedSC(2) -> 1", "M level.GetSector(&1) -> sector[1]"}));

  Select({3, 2});
  form.CalculateOffset();
  EXPECT_EQ(MinExtent, -5);
  EXPECT_EQ(MaxExtent, 40) << "the current sector counts when it is selected";
}

// Any count other than 0 means a selection, and the last position is the count less one, rounded.
// 0.3 - 1 = -0.7 rounds to -1 and gives no position, while 0.6 - 1 = -0.4 rounds to 0 and gives
// one. Rounding before the comparison would turn 0.3 into 0 and survey the current sector.
TEST_F(Survey, TheCountIsComparedAsANumberAndNarrowedOnlyAfterTheSubtraction) {
  MakeCurrent(AddSlab(10, 20));
  AddSlab(-5, 30);
  // Filled beforehand so that a walk over no positions can be seen to leave it alone: the same
  // object must still be in it afterwards.
  CurrentSector = EditorApp.Get("Level").Get("GetSector", 0);
  const IDispatch* before = CurrentSector.Dispatch();
  struct Row {
    const char* label;
    OleVariant count;
    size_t positionsAsked;
  };
  const Row rows[] = {
      {"-1", I4Variant(-1), 0},
      {"0.3 is not 0, and 0.3 - 1 rounds to -1", R8Variant(0.3), 0},
      {"0.6 - 1 rounds to 0", R8Variant(0.6), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    editor.Faults().Clear();
    editor.Faults().Answer("NMultiSelected", Reply{row.count, {}});
    // Every position answers sector 1, whose extents of -5 to 30 cannot be mistaken for those of
    // the current sector 0.
    editor.Faults().Answer("GetSelectedSC", Reply{I4Variant(1), {}});
    editor.Log().Clear();
    form.CalculateOffset();
    EXPECT_EQ(CountOf("NMultiSelected"), 2u);
    EXPECT_EQ(CountOf("CurSC"), 0u);
    EXPECT_EQ(CountOf("GetSelectedSC"), row.positionsAsked);
    if (row.positionsAsked == 0) {
      EXPECT_EQ(MinExtent, 0.0);
      EXPECT_EQ(MaxExtent, 0.0);
      EXPECT_EQ(CurrentSector.Dispatch(), before);
    } else {
      EXPECT_EQ(MinExtent, -5.0);
      EXPECT_EQ(MaxExtent, 30.0);
    }
  }
}

TEST_F(Survey, ACountWhoseLastIndexDoesNotFitIsAConversionError) {
  MakeCurrent(AddSlab(10, 20));
  // One less than the lowest 32-bit integer is -2147483649, which does not fit. The subtraction
  // itself works on the variant; the error comes from turning its result into an index.
  editor.Faults().Answer("NMultiSelected", Reply{I4Variant(std::numeric_limits<int32_t>::min()), {}});
  Press();
  EXPECT_EQ(Boxes(), std::vector<Box>{ErrorReport("Invalid variant type conversion.")});
  EXPECT_EQ(CountOf("GetSelectedSC"), 0u);
  EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
}

TEST_F(Survey, ASectorWithoutVerticesIsVisitedButChangesNothing) {
  MakeCurrent(AddSector(Level(), {}, {}));
  form.CalculateOffset();
  EXPECT_EQ(CountOf("GetVertex"), 0u);
  EXPECT_EQ(MinExtent, 0.0);
  EXPECT_EQ(MaxExtent, 0.0);
  // The sector is stored before its vertices are counted, so even an empty one is left as the last
  // visited.
  EXPECT_EQ(ObjectOf(CurrentSector), "sector[0]");
}

TEST_F(Survey, ACoordinateThatIsNotANumberCountsOnlyOnTheChosenAxis) {
  MakeCurrent(AddSlab(-1, 2));
  // The axis is Z, so the two that are not numbers are never compared and 1.5 is an ordinary
  // coordinate. Only the first vertex is answered this way, and the others still bring the maximum
  // to 2.
  editor.Faults().Answer("GetVertex", Reply{{}, {NaN, NaN, 1.5}}, 1);
  form.CalculateOffset();
  EXPECT_EQ(MaxExtent, 2.0);

  // The call number counts from the moment of staging, so this is the first vertex read by the
  // coming press.
  editor.Faults().Answer("GetVertex", Reply{{}, {0, 0, NaN}}, 1);
  Press();
  EXPECT_EQ(Boxes(), std::vector<Box>{ErrorReport("Invalid floating point operation.")});
  EXPECT_EQ(CountOf("AddSector"), 0u) << "the builder ran after a failed survey";
  EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
}

TEST_F(Survey, EqualCoordinatesAndNegativeZeroChangeNothing) {
  MakeCurrent(AddSlab(0, 3));
  // Every vertex is answered with -0.0, so the slab's height of 3 never reaches the survey. The
  // extents start at 0.0, and -0.0 is neither less nor greater, so strict comparisons keep the
  // starting value. Ordinary equality could not tell the two apart, hence the test of the sign
  // bit.
  editor.Faults().Answer("GetVertex", Reply{{}, {0, 0, -0.0}});
  form.CalculateOffset();
  EXPECT_FALSE(std::signbit(MinExtent)) << "-0.0 replaced the extent 0.0";
  EXPECT_FALSE(std::signbit(MaxExtent));
}

// --- The CREATE command ------------------------------------------------------------------------------

enum class Verdict { Runs, Invalid, NotPositive };

struct LengthCase {
  const char* text;
  Verdict verdict;
  double value = 0;  // OffsetValue afterwards, for Runs and NotPositive
  // The decimal separator the case is written for; a case is skipped when it cannot be put in
  // force.
  const char* separator = ".";
};

// Spaces around the number are accepted, a tab or a space after the sign is not, and an exponent
// without digits is ignored, so "2e" is 2. A lone separator reads as 0. Overflow is a text that
// does not convert, while underflow gives 0, which converts and is then refused as not positive.
TEST_F(Inversion, TheExtensionLengthIsCheckedBeforeAnyEditorCall) {
  const std::vector<LengthCase> cases = {
      {"0.2", Verdict::Runs, 0.2},         {"  1.5 ", Verdict::Runs, 1.5},
      {"+.5", Verdict::Runs, 0.5},         {"5.", Verdict::Runs, 5},
      {"2E1", Verdict::Runs, 20},          {"2e", Verdict::Runs, 2},
      {"0", Verdict::NotPositive, 0},      {"-0", Verdict::NotPositive, -0.0},
      {"-1", Verdict::NotPositive, -1},    {".", Verdict::NotPositive, 0},
      {"1E-400", Verdict::NotPositive, 0}, {"", Verdict::Invalid},
      {"   ", Verdict::Invalid},           {"x", Verdict::Invalid},
      {"2,5", Verdict::Invalid},           {"1,000", Verdict::Invalid},
      {"\t1", Verdict::Invalid},           {"- 1", Verdict::Invalid},
      {"1E400", Verdict::Invalid},         {"-1E400", Verdict::Invalid},
      {"0,2", Verdict::Runs, 0.2, ","},    {"0.2", Verdict::Invalid, 0, ","},
      {",", Verdict::NotPositive, 0, ","}, {"-1,5", Verdict::NotPositive, -1.5, ","},
      {"1E400", Verdict::Invalid, 0, ","}, {"1E-400", Verdict::NotPositive, 0, ","},
  };
  // The selection stays on this box, so all the lengths that run are applied to the same source,
  // whatever the earlier cases built.
  Select({simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1})});
  int applied = 0;
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" with the separator " + c.separator);
    const WithDecimalSeparator locale(c.separator);
    if (!locale.Applies()) continue;
    ++applied;
    // The boxes pile up over the cases, so only those after this position belong to the current
    // one.
    const ptrdiff_t boxesBefore = std::ssize(Boxes());
    editor.Log().Clear();
    // A value that no case produces, so a stored length that was left alone can be told from one
    // that was overwritten.
    OffsetValue = 12345;
    Press(c.text);
    const std::vector<Box> shown(Boxes().begin() + boxesBefore, Boxes().end());

    if (c.verdict == Verdict::Runs) {
      EXPECT_TRUE(shown.empty()) << shown.front().text;
      EXPECT_EQ(OffsetValue, c.value);
      EXPECT_GT(CountOf("AddSector"), 0u);
      continue;
    }
    EXPECT_EQ(shown, std::vector<Box>{Message(c.verdict == Verdict::Invalid
                                                  ? "INVALID EXTENSION LENGTH"
                                                  : "CANNOT HAVE ZERO OR NEGATIVE EXTENSION VALUE")});
    EXPECT_TRUE(Invokes().empty());
    // After a refusal the whole text is selected in the focused edit box, from 0 to its length: 4
    // for "-1,5". Typing then replaces it.
    EXPECT_EQ(ui::headless::Focused(form), form.OffsetBox);
    EXPECT_EQ(ui::headless::EditSelection(*form.OffsetBox),
              (ui::headless::Selection{0, static_cast<int>(std::string(c.text).size())}));
    EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
    if (c.verdict == Verdict::NotPositive) {
      EXPECT_EQ(OffsetValue, c.value);
      // -0.0 == 0.0 holds, so only the sign bit shows whether "-0" kept its sign.
      EXPECT_EQ(std::signbit(OffsetValue), std::signbit(c.value));
    } else {
      EXPECT_EQ(OffsetValue, 12345) << "a text that does not convert changed the stored length";
    }
  }
  EXPECT_GT(applied, 0) << "no case is written for this process's decimal separator";
}

#ifndef _WIN32
TEST_F(Inversion, TheDecimalSeparatorIsReadAtEveryPress) {
  Select({simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1})});
  {
    standin::ScopedDecimalSeparator comma(u",");
    Press("0,25");
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(OffsetValue, 0.25);
  // The same text is refused once the comma's scope has ended, so the separator cannot have been
  // kept from the first press.
  Press("0,25");
  EXPECT_EQ(Boxes(), std::vector<Box>{Message("INVALID EXTENSION LENGTH")});
}
#endif

TEST_F(Inversion, APressWhileBusyDoesNothing) {
  MakeCurrent(simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1}));
  // The caption itself is the busy flag. The text pressed with is invalid, so had it been read, a
  // message would have appeared.
  form.CreateButton->SetCaption("WAIT");
  Press("not a number");
  EXPECT_TRUE(Boxes().empty()) << "the edit box was read";
  EXPECT_TRUE(editor.Log().Calls().empty());
  EXPECT_EQ(form.CreateButton->Caption(), "WAIT");

  form.CreateButton->SetCaption("wait");
  Press("0.5");
  EXPECT_EQ(Level().SectorCount(), 3) << "only the exact caption \"WAIT\" means busy";
}

TEST_F(Inversion, TheCaptionReadsWaitDuringTheRun) {
  MakeCurrent(simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1}));
  std::vector<std::string> captions;
  // The callback runs while the editor is being changed, which is the only time the caption can be
  // seen in the middle of a run.
  editor.OnChange([&] { captions.push_back(form.CreateButton->Caption()); });
  Press();
  // all_of is true for an empty list, so without this a run that changed nothing would pass.
  ASSERT_FALSE(captions.empty());
  EXPECT_TRUE(std::all_of(captions.begin(), captions.end(), [](const std::string& c) { return c == "WAIT"; }));
  EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
}

TEST_F(Inversion, AFailedCallStopsTheRunAndKeepsWhatWasMade) {
  Select({simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1})});
  // One sector takes 24 InsertVertex calls; the 30th is the second of the second sector's first side
  // face.
  editor.Faults().FailCall("InsertVertex", 30, {DISP_E_EXCEPTION, "The editor refused the change. \r\n"});
  Press();
  // The report drops the blank and the line break at the end of the editor's text and does not add
  // a second full stop.
  EXPECT_EQ(Boxes(), std::vector<Box>{ErrorReport("The editor refused the change.")});
  ASSERT_EQ(Level().SectorCount(), 3);
  EXPECT_EQ(ShapeOf(1).surfaces.size(), 6u) << "the first sector is whole";
  EXPECT_EQ(ShapeOf(2).vertices.size(), 8u);
  // The 24 calls are 4 for the near face, 4 for each of four side faces and 4 for the far face.
  // Call 30 is then the second sector's sixth: its near face is complete and its first side face
  // has only corner 0.
  EXPECT_EQ(ShapeOf(2).surfaces, (std::vector<std::vector<int32_t>>{{3, 2, 1, 0}, {0}}))
      << "the second stays as far as it got";
  EXPECT_EQ(form.CreateButton->Caption(), "CREATE");
  EXPECT_EQ(CountOf("MapMode"), 2u) << "the first sector's MapMode 1 and 0, none for the second";

  editor.Faults().Clear();
  Press();
  EXPECT_EQ(Boxes().size(), 1u);
  // The two new sectors join the box, the whole prism and the unfinished one, since nothing is
  // taken back after a failure.
  EXPECT_EQ(Level().SectorCount(), 5) << "the next press runs again";
}

TEST_F(Inversion, AFailedCallReleasesEveryObjectOfTheRun) {
  // The box's bottom (surface 0) and top (surface 1) face along Z. What stays held is worked out from the
  // run's order of calls: the survey and the builder each fetch sector 0 once, then each facing surface
  // gets its new sector, which is fetched, filled and adjoined.
  struct Row {
    const char* member;  // its third call fails
    // Object names with their counts of references. The map is compared whole, so a new sector or
    // the level still held after the failure would show up as an extra entry.
    std::map<std::string, uint64_t> held;
  };
  const Row rows[] = {
      {"GetSector", {{"app", 1}, {"sector[0]", 1}, {"surface[0:0]", 1}}},     // the first new sector's fetch
      {"AddVertex", {{"app", 1}, {"sector[0]", 1}, {"surface[0:0]", 1}}},     // in the first new sector
      {"GetSurface", {{"app", 1}, {"sector[0]", 1}, {"surface[0:0]", 1}}},    // its first side face
      {"InsertVertex", {{"app", 1}, {"sector[0]", 1}, {"surface[0:0]", 1}}},  // in its near face
      {"NSurfaces", {{"app", 1}, {"sector[0]", 1}, {"surface[0:1]", 1}}},     // the second new sector's count
      {"SendKey", {{"app", 1}, {"sector[0]", 1}, {"surface[0:0]", 1}}},       // the first new sector's adjoin
  };
  Select({simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1})});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.member);
    // Each row starts with no faults from the row before. The selection stays on the box, so the
    // sectors that failed runs leave behind do not change which third call fails.
    editor.Faults().Clear();
    editor.Faults().FailCall(row.member, 3, {DISP_E_EXCEPTION, "Refused"});
    Press();
    EXPECT_EQ(editor.ReferencesByObject(), row.held)
        << "the application object, and the sector and surface the run last visited, once each";
  }
}

TEST_F(Inversion, AFailedSectorFetchLeavesCurrentSectorEmpty) {
  MakeCurrent(simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1}));
  // A complete run first puts a sector in the global. Without it, finding the global empty later
  // would prove nothing.
  Press();
  ASSERT_FALSE(CurrentSector.IsEmpty());
  editor.Faults().FailCall("GetSector", 1, {DISP_E_EXCEPTION, "No such sector"});
  Press();
  // The editor's text has no full stop here, and the report adds one.
  EXPECT_EQ(Boxes(), std::vector<Box>{ErrorReport("No such sector.")});
  EXPECT_TRUE(CurrentSector.IsEmpty());
}

// Only the box is selected, so the second survey does not see the prisms of the first run and
// gives the same extents. Sectors 1 and 3 come from the bottom and 2 and 4 from the top.
TEST_F(Inversion, TwoPressesBuildTwoSets) {
  Select({simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1})});
  Press();
  Press();
  ASSERT_EQ(Level().SectorCount(), 5);
  EXPECT_EQ(ShapeOf(1), ShapeOf(3));
  EXPECT_EQ(ShapeOf(2), ShapeOf(4));
}

TEST_F(Inversion, CurrentSectorAndSurfaceKeepTheLastVisited) {
  simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1});
  simulator::AddBox(Level(), {0, 0, 2}, {1, 1, 3});
  Select({1, 0});
  Press();
  EXPECT_EQ(ObjectOf(CurrentSector), "sector[0]");
  // Surface 5 faces along x and builds nothing on the Z axis, yet it is the last one visited: the
  // global is set before the normal is tested.
  EXPECT_EQ(ObjectOf(CurrentSurface), "surface[0:5]");
}

TEST_F(Inversion, EachSelectedSectorIsAskedForAfterTheEarlierTurnsBuilt) {
  simulator::AddBox(Level(), {0, 0, 0}, {1, 1, 1});
  simulator::AddBox(Level(), {0, 0, 2}, {1, 1, 3});
  Select({0, 1});
  Press();
  ASSERT_EQ(Level().SectorCount(), 6);
  const std::vector<std::string> invokes = Invokes();
  // The first box's two prisms are sectors 2 and 3, so the AddSector that answers 3 begins the
  // last sector of its turn.
  const auto lastBuiltForFirst = std::find(invokes.begin(), invokes.end(), "MG level.AddSector -> 3");
  // The survey asks for position 1 as well, so the search runs from the back to find the builder's
  // question. base() points just past the match; had there been none it would be the beginning,
  // and the comparison below would fail.
  const auto secondTurn = std::find(invokes.rbegin(), invokes.rend(), "M app.GetSelectedSC(1) -> 1").base();
  ASSERT_NE(lastBuiltForFirst, invokes.end());
  EXPECT_LT(lastBuiltForFirst, secondTurn);
}

}  // namespace
}  // namespace tooltest
