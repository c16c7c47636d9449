#pragma once
// Windows only: a level's scene (simulator/picture/Scene.h) drawn with GDI, one scene unit a pixel.

#include <windows.h>

#include <cmath>

#include "simulator/picture/Pick.h"
#include "simulator/picture/Scene.h"
#include "win32/Handles.h"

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

// The scene's views (not its status line) painted into a bitmap, then copied onto a window with the marks
// of what the cursor points at drawn over the main view: pointing costs a copy, not a paint of the level.
// A turn, a zoom or a pan paint the main view again and leave the small views as they were. The main view
// is clipped to its frame, where a magnified view ends. Nothing is painted or shown when GDI cannot give
// the bitmaps (the next paint tries again).
class ScenePicture {
public:
  // Paints the whole scene into a bitmap of its size.
  void Paint(HDC like, const Scene& scene);
  // Paints the main view again over the one painted before, for a scene of the same size.
  void PaintMainView(HDC like, const Scene& scene);
  // Copies the picture with the overlay onto the target at `at`, in one copy, so that the window never
  // shows a half-drawn picture.
  void Show(HDC target, POINT at, const Scene& scene, const Overlay& overlay) const;

private:
  win32::UniqueBitmap bitmap_;
  int width_ = 0, height_ = 0;
};

}  // namespace simulator
