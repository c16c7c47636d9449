// The scene written as SVG.

#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/SvgPainter.h"

namespace simulator {
namespace {

// Draws two loaded boxes and one new box, adjoined and with a selection, and checks the SVG by
// counting pieces of its text. The counts are written as sums, one term for each kind of polygon
// or view, so that a changed total can be traced to what was drawn differently. The picture must
// also be repeatable: a second rendering of the same document has to give the same text.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search goes on one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SvgPainter, WritesEveryPolygonOfTheSceneInItsStyle) {
  // The boxes pass through the file format so that they count as loaded; the box added afterwards
  // is sector 2, the only new one.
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
  // 28 polygons in the main view and 8 in each of the three others, 52 in all.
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

}  // namespace
}  // namespace simulator
