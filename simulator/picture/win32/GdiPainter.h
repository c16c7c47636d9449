#pragma once
// Windows only: a level's scene (simulator/picture/Scene.h) drawn with GDI, one scene unit a pixel.

#include <windows.h>

#include <cmath>

#include "simulator/picture/Scene.h"

namespace simulator {

inline COLORREF ColourOf(Rgb rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// The colour GDI fills a filled shape with. GDI has no see-through fills; the scene paints every
// see-through fill first, over the bare background, so the colour the fill would take there, mixed in
// advance, is what it shows. Where two such fills overlap the window shows one, where an SVG viewer
// darkens the overlap.
inline Rgb ShownFill(const Polygon& shape) {
  if (!shape.fill || shape.fillOpacity >= 1) return shape.fill.value_or(look::kBackground);
  Rgb mixed = 0;
  for (const int shift : {16, 8, 0}) {
    const double under = (look::kBackground >> shift) & 0xff, over = (*shape.fill >> shift) & 0xff;
    mixed |= static_cast<Rgb>(std::lround(under + (over - under) * shape.fillOpacity)) << shift;
  }
  return mixed;
}

// The height of the scene's text at a display density, in pixels.
inline double SceneFontPixels(int dpi) { return MulDiv(12, dpi, 96); }

// The font the scene's text is drawn in (status line included), at that height; the caller owns it.
HFONT CreateSceneFont(double pixels, bool bold);

// Draws the scene's views, not its status line, into the area of the target: first into a bitmap and then
// onto the target in one copy, so that a repaint never shows a half-drawn picture. Does nothing when GDI
// cannot give the bitmap (the next repaint tries again).
void PaintScene(HDC target, const RECT& area, const Scene& scene);

}  // namespace simulator
