#pragma once
// Layout arithmetic that both backends share: scaling a layout made for 96 pixels per inch and a
// text height of 13 to the display's density, the edit box's height, and when scroll bars are needed.

#include <iosfwd>

#include "ui/Types.h"

namespace ui {

// a * b / c rounded to the nearest integer, halves away from zero, without intermediate overflow.
// c must not be zero.
int MulDiv(int a, int b, int c);

// The density a layout is written for.
inline constexpr int DesignPixelsPerInch = 96;
inline constexpr int DesignTextHeight = 13;

// How a form description is fitted to the display. The form's font is first scaled by the ratio of
// pixels per inch; the backend measures the text height of that font; when it differs from the design
// text height, every control's position, size and own font is scaled by the ratio of text heights.
// The form's outer size is never scaled.
class Scaling {
public:
  Scaling() = default;
  Scaling(int pixelsPerInch, int textHeight) : ppi_(pixelsPerInch), textHeight_(textHeight) {}

  int PixelsPerInch() const { return ppi_; }
  int TextHeight() const { return textHeight_; }

  // The form's font at `pixelsPerInch`: its height scaled by the ratio of pixels per inch.
  static Font FormFont(Font designFont, int pixelsPerInch);
  // A control's own font, and a control's bounds (position and size each scaled on its own).
  Font ControlFont(Font designFont) const;
  Bounds ControlBounds(Bounds design) const;
  int Length(int design) const;

private:
  int ppi_ = DesignPixelsPerInch;
  int textHeight_ = DesignTextHeight;
};

// A single-line edit box is as high as its font's text plus its sunken border and margins.
int EditHeight(int textHeight);

struct ScrollBarsNeeded {
  bool horizontal = false;
  bool vertical = false;
  friend constexpr bool operator==(const ScrollBarsNeeded&, const ScrollBarsNeeded&) = default;
};
std::ostream& operator<<(std::ostream& out, const ScrollBarsNeeded& bars);

// Which scroll bars a client area of `client` (measured without scroll bars) needs to reach `extent`.
// A bar takes room from the other direction, so one bar can make the other necessary.
ScrollBarsNeeded NeededScrollBars(Size client, Size extent, Size barThickness);

}  // namespace ui
