/*
 * Fits a layout to the display in whole pixels: MulDiv does the rounding for fonts and lengths,
 * ControlBounds sends each of its four numbers through Length, and NeededScrollBars weighs a
 * client area against the extent it has to reach.
 */
#include "ui/Layout.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>

namespace ui {

int MulDiv(int a, int b, int c) {
  const std::int64_t product = std::int64_t{a} * b;
  std::int64_t quotient = product / c;
  const std::int64_t remainder = product % c;
  // Division truncates, so a remainder of at least half of c moves the quotient one away from
  // zero: 11 * 120 / 96 gives 13, remainder 72, hence 14. The sign comes from the operands because
  // the quotient may be 0, as in -1 * 1 / 2, which gives -1.
  if (2 * std::llabs(remainder) >= std::llabs(c)) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(quotient);
}

Font Scaling::FormFont(Font designFont, int pixelsPerInch) {
  designFont.height = MulDiv(designFont.height, pixelsPerInch, DesignPixelsPerInch);
  return designFont;
}

int Scaling::Length(int design) const { return MulDiv(design, textHeight_, DesignTextHeight); }

Font Scaling::ControlFont(Font designFont) const {
  designFont.height = Length(designFont.height);
  return designFont;
}

Bounds Scaling::ControlBounds(Bounds design) const {
  return {Length(design.left), Length(design.top), Length(design.width), Length(design.height)};
}

int EditHeight(int textHeight) {
  constexpr int borderAndMargins = 8;
  return textHeight + borderAndMargins;
}

std::ostream& operator<<(std::ostream& out, const ScrollBarsNeeded& bars) {
  return out << (bars.horizontal ? "horizontal" : "no horizontal") << " and "
             << (bars.vertical ? "vertical" : "no vertical") << " scroll bar";
}

ScrollBarsNeeded NeededScrollBars(Size client, Size extent, Size barThickness) {
  ScrollBarsNeeded bars;
  // Two rounds settle it: a bar can only make the other one necessary, never unnecessary.
  for (int round = 0; round < 2; ++round) {
    // With client 100 x 100, extent 95 x 110 and bars of 17, round one finds only the vertical
    // bar; round two then has 95 > 83 and adds the horizontal one.
    bars.horizontal = extent.width > client.width - (bars.vertical ? barThickness.width : 0);
    bars.vertical = extent.height > client.height - (bars.horizontal ? barThickness.height : 0);
  }
  return bars;
}

}  // namespace ui
