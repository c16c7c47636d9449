// The scene written as SVG.

#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/SvgPainter.h"

namespace simulator {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SvgPainter, WritesEveryPolygonOfTheSceneInItsStyle) {
  Document d = ParseLevel(FormatLevel(testing::TwoBoxes()), "two.json");
  const int32_t made = AddBox(d.level, {2, 0, 0}, {3, 1, 1});
  d.level.Adjoin({made, testing::kLeftFace});
  d.selection = {0};
  const std::string svg = RenderSvg(d);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  for (const char* view : {">isometric view<", ">top (x, y)<", ">front (x, z)<", ">side (y, z)<"})
    EXPECT_EQ(Count(svg, view), 1u) << view;
  EXPECT_EQ(Count(svg, "fill-opacity=\"0.22\""), 6u) << "the loaded boxes' faces towards the viewer, see-through";
  EXPECT_EQ(Count(svg, "fill=\"url(#hatch-1f5fd6)\""), 1u) << "the adjoin, hatched";
  EXPECT_EQ(Count(svg, "<pattern id=\"hatch-1f5fd6\""), 1u);
  EXPECT_EQ(Count(svg, "stroke-dasharray=\"4 3\""), 3u + 6)
      << "the adjoin in the small views, the selection's hidden edges";
  EXPECT_EQ(Count(svg, "data-sector=\"2\""), 3u + 1 + 3 * (1 + 2 + 1))
      << "the new sector's faces towards the viewer and its adjoin in 3D; its tint, outlines seen face on and adjoin "
         "in "
         "each other view";
  EXPECT_EQ(Count(svg, "<polygon "), (6u + 12 + 3 + 1 + 6) + 3 * (1 + 6 + 1));
  for (const char* label : {">0</text>", ">1</text>", ">2</text>"}) EXPECT_EQ(Count(svg, label), 1u) << label;
  EXPECT_EQ(Count(svg,
                  "fill=\"#d00000\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\" "
                  "paint-order=\"stroke\">0</text>"),
            1u)
      << "the current sector's number, in red with a halo";
  EXPECT_NE(
      svg.find(">3 sectors: 1 new (in colour), 2 as loaded (pale); 1 selected (heavy outline); current 0 (red)</text>\n"
               "<text x=\"11\" y=\""),
      std::string::npos)
      << "the status line's first line, the second under it";
  EXPECT_NE(svg.find(">2 adjoined surfaces (blue hatching); hidden edges dashed; all numbers shown</text>"),
            std::string::npos);
  EXPECT_EQ(RenderSvg(d), svg) << "the same level gives the same picture";
}

TEST(SvgPainter, DrawsTheViewAskedForAndAFigureOfSeveral) {
  Document d = ParseLevel(FormatLevel(testing::TwoBoxes()), "two.json");
  AddBox(d.level, {2, 0, 0}, {3, 1, 1});
  ViewState view = ViewState::FromAngles(30, 20);
  view.Show(Shown::New);
  const std::string svg = RenderSvg(d, view);
  EXPECT_EQ(Count(svg, ">view from azimuth 30°, elevation 20°</text>"), 1u) << "the main view's title";
  EXPECT_EQ(Count(svg, ">view from azimuth 30°, elevation 20°; the new sectors alone (the selection outlined)</text>"),
            1u)
      << "the status line's third line";
  EXPECT_EQ(Count(svg, "data-sector=\"1\""), 0u) << "the loaded box not selected is left out";
  EXPECT_EQ(Count(svg, "fill-opacity"), 0u);
  EXPECT_EQ(Count(svg, ">top (x, y)<"), 1u);

  const std::string figure = RenderSvgFigure(d, {ViewState(), view, ViewState::FromAngles(-60, -30)});
  EXPECT_EQ(figure.rfind("<svg ", 0), 0u);
  for (const char* title :
       {">isometric view<", ">view from azimuth 30°, elevation 20°<", ">view from azimuth -60°, elevation -30°<"})
    EXPECT_EQ(Count(figure, title), 1u) << title;
  EXPECT_EQ(Count(figure, ">top (x, y)<"), 0u) << "the main views alone";
  EXPECT_EQ(Count(figure, "<g>"), 3u);
  EXPECT_EQ(Count(figure,
                  ">3 sectors: 1 new (in colour), 2 as loaded (pale); 0 selected (heavy outline); current 0 "
                  "(red)</text>"),
            1u);
}

}  // namespace
}  // namespace simulator
