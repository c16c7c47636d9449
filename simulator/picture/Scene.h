#pragma once
// A picture of a level as a list of polygons and labels, laid out once and drawn by every painter (the SVG
// writer and edsim's window), so that both show the same thing.
//
// The main view is axonometric: the level seen from a direction (isometric unless asked otherwise), its
// faces filled, shaded by a light fixed to the viewer and painted back to front. The sectors the level
// was loaded with are pale and see-through, so that what was built inside them shows; the sectors made
// since loading are opaque, each in a saturated colour that no new sector next to it or overlapping it in
// the picture has. Beside the main view (or under it, in a tall picture) three small orthographic views
// (top: x right, y up; front: x right, z up; side: y right, z up) share one scale. In every view the
// selected sectors are outlined heavier, the current sector in red and adjoined surfaces in blue. In the
// main view, edges that new sectors hide are drawn again dashed over everything: the selection's, and
// those of a new sector that lies mostly inside others. The sector numbers are placed in the main view
// where they collide with no other number; those that find no place are left out and counted. Below the
// views the status line gives the counts and what each colour and mark means.
//
// The request may turn the main view to another direction, magnify it and move it (the main view then
// reaches past its frame, and painters clip it there), leave out the sectors made since loading or those
// loaded, and ask for a draft: the main view's outlines alone, quick enough to follow a drag.
//
// Vertices that are not finite are left out of the fit and of the centres, and a surface with such a
// corner is not drawn, so every point of the scene is finite, and inside its view's frame unless the
// main view is magnified or moved.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simulator/model/Document.h"
#include "simulator/model/Geometry.h"
#include "simulator/picture/Plane.h"

namespace simulator {

// Colours as 0xRRGGBB.
using Rgb = uint32_t;

// The palette both painters use.
namespace look {
inline constexpr Rgb kBackground = 0xffffff;
inline constexpr Rgb kFrame = 0xdddddd;
inline constexpr Rgb kText = 0x000000;
inline constexpr Rgb kLoadedFill = 0x8fa7bf;  // drawn at kLoadedOpacity
inline constexpr double kLoadedOpacity = 0.22;
inline constexpr Rgb kLoadedLine = 0x5f6b78;
inline constexpr Rgb kCurrent = 0xd00000;  // the current sector's outline and number
inline constexpr Rgb kAdjoin = 0x1f5fd6;
inline constexpr double kLineWidth = 1.0;
inline constexpr double kSelectedLineWidth = 2.5;
// How far past its frame a view's picture is drawn: room for the heaviest line along an edge, and not so
// much that a magnified view reaches the title over it.
inline constexpr double kFrameRoom = 2.0;
// How far a label's halo reaches beyond its glyphs: the SVG strokes the text twice this wide, half of it
// outside; the window paints the text a pixel off in every direction.
inline constexpr double kHaloReach = 1.5;
// Dashed lines: this long a dash, then this long a gap.
inline constexpr double kDash = 4.0, kGap = 3.0;
// Hatching: lines rising at 45 degrees, this far apart along the horizontal.
inline constexpr double kHatchSpacing = 8.0;
// The colours of new sectors: saturated, of clearly different hues and none of them the current
// sector's red, light enough for a shaded face to keep its hue. A level that needs more colours than
// these gets further ones of other hues.
inline constexpr std::array<Rgb, 10> kNewSectors = {0x4363d8, 0x3cb44b, 0xffd11a, 0x911eb4, 0xf58231,
                                                    0x42d4f4, 0xf032e6, 0x9ad12b, 0x469990, 0x9a6324};
}  // namespace look

// The axonometric view's unit axes in level space: to the right on the picture, up on the picture, and
// towards the viewer (the nearer a point, the larger its dot product with `towards`).
struct ViewAxes {
  Vec3 right, up, towards;
};

// How the main view maps the level's space onto the picture: a point is scaled into the unit box round
// the level's centre (where no product overflows), seen along the view's axes, fitted to the frame,
// magnified and moved.
struct Projection {
  Vec3 centre;
  double half = 0.0;  // the level's largest half extent; 0 for a level with none
  ViewAxes axes;
  double scale = 0.0;  // picture units per unit of the unit box
  Point2 origin;       // where the picture's left and top extremes go
  double left = 0.0, top = 0.0;

  Vec3 Scaled(const Vec3& p) const {
    const auto scaled = [&](double v, double c) { return half > 0 ? (v / 2 - c / 2) / half : 0.0; };
    return {scaled(p.x, centre.x), scaled(p.y, centre.y), scaled(p.z, centre.z)};
  }
  Point2 OnPicture(const Vec3& scaled) const {
    return {origin.x + (Dot(scaled, axes.right) - left) * scale, origin.y + (-Dot(scaled, axes.up) - top) * scale};
  }
  // How near the viewer the scaled point lies: the nearer, the larger.
  double Depth(const Vec3& scaled) const { return Dot(scaled, axes.towards); }
};

// A closed polygon, filled, hatched or outlined.
struct Polygon {
  PointList points;          // a surface's corners in the surface's own order
  std::optional<Rgb> fill;   // none: not filled
  double fillOpacity = 1.0;  // below 1: what lies under the fill shows through it
  bool hatched = false;      // the fill is drawn as hatching over what lies under it
  std::optional<Rgb> line;   // none: no outline
  // Empty: the outline runs round every edge. Else, per corner, whether it runs along the edge from the
  // corner to the next (a part of a face has edges where the face was cut, which are not outlined).
  std::vector<bool> edges;
  double lineWidth = look::kLineWidth;
  bool dashed = false;
  int32_t sector = -1, surface = -1;  // what it draws; -1 for none
};

// A line of text with its baseline at `at`: left-aligned or centred on `at.x`. Labels of several lines
// are broken at '\n', each line 1.25 font heights under the one before.
struct Label {
  Point2 at;
  std::string text;
  Rgb colour = look::kText;
  bool bold = false;
  bool centred = false;
  bool halo = false;  // outlined in the background colour, to read over any fill
};

struct View {
  Label title;
  Rect2 frame;
  std::vector<Polygon> polygons;  // in painting order
  std::vector<Label> labels;
};

// A face of the main view as a pick sees it: the polygon that draws its outline, and how near the viewer
// it lies at a point of the picture (depth a x + b y + c, the larger the nearer).
struct Facet {
  SurfaceRef surface;
  size_t polygon = 0;  // in the main view's polygons
  double a = 0.0, b = 0.0, c = 0.0;
  bool opaque = false;  // a new sector's face, which hides what lies behind it
};

struct Scene {
  double width = 0.0, height = 0.0;
  double fontSize = 0.0;  // height of the text, in the scene's units
  Rect2 mainArea;         // the main view's part of the scene: its frame, its title and the room round them
  View axonometric;
  double scale = 0.0;                // of the orthographic views: scene units per level unit
  std::array<View, 3> orthographic;  // top, front, side
  Rect2 statusBand;                  // the strip under the views that holds the status line
  Label status;
  int32_t labelsLeftOut = 0;  // sector numbers that found no place
  int32_t inside = 0;         // new sectors drawn as lying inside others
  std::vector<Facet> facets;  // every face the main view fills or outlines; none in a draft
  Projection projection;      // of the main view
  std::vector<Rgb> colours;   // of the new sectors, in order: those a draft of the same level takes over
};

// Looking at the level from (-1, -1, 1) towards the origin: x runs to the right and towards the viewer,
// y to the left and away, z up.
inline constexpr Vec3 kIsometric{-1.0, -1.0, 1.0};

// Which sectors the views draw.
enum class Shown {
  All,
  Loaded,  // the level as it was loaded: the sectors made since are left out
  New,     // the sectors made since loading, and the outlines of the selected ones among the rest
};

struct SceneRequest {
  double width = 0.0, height = 0.0;  // the size to fit, in the painter's units (pixels, SVG units)
  double fontSize = 11.0;
  std::optional<int32_t> mapMode;  // told in the status line when given
  Vec3 viewFrom = kIsometric;      // the direction from the level towards the viewer
  std::string viewName{};          // the main view's title; empty: named after viewFrom
  // The main view magnified about the middle of its frame, then moved by `pan` (in the scene's units).
  double zoom = 1.0;
  Point2 pan{};
  Shown shown = Shown::All;
  bool draft = false;         // the main view's outlines alone, all thin: no fills, marks or numbers
  bool tellView = false;      // a third line of status names the view and which sectors it shows
  std::string decimal = ".";  // the decimal separator of the numbers the status shows
  // Room under the status for two lines of the painter's own: edsim's window says there what the cursor
  // points at (PointerText).
  bool pointerLines = false;
};

// A direction of no length or not finite is looked along as kIsometric; straight down or up, x is to
// the right.
ViewAxes AxonometricAxes(Vec3 viewFrom);

Scene LayOutScene(const Document& document, const SceneRequest& request);
// The main view alone from several directions side by side, each as its request asks, in a cell of the
// request's width and of the figure's height (the first request's), with the counts under them all: how a
// level looks as it turns.
struct Figure {
  double width = 0.0, height = 0.0;
  double fontSize = 0.0;
  std::vector<View> views;
  Rect2 statusBand;
  Label status;
};
Figure LayOutFigure(const Document& document, const std::vector<SceneRequest>& requests);

// Lays the main view out again for the request's direction, zoom, pan or draft, keeping the small views
// (which none of these change); the status says the new view. A draft keeps the counts of numbers left
// out and of sectors inside others from the layout before it.
void LayOutMainView(Scene& scene, const Document& document, const SceneRequest& request);

}  // namespace simulator
