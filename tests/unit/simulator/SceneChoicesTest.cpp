// The scene as a person asks for it: the level as loaded, the new sectors alone or everything; a draft
// of the main view while it turns; the main view laid out again on its own; a figure of several views;
// and the colours of the new sectors, which stay put whichever way the level is seen.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/Colours.h"
#include "simulator/picture/ViewState.h"

namespace simulator {
namespace {

using layout::OutlineColour;

// Two loaded boxes, 0 selected and 1 current, and two new ones, one touching box 1 and adjoined to it.
Document LoadedAndNew() {
  Document d = ParseLevel(FormatLevel(testing::TwoBoxes()), "two.json");
  const int32_t touching = AddBox(d.level, {2, 0, 0}, {3, 1, 1});
  d.level.Adjoin({touching, testing::kLeftFace});
  AddBox(d.level, {0, 3, 0}, {1, 4, 2});
  d.selection = {0, touching};
  d.currentSector = 1;
  return d;
}

std::set<int32_t> SectorsIn(const View& view) {
  std::set<int32_t> sectors;
  for (const Polygon& polygon : view.polygons) sectors.insert(polygon.sector);
  return sectors;
}

std::set<std::string> NumbersIn(const View& view) {
  std::set<std::string> numbers;
  for (const Label& label : view.labels) numbers.insert(label.text);
  return numbers;
}

SceneRequest Showing(Shown shown) {
  ViewState view;
  view.Show(shown);
  return view.Request(900, 600, 11);
}

TEST(SceneChoices, TheViewsShowTheLevelAsLoadedTheNewSectorsOrAll) {
  const Document d = LoadedAndNew();
  const struct {
    Shown shown;
    std::set<int32_t> sectors;  // drawn in every view
    std::set<std::string> numbers;
    bool seeThrough;  // the loaded sectors' fills
  } cases[] = {
      {Shown::All, {0, 1, 2, 3}, {"0", "1", "2", "3"}, true},
      {Shown::Loaded, {0, 1}, {"0", "1"}, true},
      {Shown::New, {0, 2, 3}, {"0", "2", "3"}, false},  // and the selected box 0, outlined
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shown));
    const Scene scene = LayOutScene(d, Showing(c.shown));
    EXPECT_EQ(SectorsIn(scene.axonometric), c.sectors);
    EXPECT_EQ(NumbersIn(scene.axonometric), c.numbers);
    EXPECT_EQ(scene.labelsLeftOut, 0) << "the sectors left out are not numbers left out";
    for (const View& view : scene.orthographic) EXPECT_EQ(SectorsIn(view), c.sectors) << view.title.text;
    const std::vector<Polygon>& polygons = scene.axonometric.polygons;
    EXPECT_EQ(std::any_of(polygons.begin(), polygons.end(), [](const Polygon& p) { return p.fillOpacity < 1; }),
              c.seeThrough);
    // The adjoin between box 1 and the new box 2 is marked at the new one: with the new sectors hidden,
    // nothing of it shows.
    const bool hatched = std::any_of(polygons.begin(), polygons.end(), [](const Polygon& p) { return p.hatched; });
    EXPECT_EQ(hatched, c.shown != Shown::Loaded);
    if (c.shown == Shown::New) {
      for (const Polygon& polygon : polygons)
        EXPECT_FALSE(polygon.sector == 0 && polygon.fill) << "the selection, outlined";
    }
  }
  // Which sectors show changes no colour and no scale: the views can be compared.
  const Scene all = LayOutScene(d, Showing(Shown::All)), added = LayOutScene(d, Showing(Shown::New));
  EXPECT_EQ(all.scale, added.scale);
  // The fill of the box's top (its surface 1), which faces the viewer.
  const auto fillOf = [](const Scene& scene, int32_t sector) {
    for (const Polygon& polygon : scene.axonometric.polygons)
      if (polygon.sector == sector && polygon.surface == 1 && polygon.fill && !polygon.hatched) return *polygon.fill;
    return Rgb{};
  };
  EXPECT_EQ(fillOf(all, 3), fillOf(added, 3));
  EXPECT_NE(fillOf(all, 3), Rgb{}) << "not for nothing: the box's top is drawn";
}

TEST(SceneChoices, ADraftOutlinesEveryFaceShownAndTheMainViewIsLaidOutAgainAlone) {
  const Document d = LoadedAndNew();
  ViewState view = ViewState::FromAngles(40, 25);
  const Scene full = LayOutScene(d, view.Request(900, 600, 11));
  SceneRequest draft = view.Request(900, 600, 11);
  draft.draft = true;
  const Scene drafted = LayOutScene(d, draft);
  size_t surfaces = 0;
  for (int32_t s = 0; s < d.level.SectorCount(); ++s) surfaces += d.level.GetSector(s).surfaces.size();
  ASSERT_EQ(drafted.axonometric.polygons.size(), surfaces) << "one outline a surface, hidden or not";
  ASSERT_TRUE(std::any_of(full.axonometric.polygons.begin(), full.axonometric.polygons.end(), [](const Polygon& p) {
    return p.lineWidth == look::kSelectedLineWidth;
  })) << "the full view outlines the selection heavier";
  for (const Polygon& polygon : drafted.axonometric.polygons) {
    EXPECT_FALSE(polygon.fill);
    EXPECT_FALSE(polygon.dashed);
    ASSERT_TRUE(polygon.line);
    // In the colours of the full view, but thin.
    const auto same = std::find_if(full.axonometric.polygons.begin(), full.axonometric.polygons.end(),
                                   [&](const Polygon& p) { return p.sector == polygon.sector && p.line && !p.dashed; });
    ASSERT_NE(same, full.axonometric.polygons.end()) << polygon.sector;
    EXPECT_EQ(polygon.line, same->line) << polygon.sector;
    EXPECT_EQ(polygon.lineWidth, look::kLineWidth) << polygon.sector;
  }
  EXPECT_TRUE(drafted.axonometric.labels.empty());
  EXPECT_TRUE(drafted.facets.empty());

  // Turning lays the main view out again and leaves the small views as they were; a draft keeps the
  // counts the full layout made, a full layout makes them anew.
  Scene scene = LayOutScene(d, Showing(Shown::All));
  const Scene before = scene;
  view.Turn(30, 10);
  SceneRequest turned = view.Request(900, 600, 11);
  turned.draft = true;
  scene.labelsLeftOut = 7;
  LayOutMainView(scene, d, turned);
  EXPECT_EQ(scene.axonometric.polygons.size(), surfaces);
  for (const Polygon& polygon : scene.axonometric.polygons)
    if (polygon.sector >= d.level.SectorsBeforeEdit() && polygon.sector != d.currentSector) {
      EXPECT_EQ(*polygon.line,
                OutlineColour(before.colours.at(static_cast<size_t>(polygon.sector - d.level.SectorsBeforeEdit()))))
          << "the draft keeps the colours of the layout before it, sector " << polygon.sector;
    }
  EXPECT_EQ(scene.colours, before.colours);
  EXPECT_EQ(scene.axonometric.frame.width, before.axonometric.frame.width);
  EXPECT_EQ(scene.orthographic[1].polygons.size(), before.orthographic[1].polygons.size());
  EXPECT_EQ(scene.orthographic[1].polygons[0].points[0].x, before.orthographic[1].polygons[0].points[0].x);
  EXPECT_EQ(scene.labelsLeftOut, 7);
  EXPECT_NE(scene.status.text.find("view from azimuth 70°, elevation 35°"), std::string::npos) << scene.status.text;
  turned.draft = false;
  LayOutMainView(scene, d, turned);
  const Scene direct = LayOutScene(d, turned);
  EXPECT_EQ(scene.labelsLeftOut, 0);
  EXPECT_EQ(scene.status.text, direct.status.text);
  ASSERT_EQ(scene.axonometric.polygons.size(), direct.axonometric.polygons.size());
  for (size_t i = 0; i < scene.axonometric.polygons.size(); ++i)
    EXPECT_EQ(scene.axonometric.polygons[i].points.front().y, direct.axonometric.polygons[i].points.front().y);
  EXPECT_EQ(scene.facets.size(), direct.facets.size());
}

// A scene laid out again in place, after a larger one, a draft or one with other counts, is the scene laid
// out anew: nothing of the layout before stays.
TEST(SceneChoices, ASceneLaidOutAgainInPlaceIsTheSceneLaidOutAnew) {
  const Document d = LoadedAndNew();
  Document larger = d;
  AddBox(larger.level, {5, 5, 0}, {6, 6, 3});
  SceneRequest draft = Showing(Shown::All), small = ViewState::FromAngles(200, -20).Request(300, 200, 9);
  draft.draft = true;
  small.mapMode = 1;
  const auto same = [](const View& a, const View& b) {
    EXPECT_EQ(a.title.text, b.title.text);
    EXPECT_EQ(a.frame.width, b.frame.width);
    ASSERT_EQ(a.polygons.size(), b.polygons.size());
    for (size_t i = 0; i < a.polygons.size(); ++i) {
      const Polygon &p = a.polygons[i], &q = b.polygons[i];
      EXPECT_TRUE(p.sector == q.sector && p.surface == q.surface && p.fill == q.fill && p.line == q.line &&
                  p.edges == q.edges && p.points.size() == q.points.size() && p.dashed == q.dashed)
          << "polygon " << i;
      for (size_t k = 0; k < std::min(p.points.size(), q.points.size()); ++k)
        EXPECT_TRUE(p.points[k].x == q.points[k].x && p.points[k].y == q.points[k].y) << "polygon " << i;
    }
    ASSERT_EQ(a.labels.size(), b.labels.size());
    for (size_t i = 0; i < a.labels.size(); ++i) EXPECT_EQ(a.labels[i].text, b.labels[i].text);
  };
  for (const SceneRequest& request : {draft, small, Showing(Shown::New)}) {
    Scene scene = LayOutScene(larger, ViewState().Request(150, 100, 11));  // too small for every number
    ASSERT_GT(scene.labelsLeftOut, 0);
    LayOutScene(scene, d, request);
    const Scene anew = LayOutScene(d, request);
    same(scene.axonometric, anew.axonometric);
    for (size_t v = 0; v < scene.orthographic.size(); ++v) same(scene.orthographic[v], anew.orthographic[v]);
    EXPECT_EQ(scene.status.text, anew.status.text);
    EXPECT_EQ(scene.labelsLeftOut, anew.labelsLeftOut);
    EXPECT_EQ(scene.inside, anew.inside);
    EXPECT_EQ(scene.facets.size(), anew.facets.size());
    EXPECT_EQ(scene.colours, anew.colours);
    EXPECT_EQ(scene.width, anew.width);
  }
}

// New sectors keep their colours as the level turns: the colouring is the isometric view's, where
// the default picture is drawn.
TEST(SceneChoices, EachNewSectorKeepsItsColourWhicheverWayTheLevelIsSeen) {
  Document d;
  for (int i = 0; i < 12; ++i) AddBox(d.level, {1.0 * i, 0.3 * i, 0}, {1.0 * i + 1.5, 0.3 * i + 1, 1 + 0.2 * i});
  const auto colours = [&](const SceneRequest& request) {
    std::vector<Rgb> outlines(static_cast<size_t>(d.level.SectorCount()), 0);
    const Scene scene = LayOutScene(d, request);
    for (const Polygon& polygon : scene.axonometric.polygons)
      if (polygon.line && !polygon.dashed) outlines[static_cast<size_t>(polygon.sector)] = *polygon.line;
    return outlines;
  };
  SceneRequest isometric;
  isometric.width = 900;
  isometric.height = 600;
  const std::vector<Rgb> seen = colours(isometric);
  EXPECT_GT(std::set<Rgb>(seen.begin(), seen.end()).size(), 2u) << "neighbours differ";
  for (const ViewState& view : {ViewState(), ViewState::FromAngles(0, 0), ViewState::FromAngles(60, -30)}) {
    SCOPED_TRACE(view.Name());
    EXPECT_EQ(colours(view.Request(900, 600, 11)), seen);
    SceneRequest draft = view.Request(900, 600, 11);
    draft.draft = true;
    EXPECT_EQ(colours(draft), seen);
  }
}

TEST(SceneChoices, AFigureSetsTheMainViewFromEachDirectionSideBySide) {
  const Document d = LoadedAndNew();
  std::vector<SceneRequest> requests;
  for (const ViewState& view : {ViewState(), ViewState::FromAngles(30, 20), ViewState::FromAngles(-60, 60)}) {
    requests.push_back(view.Request(400, 300, 11));
    requests.back().tellView = false;
  }
  const Figure figure = LayOutFigure(d, requests);
  ASSERT_EQ(figure.views.size(), 3u);
  EXPECT_EQ(figure.width, 1200);
  EXPECT_EQ(figure.height, 300);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const View& view = figure.views[i];
    EXPECT_EQ(view.title.text, requests[i].viewName);
    EXPECT_GE(view.frame.left, 400.0 * static_cast<double>(i));
    EXPECT_LE(view.frame.left + view.frame.width, 400.0 * static_cast<double>(i + 1));
    EXPECT_LE(view.frame.top + view.frame.height, figure.statusBand.top);
    EXPECT_EQ(SectorsIn(view), (std::set<int32_t>{0, 1, 2, 3}));
    for (const Polygon& polygon : view.polygons)
      for (const Point2& p : polygon.points) {
        EXPECT_GE(p.x, view.frame.left - 1e-9);
        EXPECT_LE(p.x, view.frame.left + view.frame.width + 1e-9);
      }
  }
  EXPECT_EQ(figure.status.text.substr(0, figure.status.text.find('\n')),
            "4 sectors: 2 new (in colour), 2 as loaded (pale); 2 selected (heavy outline); current 1 (red)");
  EXPECT_TRUE(LayOutFigure(d, {}).views.empty());
}

}  // namespace
}  // namespace simulator
