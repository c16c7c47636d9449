/*
 * Checks PlaceClearOf, which fits a window of a wanted size into an area while keeping it off
 * given rectangles. A table of cases gives the exact rectangle expected and also tests it for
 * overlap with each rectangle to avoid. A separate test takes an area where no room is large
 * enough and measures the overlap that is left.
 */
#include "win32/Placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using win32::PlaceClearOf;

constexpr RECT kTool{200, 108, 418, 246};  // the tool's window at its fixed place
constexpr RECT kScreen{0, 0, 1024, 768};

// RECT has no equality operator, so rectangles are compared as text, which also makes a failure
// readable.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: the tool
// ends at 246, where kEdsim starts.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(Placement, AWindowStandsBesideWhatItKeepsClearOfAsLargeAsTheRoomLetsIt) {
  constexpr RECT kEdsim{200, 246, 920, 726};
  // At 120 ppi, 200 + 900 passes 1024, so the left edge moves back to 124, and the height drops
  // from 600 to 768 - 246 = 522. For jedrec, 108 + 140 passes 246, so the top rises to 106.
  const struct {
    const char* label;
    RECT area;
    std::vector<RECT> keepClear;
    SIZE wanted, smallest;
    RECT expected;
  } cases[] = {
      {"edsim at 96 ppi: under the tool, its left edge in line", kScreen, {kTool}, {720, 480}, {360, 240}, kEdsim},
      {"edsim at 120 ppi: under the tool, as tall as the room there",
       kScreen,
       {kTool},
       {900, 600},
       {450, 300},
       {124, 246, 1024, 768}},
      {"edsim on a small screen: the larger of the rooms, the window smaller",
       {0, 0, 800, 600},
       {kTool},
       {720, 480},
       {360, 240},
       {80, 246, 800, 600}},
      {"jedrec beside the tool, over edsim", kScreen, {kTool, kEdsim}, {480, 140}, {480, 140}, {418, 106, 898, 246}},
      {"a work area that starts below a taskbar at the top",
       {0, 30, 1024, 768},
       {kTool},
       {720, 480},
       {360, 240},
       kEdsim},
      {"a second monitor to the right of the tool's: nothing to keep clear there",
       {1024, 0, 2048, 768},
       {kTool},
       {720, 480},
       {360, 240},
       {1024, 108, 1744, 588}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RECT place = PlaceClearOf(c.area, c.keepClear, c.wanted, c.smallest);
    EXPECT_EQ(Text(place), Text(c.expected));
    for (const RECT& kept : c.keepClear) EXPECT_FALSE(Overlap(place, kept)) << "covers " << Text(kept);
  }
}

TEST(Placement, WhereNoRoomIsLargeEnoughTheWindowCoversWhatItKeepsClearOfAsLittleAsItCan) {
  // 640 by 480: under the tool 234 high, beside it 222 wide; neither holds 360 by 240.
  const RECT place = PlaceClearOf({0, 0, 640, 480}, {kTool}, {400, 300}, {360, 240});
  // With no room to shrink into, the window keeps its full wanted size.
  EXPECT_EQ(place.right - place.left, 400);
  EXPECT_EQ(place.bottom - place.top, 300);
  EXPECT_GE(place.left, 0);
  EXPECT_LE(place.right, 640);
  EXPECT_LE(place.bottom, 480);
  // At the area's bottom right it covers the least of the tool: 178 of its width, 66 of its height.
  const LONG covered = (std::min(place.right, kTool.right) - std::max(place.left, kTool.left)) *
                       (std::min(place.bottom, kTool.bottom) - std::max(place.top, kTool.top));
  // A 400 by 300 window in that corner starts at (240, 180), and 418 - 240 = 178, 246 - 180 = 66.
  EXPECT_EQ(covered, 178 * 66);
}

}  // namespace
