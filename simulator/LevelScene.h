#pragma once
// A picture of a level as a list of shapes, laid out once and drawn by every painter (the SVG writer and
// edsim's window), so that both show the same thing.
//
// Three orthographic views (top: x right, y up; front: x right, z up; side: y right, z up) share one
// scale, the largest at which all three fit the given size; they sit in a row, in a column or in a
// two-by-two grid (top over front, side beside front), whichever allows that largest scale, each view
// centred in its cell. Below them a status line gives the counts.
//
// In each view, in painting order: the frame, the fills of the sectors made since loading, the outlines of
// every surface (loaded sectors, then new ones, selected sectors heavier), the adjoined surfaces traced
// dashed over them, then each sector's index at the centre of its vertices (the current sector's in its
// own colour). Vertices that are not finite are left out of the scale and of the centres, and a surface
// with such a corner is not drawn, so every point of the scene is finite and inside its view's frame.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simulator/Document.h"

namespace simulator {

// Colours as 0xRRGGBB.
using Rgb = uint32_t;

// The palette both painters use.
namespace look {
inline constexpr Rgb kBackground = 0xffffff;
inline constexpr Rgb kFrame = 0xdddddd;
inline constexpr Rgb kText = 0x000000;
inline constexpr Rgb kLoadedLine = 0x555555;
inline constexpr Rgb kMadeLine = 0xd46a00;
inline constexpr Rgb kMadeFill = 0xffe0b2;
inline constexpr Rgb kAdjoinLine = 0x1f5fd6;
inline constexpr Rgb kCurrentLabel = 0xc00000;
inline constexpr double kLineWidth = 1.0;
inline constexpr double kSelectedLineWidth = 2.5;
// Adjoins are dashed: this long a dash, then this long a gap.
inline constexpr double kDash = 4.0, kGap = 3.0;
}  // namespace look

struct Point2 {
  double x = 0.0, y = 0.0;  // y grows downwards, as on a screen
};

struct Rect2 {
  double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
};

// A closed polygon, filled or outlined.
struct Shape {
  std::vector<Point2> points;
  std::optional<Rgb> fill;  // none: not filled
  std::optional<Rgb> line;  // none: no outline
  double lineWidth = look::kLineWidth;
  bool dashed = false;
};

// A line of text with its baseline at `at`: left-aligned or centred on `at.x`.
struct Text {
  Point2 at;
  std::string text;
  Rgb colour = look::kText;
  bool bold = false;
  bool centred = false;
};

struct View {
  Text title;
  Rect2 frame;
  std::vector<Shape> shapes;  // in painting order
  std::vector<Text> labels;
};

struct Scene {
  double width = 0.0, height = 0.0;
  double fontSize = 0.0;      // height of the text, in the scene's units
  double scale = 0.0;         // scene units per level unit, the same in every view
  std::array<View, 3> views;  // top, front, side
  Rect2 statusBand;           // the strip under the views that holds the status line
  Text status;
};

struct SceneRequest {
  double width = 0.0, height = 0.0;  // the size to fit, in the painter's units (pixels, SVG units)
  double fontSize = 11.0;
  std::optional<int32_t> mapMode;    // told in the status line when given
};

Scene LayOutScene(const Document& document, const SceneRequest& request);

// The status line: "6 sectors, 1 new (orange), 2 selected (heavier), 4 adjoined surfaces (dashed blue)",
// and "; MapMode 1" when the map mode is given.
std::string StatusLine(const Document& document, std::optional<int32_t> mapMode);

}  // namespace simulator
