#include "simulator/picture/Pick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rtl/NumberText.h"
#include "simulator/picture/Labels.h"
#include "simulator/picture/PictureGeometry.h"

namespace simulator {

namespace {

// Depths that differ by less than this share of their size are as near.
constexpr double kSameDepth = 1e-12;

bool Inside(const Rect2& frame, Point2 at) {
  return at.x >= frame.left && at.x <= frame.left + frame.width && at.y >= frame.top &&
         at.y <= frame.top + frame.height;
}

// To three places, so that a normal along an axis reads (0, 0, -1).
std::string Component(double value, std::string_view decimal) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::round(value * 1000.0) / 1000.0 + 0.0);
  return rtl::InDecimalStyle(text, decimal);
}

std::string SectorText(const Document& document, int32_t s) {
  const bool selected = std::find(document.selection.begin(), document.selection.end(), s) != document.selection.end();
  return "sector " + std::to_string(s) + ", " +
         rtl::Counted(document.level.GetSector(s).surfaces.size(), "surface", "surfaces") +
         (s < document.level.SectorsBeforeEdit() ? ", as loaded" : ", made since loading") +
         (selected ? ", selected" : ", not selected") + (s == document.currentSector ? ", current" : ", not current");
}

std::string SurfaceText(const Document& document, SurfaceRef ref, std::string_view decimal) {
  const Vec3 normal = document.level.Normal(ref);
  const std::optional<SurfaceRef>& adjoin = document.level.GetSurface(ref).adjoin;
  // Where the decimal separator is a comma, the components are set apart as that user's lists are.
  const std::string between = decimal.find(',') == std::string_view::npos ? ", " : "; ";
  return "surface " + std::to_string(ref.surface) + ": normal (" + Component(normal.x, decimal) + between +
         Component(normal.y, decimal) + between + Component(normal.z, decimal) + "), " +
         (adjoin
              ? "adjoined to sector " + std::to_string(adjoin->sector) + " surface " + std::to_string(adjoin->surface)
              : std::string("not adjoined"));
}

// The outlines of the sector's faces in the main view, drawn over it in that colour and width.
void Outline(const Scene& scene, int32_t sector, Rgb colour, double width, Overlay& overlay) {
  for (const Polygon& shape : scene.axonometric.polygons) {
    if (shape.sector != sector || !shape.line || shape.dashed) continue;
    Polygon outline;
    outline.points = shape.points;
    outline.edges = shape.edges;
    outline.line = colour;
    outline.lineWidth = width;
    outline.sector = shape.sector;
    outline.surface = shape.surface;
    overlay.polygons.push_back(std::move(outline));
  }
}

}  // namespace

std::optional<SurfaceRef> PickAt(const Scene& scene, Point2 at) {
  if (!Inside(scene.axonometric.frame, at)) return std::nullopt;
  const Facet* nearest = nullptr;
  double nearestDepth = 0;
  for (const Facet& facet : scene.facets) {
    if (nearest && nearest->opaque && !facet.opaque) continue;
    if (!Covers(scene.axonometric.polygons[facet.polygon].points, at)) continue;
    // Of faces as near, the one painted later, which is the one that shows. As near within rounding: the
    // same plane's depth can differ in its last bits where x87 arithmetic (the i686 build) keeps one of
    // the two in a register at extended precision.
    const double depth = facet.a * at.x + facet.b * at.y + facet.c;
    if (!nearest || (facet.opaque && !nearest->opaque) ||
        depth >= nearestDepth - kSameDepth * std::max(1.0, std::abs(nearestDepth))) {
      nearest = &facet;
      nearestDepth = depth;
    }
  }
  if (!nearest) return std::nullopt;
  return nearest->surface;
}

std::string PointerText(const Document& document, std::optional<SurfaceRef> pinned, std::optional<SurfaceRef> pointed,
                        std::string_view decimal) {
  if (pinned) {
    std::string text =
        "pinned: " + SectorText(document, pinned->sector) + "\n" + SurfaceText(document, *pinned, decimal);
    if (pointed && *pointed != *pinned)
      text +=
          "; pointed at: sector " + std::to_string(pointed->sector) + " " + SurfaceText(document, *pointed, decimal);
    return text;
  }
  if (pointed)
    return "pointed at: " + SectorText(document, pointed->sector) + "\n" + SurfaceText(document, *pointed, decimal);
  return "point at a sector to name it; click it to pin it, click nothing to let it go\n"
         "drag: turn; right drag or Shift: pan; wheel, + -: zoom; arrows: turn 15°; Home; 1 2 3: along x y z; "
         "B N A: as loaded, new, all";
}

Overlay PointerOverlay(const Scene& scene, std::optional<int32_t> pinned, std::optional<int32_t> pointed) {
  Overlay overlay;
  if (pointed && pointed != pinned) Outline(scene, *pointed, look::kText, 2.0, overlay);
  if (pinned) {
    Outline(scene, *pinned, look::kText, 4.0, overlay);
    Outline(scene, *pinned, look::kBackground, 1.5, overlay);
  }
  if (!pointed) return overlay;
  const std::string number = std::to_string(*pointed);
  const std::vector<Label>& placed = scene.axonometric.labels;
  if (std::any_of(placed.begin(), placed.end(), [&](const Label& label) { return label.text == number; }))
    return overlay;
  Point2 middle;
  size_t corners = 0;
  for (const Polygon& shape : scene.axonometric.polygons)
    if (shape.sector == *pointed && shape.line && !shape.dashed)
      for (const Point2& p : shape.points) {
        middle = {middle.x + p.x, middle.y + p.y};
        ++corners;
      }
  if (corners == 0) return overlay;
  const double n = static_cast<double>(corners);
  overlay.labels.push_back(
      {layout::BaselineFor({middle.x / n, middle.y / n}, scene.fontSize), number, look::kText, true, true, true});
  return overlay;
}

}  // namespace simulator
