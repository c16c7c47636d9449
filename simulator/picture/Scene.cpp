#include "simulator/picture/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "simulator/model/NumberText.h"
#include "simulator/picture/PictureGeometry.h"

namespace simulator {

namespace {

// --- Vectors and colours ---------------------------------------------------------------------------

Vec3 Scaled(const Vec3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
Vec3 Sum(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

int Channel(Rgb rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xff); }
Rgb FromChannels(double r, double g, double b) {
  const auto channel = [](double v) { return static_cast<Rgb>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return channel(r) << 16 | channel(g) << 8 | channel(b);
}
// Every channel times the brightness: the hue stays, the colour darkens.
Rgb Shaded(Rgb rgb, double brightness) {
  return FromChannels(Channel(rgb, 16) * brightness, Channel(rgb, 8) * brightness, Channel(rgb, 0) * brightness);
}
// The colour taken `part` of the way towards white.
Rgb Paler(Rgb rgb, double part) {
  const auto towards = [&](int shift) { return Channel(rgb, shift) + (255 - Channel(rgb, shift)) * part; };
  return FromChannels(towards(16), towards(8), towards(0));
}
Rgb Outline(Rgb rgb) { return Shaded(rgb, 0.5); }

// A colour's proportions of red, green and blue: what shading leaves as it is.
std::pair<double, double> Chromaticity(Rgb rgb) {
  const double sum = Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0) + 1.0;
  return {Channel(rgb, 16) / sum, Channel(rgb, 8) / sum};
}

// The colour a new sector gets for its colour number: the palette's, then colours picked one by one from
// saturated candidates round the colour wheel, each the one whose proportions of red, green and blue lie
// farthest from those of every colour before it (so that shading never makes two of them alike). After
// kColours they repeat.
Rgb NewSectorColour(size_t number) {
  constexpr size_t kColours = 64;
  static const std::vector<Rgb> colours = [] {
    std::vector<Rgb> candidates;
    for (int degrees = 0; degrees < 360; degrees += 5)
      for (const auto& [saturation, value] : {std::pair{0.85, 0.9}, std::pair{0.5, 0.95}}) {
        const double hue = degrees / 60.0, chroma = value * saturation;
        const double x = chroma * (1 - std::abs(std::fmod(hue, 2.0) - 1)), m = value - chroma;
        const double rgb[6][3] = {{chroma, x, 0}, {x, chroma, 0}, {0, chroma, x},
                                  {0, x, chroma}, {x, 0, chroma}, {chroma, 0, x}};
        const double* c = rgb[static_cast<int>(hue) % 6];
        candidates.push_back(FromChannels((c[0] + m) * 255, (c[1] + m) * 255, (c[2] + m) * 255));
      }
    std::vector<Rgb> picked(look::kNewSectors.begin(), look::kNewSectors.end());
    while (picked.size() < kColours) {
      Rgb best = candidates[0];
      double farthest = -1;
      for (const Rgb candidate : candidates) {
        const auto [r, g] = Chromaticity(candidate);
        double nearest = 1e9;
        for (const Rgb other : picked) {
          const auto [otherR, otherG] = Chromaticity(other);
          nearest = std::min(nearest, std::hypot(r - otherR, g - otherG));
        }
        if (nearest > farthest) {
          farthest = nearest;
          best = candidate;
        }
      }
      picked.push_back(best);
    }
    return picked;
  }();
  return colours[number % kColours];
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// --- What every view marks ------------------------------------------------------------------------

// The level's extent over its finite vertices. Coordinates are halved before they are subtracted, so
// that a span across the whole range of doubles does not overflow.
struct Bounds {
  Vec3 lo, hi;
  bool any = false;

  explicit Bounds(const Level& level) {
    for (int32_t s = 0; s < level.SectorCount(); ++s)
      for (const Vec3& p : level.GetSector(s).vertices)
        if (Finite(p)) Add(p);
  }
  void Add(const Vec3& p) {
    if (!any) lo = hi = p;
    any = true;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  double HalfSpan(double Vec3::*axis) const { return hi.*axis / 2 - lo.*axis / 2; }
};

// Whether every edge of the sector's surfaces is shared by exactly two of them and every corner can be
// drawn: then the sector is a closed solid, and a face of it turned away from the viewer always lies
// under its own front faces.
bool Closed(const Sector& sector) {
  if (!std::all_of(sector.vertices.begin(), sector.vertices.end(), Finite)) return false;
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (const Surface& surface : sector.surfaces) {
    const size_t n = surface.vertices.size();
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i) edges.push_back(std::minmax(surface.vertices[i], surface.vertices[(i + 1) % n]));
  }
  std::sort(edges.begin(), edges.end());
  for (size_t i = 0; i < edges.size(); i += 2)
    if (i + 1 == edges.size() || edges[i] != edges[i + 1] || (i + 2 < edges.size() && edges[i + 2] == edges[i]))
      return false;
  return !edges.empty();
}

// Which sectors are new, selected, current and closed, the colours of the new ones, and the outlines that
// follow.
class Marks {
public:
  explicit Marks(const Document& document)
      : made_(document.level.SectorsBeforeEdit()),
        current_(document.currentSector),
        selected_(static_cast<size_t>(document.level.SectorCount()), false),
        colours_(static_cast<size_t>(document.level.SectorCount() - made_), look::kNewSectors[0]) {
    for (int32_t s : document.selection)
      if (s >= 0 && s < document.level.SectorCount()) selected_[static_cast<size_t>(s)] = true;
    for (int32_t s = 0; s < document.level.SectorCount(); ++s) closed_.push_back(Closed(document.level.GetSector(s)));
  }

  int32_t Made() const { return made_; }
  bool IsNew(int32_t s) const { return s >= made_; }
  bool IsSelected(int32_t s) const { return selected_[static_cast<size_t>(s)]; }
  bool IsCurrent(int32_t s) const { return s == current_; }
  bool IsClosed(int32_t s) const { return closed_[static_cast<size_t>(s)]; }
  Rgb Colour(int32_t s) const { return colours_[static_cast<size_t>(s - made_)]; }
  void SetColour(int32_t s, Rgb colour) { colours_[static_cast<size_t>(s - made_)] = colour; }

  // The outline of the sector's surfaces: the current sector's red, a new one's a darker shade of its colour.
  Shape Outlined(int32_t s, int32_t surface) const {
    Shape shape;
    shape.line = IsCurrent(s) ? look::kCurrent : IsNew(s) ? Outline(Colour(s)) : look::kLoadedLine;
    shape.lineWidth = IsSelected(s) || IsCurrent(s) ? look::kSelectedLineWidth : look::kLineWidth;
    shape.sector = s;
    shape.surface = surface;
    return shape;
  }

private:
  int32_t made_, current_;
  std::vector<bool> selected_, closed_;
  std::vector<Rgb> colours_;  // of the new sectors, from Made() on
};

// The shapes of one surface: its corners through `at`, or none when a corner is not finite.
template <typename At>
bool SurfacePoints(const Sector& sector, const Surface& surface, At at, std::vector<Point2>& points) {
  points.clear();
  points.reserve(surface.vertices.size());
  for (int32_t v : surface.vertices) {
    const Vec3& p = sector.vertices[static_cast<size_t>(v)];
    if (!Finite(p)) return false;
    points.push_back(at(v, p));
  }
  return !points.empty();
}

// Whether the surface's adjoin is marked at this surface. The two surfaces of an adjoin lie on each other,
// so only one is marked: the later in painting order among faces of one depth, the larger reference.
bool MarksAdjoin(SurfaceRef ref, const Surface& surface) { return surface.adjoin && *surface.adjoin < ref; }

// A view's frame inside its cell: a margin all round and room for the title above.
Rect2 FrameIn(const Rect2& cell, double fontSize) {
  const double pad = fontSize, title = 2 * fontSize;
  return {cell.left + pad, cell.top + pad + title, std::max(cell.width - 2 * pad, 0.0),
          std::max(cell.height - 2 * pad - title, 0.0)};
}

Text TitleOver(const Rect2& frame, std::string title, double fontSize) {
  return {{frame.left, frame.top - 0.6 * fontSize}, std::move(title), look::kText, true};
}

// --- The sector numbers -----------------------------------------------------------------------------

// Places texts one after another where their boxes collide with no text placed before and stay inside
// the frame; a text that finds no such place among its candidates is left out.
class LabelPlacer {
public:
  LabelPlacer(const Rect2& frame, double fontSize) : frame_(frame), fontSize_(fontSize), placed_(frame, 2 * fontSize) {}

  // The box a number takes centred at the point: digits are at most 0.64 font heights wide in the
  // painters' fonts (0.7 in bold), with room for the halo round them.
  Rect2 BoxAt(Point2 centre, const Text& text) const {
    const double width = (static_cast<double>(text.text.size()) * (text.bold ? 0.7 : 0.64) + 0.3) * fontSize_;
    const double height = 1.05 * fontSize_;
    return {centre.x - width / 2, centre.y - height / 2, width, height};
  }

  // Tries the centres in order; true when the text was placed, at the first that fits.
  bool Place(Text text, const std::vector<Point2>& centres, std::vector<Text>& placed) {
    for (const Point2& centre : centres) {
      const Rect2 box = BoxAt(centre, text);
      if (box.left < frame_.left || box.top < frame_.top || box.left + box.width > frame_.left + frame_.width ||
          box.top + box.height > frame_.top + frame_.height || placed_.Collides(box))
        continue;
      placed_.Insert(box);
      text.at = {centre.x, centre.y + 0.36 * fontSize_};  // digits stand about 0.72 font heights tall
      placed.push_back(std::move(text));
      return true;
    }
    return false;
  }

private:
  Rect2 frame_;
  double fontSize_;
  BoxGrid placed_;
};

// Up to `most` of the points, those nearest their mean first, each at least `apart` from those before.
std::vector<Point2> NearMiddleFirst(std::vector<Point2> points, double apart, size_t most) {
  Point2 mean;
  for (const Point2& p : points)
    mean = {mean.x + p.x / static_cast<double>(points.size()), mean.y + p.y / static_cast<double>(points.size())};
  const auto away = [](const Point2& a, const Point2& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
  };
  std::sort(points.begin(), points.end(),
            [&](const Point2& a, const Point2& b) { return away(a, mean) < away(b, mean); });
  std::vector<Point2> picked;
  for (const Point2& p : points) {
    if (picked.size() == most) break;
    if (std::none_of(picked.begin(), picked.end(), [&](const Point2& q) { return away(p, q) < apart * apart; }))
      picked.push_back(p);
  }
  return picked;
}

// --- The axonometric view ---------------------------------------------------------------------------

// The light comes from over the viewer's left shoulder, so that a box's top, left and front faces, as the
// isometric view shows them, differ in shade (about 0.93, 0.74 and 0.57 of full brightness).
Vec3 LightFor(const ViewAxes& axes) {
  const Vec3 light = Sum(Sum(Scaled(axes.right, -0.25), Scaled(axes.up, 0.45)), Scaled(axes.towards, 0.86));
  return Scaled(light, 1 / Length(light));
}

class Axonometric {
public:
  Axonometric(const Document& document, const SceneRequest& request, const Rect2& frame)
      : level_(document.level),
        fontSize_(request.fontSize),
        frame_(frame),
        viewFrom_(request.viewFrom),
        axes_(AxonometricAxes(request.viewFrom)) {
    Project(Bounds(level_));
  }

  // The view; gives every new sector its colour in the marks, and counts the numbers left out and the
  // new sectors drawn as inside others.
  View Build(Marks& marks, int32_t& labelsLeftOut, int32_t& inside);

private:
  struct Corner {
    Vec3 at;  // in the level's own space, scaled to the unit box
    Point2 on;
  };
  struct Face {
    int32_t sector, surface;
    bool facing;   // towards the viewer
    bool covered;  // turned away on a closed sector: under the sector's own front faces
    double depth;  // of its middle along `towards`: the nearer, the larger
    double brightness;
  };
  // What the view learns of a new sector while it lays the view out.
  struct NewSector {
    ConvexOutline outline{{}};
    Vec3 lo, hi;                   // its extent in the scaled space
    size_t colour = 0;             // its number in NewSectorColour
    bool overlapsAnother = false;  // some other new sector's extent overlaps its own with volume
    double frontArea = 0;          // of its faces that face the viewer: the area it covers in the picture
    std::vector<Point2> shows;     // the raster cells where it is what shows
  };

  const Corner& CornerOf(int32_t sector, int32_t vertex) const {
    return corners_[firsts_[static_cast<size_t>(sector)] + static_cast<size_t>(vertex)];
  }
  bool Points(int32_t s, const Surface& surface, std::vector<Point2>& points) const {
    return SurfacePoints(
        level_.GetSector(s), surface, [&](int32_t v, const Vec3&) { return CornerOf(s, v).on; }, points);
  }

  void Project(const Bounds& bounds);
  void Colour(Marks& marks);
  std::vector<Face> Faces(const Marks& marks) const;
  void LabelInOrder(const Marks& marks, View& view, int32_t& labelsLeftOut) const;

  const Level& level_;
  const double fontSize_;
  const Rect2 frame_;
  const Vec3 viewFrom_;
  const ViewAxes axes_;
  std::vector<Corner> corners_;  // every sector's vertices, one sector after another
  std::vector<size_t> firsts_;   // where each sector's vertices begin in corners_
  std::vector<NewSector> new_;   // from the marks' Made() on
};

void Axonometric::Project(const Bounds& bounds) {
  // Scaled to the unit box round the level's centre first, so that no coordinate overflows on the way.
  const Vec3 centre{bounds.lo.x / 2 + bounds.hi.x / 2, bounds.lo.y / 2 + bounds.hi.y / 2,
                    bounds.lo.z / 2 + bounds.hi.z / 2};
  const double half = std::max({bounds.HalfSpan(&Vec3::x), bounds.HalfSpan(&Vec3::y), bounds.HalfSpan(&Vec3::z)});
  const auto scaled = [&](double p, double c) { return half > 0 ? (p / 2 - c / 2) / half : 0.0; };
  double left = 0, right = 0, top = 0, bottom = 0;
  bool any = false;
  for (int32_t s = 0; s < level_.SectorCount(); ++s) {
    firsts_.push_back(corners_.size());
    for (const Vec3& p : level_.GetSector(s).vertices) {
      Corner corner{};
      if (Finite(p)) {
        corner.at = {scaled(p.x, centre.x), scaled(p.y, centre.y), scaled(p.z, centre.z)};
        corner.on = {Dot(corner.at, axes_.right), -Dot(corner.at, axes_.up)};
        left = any ? std::min(left, corner.on.x) : corner.on.x;
        right = any ? std::max(right, corner.on.x) : corner.on.x;
        top = any ? std::min(top, corner.on.y) : corner.on.y;
        bottom = any ? std::max(bottom, corner.on.y) : corner.on.y;
        any = true;
      }
      corners_.push_back(corner);
    }
  }
  // The largest scale at which the picture fits the frame, centred in it.
  std::optional<double> fit;
  for (const auto& [room, span] : {std::pair{frame_.width, right - left}, std::pair{frame_.height, bottom - top}})
    if (span > 0) fit = std::min(fit.value_or(room / span), room / span);
  const double k = fit.value_or(0.0);  // nothing has extent: it is drawn as a point in the middle
  const double x0 = frame_.left + (frame_.width - (right - left) * k) / 2,
               y0 = frame_.top + (frame_.height - (bottom - top) * k) / 2;
  for (Corner& corner : corners_) corner.on = {x0 + (corner.on.x - left) * k, y0 + (corner.on.y - top) * k};
}

// Greedy colouring in the order the sectors were made: each new sector takes the first colour that no
// earlier new sector next to it in the picture has (their outlines overlap or come within a pixel, as
// those of sectors that touch in the level do). A sector added later never changes the colour of one
// before it, so the colours stay put while a client builds.
void Axonometric::Colour(Marks& marks) {
  const int32_t made = marks.Made();
  new_.resize(static_cast<size_t>(level_.SectorCount() - made));
  BoxGrid placed(frame_, std::max(std::max(frame_.width, frame_.height) / 64, 4.0));
  std::vector<int32_t> filed;  // the sector of each box in `placed`
  std::vector<bool> taken;
  std::vector<Point2> points;
  for (int32_t s = made; s < level_.SectorCount(); ++s) {
    NewSector& sector = new_[static_cast<size_t>(s - made)];
    points.clear();
    for (int32_t v = 0; v < static_cast<int32_t>(level_.GetSector(s).vertices.size()); ++v) {
      if (!Finite(level_.GetVertex(s, v))) continue;
      const Vec3& p = CornerOf(s, v).at;
      sector.lo =
          points.empty() ? p : Vec3{std::min(sector.lo.x, p.x), std::min(sector.lo.y, p.y), std::min(sector.lo.z, p.z)};
      sector.hi =
          points.empty() ? p : Vec3{std::max(sector.hi.x, p.x), std::max(sector.hi.y, p.y), std::max(sector.hi.z, p.z)};
      points.push_back(CornerOf(s, v).on);
    }
    sector.outline = ConvexOutline(points);
    if (sector.outline.Corners().empty()) continue;
    taken.assign(taken.size(), false);
    const Rect2 box = BoundsOf(sector.outline.Corners());
    for (int32_t number : placed.Near(box, 1.0)) {
      NewSector& neighbour = new_[static_cast<size_t>(filed[static_cast<size_t>(number)] - made)];
      if (!sector.outline.Near(neighbour.outline, 1.0)) continue;
      if (neighbour.colour >= taken.size()) taken.resize(neighbour.colour + 1, false);
      taken[neighbour.colour] = true;
      // Extents that share volume (for boxes: sectors that do): the one that hardly shows gets its
      // outline drawn dashed over everything.
      constexpr double kHair = 1e-9;
      if (std::min(sector.hi.x, neighbour.hi.x) - std::max(sector.lo.x, neighbour.lo.x) > kHair &&
          std::min(sector.hi.y, neighbour.hi.y) - std::max(sector.lo.y, neighbour.lo.y) > kHair &&
          std::min(sector.hi.z, neighbour.hi.z) - std::max(sector.lo.z, neighbour.lo.z) > kHair)
        sector.overlapsAnother = neighbour.overlapsAnother = true;
    }
    sector.colour = static_cast<size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    marks.SetColour(s, NewSectorColour(sector.colour));
    placed.Insert(box);
    filed.push_back(s);
  }
}

// Every drawable surface, in painting order. The painter's rule: faces turned away from the viewer
// first (on a closed sector its own front faces cover them), then the rest from the farthest mean depth
// to the nearest. That order is right for faces that a plane separates along the line of sight, which
// covers sectors side by side and stacked; it fails for faces that pierce each other (sectors that
// overlap in space), and for a wide face beside a small one that lies past the wide face's middle (a
// small box standing near the far edge of a large slab is partly covered by the slab's top).
std::vector<Axonometric::Face> Axonometric::Faces(const Marks& marks) const {
  const Vec3 light = LightFor(axes_);
  std::vector<Face> faces;
  std::vector<Vec3> at;
  for (int32_t s = 0; s < level_.SectorCount(); ++s) {
    const Sector& sector = level_.GetSector(s);
    Vec3 centre;
    int32_t finite = 0;
    for (int32_t v = 0; v < static_cast<int32_t>(sector.vertices.size()); ++v)
      if (Finite(sector.vertices[static_cast<size_t>(v)])) {
        centre = Sum(centre, CornerOf(s, v).at);
        ++finite;
      }
    centre = Scaled(centre, finite ? 1.0 / finite : 0.0);
    const bool closed = marks.IsClosed(s);
    for (int32_t f = 0; f < static_cast<int32_t>(sector.surfaces.size()); ++f) {
      const Surface& surface = sector.surfaces[static_cast<size_t>(f)];
      at.clear();
      Vec3 middle;
      for (int32_t v : surface.vertices) {
        if (!Finite(sector.vertices[static_cast<size_t>(v)])) break;
        at.push_back(CornerOf(s, v).at);
        middle = Sum(middle, at.back());
      }
      if (at.empty() || at.size() != surface.vertices.size()) continue;
      middle = Scaled(middle, 1.0 / static_cast<double>(at.size()));
      // Newell's normal, in the scaled space (where no product overflows), turned out of the sector by
      // its centre: the editor's surfaces face into their sectors, and a level file may list them either way.
      Vec3 normal;
      for (size_t i = 0; i < at.size(); ++i) {
        const Vec3& a = at[i];
        const Vec3& b = at[(i + 1) % at.size()];
        normal = Sum(normal, {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)});
      }
      if (Dot(normal, Sum(middle, Scaled(centre, -1))) < 0) normal = Scaled(normal, -1);
      const double length = Length(normal);
      const bool facing = Dot(normal, axes_.towards) >= 0;
      // The side the viewer sees is lit: brightness half from the ambient light, half from the cosine.
      const double cosine = length > 0 ? Dot(normal, light) / length * (facing ? 1 : -1) : 0.5;
      faces.push_back({s, f, facing, !facing && closed, Dot(middle, axes_.towards), 0.5 + 0.5 * std::max(cosine, 0.0)});
    }
  }
  std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
    if (a.facing != b.facing) return b.facing;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.sector != b.sector ? a.sector < b.sector : a.surface < b.surface;
  });
  return faces;
}

View Axonometric::Build(Marks& marks, int32_t& labelsLeftOut, int32_t& inside) {
  View view;
  view.frame = frame_;
  const Vec3 from = axes_.towards;
  const bool isometric =
      std::abs(std::abs(from.x) - std::abs(from.y)) < 1e-12 && std::abs(std::abs(from.x) - std::abs(from.z)) < 1e-12;
  view.title = TitleOver(
      frame_,
      isometric ? "isometric view"
                : "view from (" + Number(viewFrom_.x) + ", " + Number(viewFrom_.y) + ", " + Number(viewFrom_.z) + ")",
      fontSize_);
  Colour(marks);
  const int32_t made = marks.Made();

  // The level's own sectors are see-through: their fills lie under everything, their outlines and
  // adjoin marks take their place in the depth order, and the new sectors are drawn opaque among them.
  const std::vector<Face> faces = Faces(marks);
  std::vector<Shape> seeThrough;
  seeThrough.reserve(faces.size());
  view.shapes.reserve(3 * faces.size());  // with room for hatching and dashed edges
  CoverageRaster shows(frame_, std::max(fontSize_ / 2, 2.0));
  std::vector<Point2> points;
  for (const Face& face : faces) {
    const bool opaque = marks.IsNew(face.sector);
    if (opaque && face.covered) continue;  // nothing of it shows
    const Surface& surface = level_.GetSector(face.sector).surfaces[static_cast<size_t>(face.surface)];
    Points(face.sector, surface, points);
    Shape shape = marks.Outlined(face.sector, face.surface);
    shape.points = points;
    if (opaque) {
      shape.fill = Shaded(marks.Colour(face.sector), face.brightness);
      shows.Paint(points, face.sector);
      if (face.facing) new_[static_cast<size_t>(face.sector - made)].frontArea += Area(points);
    } else if (!face.covered) {  // a covered face's edges show through, its fill lies under the front faces'
      Shape fill;
      fill.points = points;
      fill.fill = Shaded(look::kLoadedFill, face.brightness);
      fill.fillOpacity = look::kLoadedOpacity;
      fill.sector = face.sector;
      fill.surface = face.surface;
      seeThrough.push_back(std::move(fill));
    }
    view.shapes.push_back(std::move(shape));
    if (MarksAdjoin({face.sector, face.surface}, surface)) {
      Shape hatch;
      hatch.points = std::move(points);
      hatch.fill = look::kAdjoin;
      hatch.hatched = true;
      hatch.sector = face.sector;
      hatch.surface = face.surface;
      view.shapes.push_back(std::move(hatch));
    }
  }
  view.shapes.insert(view.shapes.begin(), std::make_move_iterator(seeThrough.begin()),
                     std::make_move_iterator(seeThrough.end()));

  shows.ForEachOwned(
      [&](Point2 centre, int32_t owner) { new_[static_cast<size_t>(owner - made)].shows.push_back(centre); });
  // Edges that new sectors may hide are drawn again, dashed, over everything: those of the selection,
  // and those of a new sector that shares space with another and shows over less than half its area,
  // so that a sector inside another can be told apart.
  const double cellArea = shows.Cell() * shows.Cell();
  const bool anyNew = made < level_.SectorCount();
  inside = 0;
  for (int32_t s = 0; anyNew && s < level_.SectorCount(); ++s) {
    if (marks.IsNew(s)) {
      const NewSector& sector = new_[static_cast<size_t>(s - made)];
      if (!sector.overlapsAnother || static_cast<double>(sector.shows.size()) * cellArea >= sector.frontArea / 2)
        continue;
      ++inside;
    } else if (!marks.IsSelected(s)) {
      continue;
    }
    for (int32_t f = 0; f < static_cast<int32_t>(level_.GetSector(s).surfaces.size()); ++f) {
      Shape shape = marks.Outlined(s, f);
      if (!Points(s, level_.GetSector(s).surfaces[static_cast<size_t>(f)], shape.points)) continue;
      if (!marks.IsNew(s) && !marks.IsCurrent(s)) shape.line = look::kText;  // to read over any colour
      shape.lineWidth = look::kLineWidth;
      shape.dashed = true;
      view.shapes.push_back(std::move(shape));
    }
  }
  LabelInOrder(marks, view, labelsLeftOut);
  return view;
}

// The numbers in order of interest: the current sector's, the new sectors', the selected ones', the rest.
// A new sector's number goes where the sector shows, as near the middle of what shows as there is room;
// failing that (and for the level's own sectors) at the middle of its corners, or beside the middle
// within their outline.
void Axonometric::LabelInOrder(const Marks& marks, View& view, int32_t& labelsLeftOut) const {
  const int32_t count = level_.SectorCount();
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(count));
  const auto rank = [&](int32_t s) {
    return marks.IsCurrent(s) ? 0 : marks.IsNew(s) ? 1 : marks.IsSelected(s) ? 2 : 3;
  };
  for (int r = 0; r < 4; ++r)
    for (int32_t s = 0; s < count; ++s)
      if (rank(s) == r) order.push_back(s);

  LabelPlacer placer(frame_, fontSize_);
  std::vector<Point2> candidates, outline;
  labelsLeftOut = 0;
  for (int32_t s : order) {
    const bool current = marks.IsCurrent(s);
    const Text text{{}, std::to_string(s), current ? look::kCurrent : look::kText, current, true, true};
    candidates.clear();
    outline.clear();
    const Sector& sector = level_.GetSector(s);
    Point2 middle;
    for (int32_t v = 0; v < static_cast<int32_t>(sector.vertices.size()); ++v)
      if (Finite(sector.vertices[static_cast<size_t>(v)])) {
        outline.push_back(CornerOf(s, v).on);
        middle = {middle.x + CornerOf(s, v).on.x, middle.y + CornerOf(s, v).on.y};
      }
    if (outline.empty()) continue;  // nothing of it is drawn
    if (marks.IsNew(s))
      candidates = NearMiddleFirst(new_[static_cast<size_t>(s - marks.Made())].shows, fontSize_ / 2, 24);
    middle = {middle.x / static_cast<double>(outline.size()), middle.y / static_cast<double>(outline.size())};
    candidates.push_back(middle);
    const Rect2 box = placer.BoxAt(middle, text);
    const std::vector<Point2> hull = ConvexHull(outline);
    for (const double dy : {-1.0, 1.0, 0.0})
      for (const double dx : {0.0, -1.0, 1.0}) {
        const Point2 beside{middle.x + dx * (box.width + fontSize_ / 4), middle.y + dy * (box.height + fontSize_ / 4)};
        if ((dx != 0 || dy != 0) && Covers(hull, beside)) candidates.push_back(beside);
      }
    if (!placer.Place(text, candidates, view.labels)) ++labelsLeftOut;
  }
}

// --- The orthographic views ------------------------------------------------------------------------

struct Axes {
  const char* title;
  double Vec3::*u;  // to the right
  double Vec3::*v;  // upwards
};
constexpr Axes kAxes[3] = {
    {"top (x, y)", &Vec3::x, &Vec3::y}, {"front (x, z)", &Vec3::x, &Vec3::z}, {"side (y, z)", &Vec3::y, &Vec3::z}};

// Where each view sits: columns and rows of equal cells, and the cell (column, row) of top, front, side.
struct Arrangement {
  int columns, rows;
  int cell[3][2];
};
constexpr Arrangement kArrangements[] = {
    {3, 1, {{0, 0}, {1, 0}, {2, 0}}},  // a row
    {1, 3, {{0, 0}, {0, 1}, {0, 2}}},  // a column
    {2, 2, {{0, 0}, {0, 1}, {1, 1}}},  // top over front, side beside front
};

// Less area than this, in square scene units, and a surface is seen edge on.
constexpr double kEdgeOn = 1e-6;

// Scene units per half level unit at which a span of `halfSpan` fills `room`; none when the span does
// not constrain the scale (nothing to fit, or so small that no finite scale would fill the room).
std::optional<double> Fit(double room, double halfSpan) {
  if (halfSpan <= 0) return std::nullopt;
  const double k = std::max(room, 0.0) / halfSpan;
  return std::isfinite(k) ? std::optional(k) : std::nullopt;
}

// The three views in an area, at the largest common scale at which each fits its cell, in whichever
// arrangement allows the largest.
class Orthographic {
public:
  Orthographic(const Document& document, const Rect2& area, double fontSize)
      : level_(document.level), bounds_(document.level), area_(area), fontSize_(fontSize) {
    for (int32_t s = 0; s < level_.SectorCount(); ++s) surfaces_ += level_.GetSector(s).surfaces.size();
    double bestK = -1;
    for (const Arrangement& arrangement : kArrangements) {
      const double k = ScaleFor(arrangement);
      if (k > bestK) {
        arrangement_ = &arrangement;
        bestK = k;
      }
    }
    k_ = bestK;
  }

  double Scale() const { return k_ / 2; }
  View Build(int view, const Marks& marks) const;

private:
  Rect2 Frame(const Arrangement& arrangement, int view) const {
    const double width = area_.width / arrangement.columns, height = area_.height / arrangement.rows;
    return FrameIn(
        {area_.left + arrangement.cell[view][0] * width, area_.top + arrangement.cell[view][1] * height, width, height},
        fontSize_);
  }

  // The largest common scale (per half level unit) at which every view fits its cell.
  double ScaleFor(const Arrangement& arrangement) const {
    std::optional<double> k;
    for (int v = 0; v < 3; ++v) {
      const Rect2 frame = Frame(arrangement, v);
      for (const std::optional<double> fit :
           {Fit(frame.width, bounds_.HalfSpan(kAxes[v].u)), Fit(frame.height, bounds_.HalfSpan(kAxes[v].v))})
        if (fit) k = std::min(k.value_or(*fit), *fit);
    }
    return k.value_or(2.0);  // nothing has extent: any scale shows it, as a point in the middle
  }

  const Level& level_;
  const Bounds bounds_;
  const Rect2 area_;
  const double fontSize_;
  const Arrangement* arrangement_ = &kArrangements[0];
  double k_ = 0;         // scene units per half level unit
  size_t surfaces_ = 0;  // in the whole level
};

// In painting order: pale tints of the new sectors in their colours, the outlines of the level's own
// sectors, then of the new ones, then the adjoined surfaces dashed over them.
View Orthographic::Build(int v, const Marks& marks) const {
  const Axes& axes = kAxes[v];
  View view;
  view.frame = Frame(*arrangement_, v);
  view.title = TitleOver(view.frame, axes.title, fontSize_);
  const double uLo = bounds_.lo.*axes.u / 2, vHi = bounds_.hi.*axes.v / 2;
  const double left = view.frame.left + (view.frame.width - bounds_.HalfSpan(axes.u) * k_) / 2;
  const double top = view.frame.top + (view.frame.height - bounds_.HalfSpan(axes.v) * k_) / 2;
  const auto at = [&](int32_t, const Vec3& p) {
    return Point2{left + (p.*axes.u / 2 - uLo) * k_, top + (vHi - p.*axes.v / 2) * k_};
  };
  const int32_t made = marks.Made(), count = level_.SectorCount();
  view.shapes.reserve(static_cast<size_t>(count - made) + 2 * surfaces_);
  // A new sector's tint covers what its surfaces cover, which for a convex sector is the hull of its corners.
  std::vector<Point2> corners;
  for (int32_t s = made; s < count; ++s) {
    corners.clear();
    for (const Vec3& p : level_.GetSector(s).vertices)
      if (Finite(p)) corners.push_back(at(s, p));
    Shape shape;
    shape.points = ConvexHull(corners);
    if (shape.points.empty()) continue;
    shape.fill = Paler(marks.Colour(s), 0.6);
    shape.sector = s;
    view.shapes.push_back(std::move(shape));
  }
  // The outlines. A surface of a closed sector seen edge on is a line along the outlines of the sector's
  // other surfaces, so it is left out when some surface of the sector shows an area.
  std::vector<Shape> surfaces;
  const auto outline = [&](int32_t from, int32_t to) {
    for (int32_t s = from; s < to; ++s) {
      const Sector& sector = level_.GetSector(s);
      surfaces.clear();
      bool someArea = false;  // and the sector is closed
      for (int32_t f = 0; f < static_cast<int32_t>(sector.surfaces.size()); ++f) {
        Shape shape = marks.Outlined(s, f);
        if (!SurfacePoints(sector, sector.surfaces[static_cast<size_t>(f)], at, shape.points)) continue;
        someArea = someArea || (marks.IsClosed(s) && Area(shape.points) > kEdgeOn);
        surfaces.push_back(std::move(shape));
      }
      for (Shape& shape : surfaces)
        if (!someArea || Area(shape.points) > kEdgeOn) view.shapes.push_back(std::move(shape));
    }
  };
  outline(0, made);
  outline(made, count);
  // Adjoined surfaces, edge on or not: seen edge on they are the dashed lines.
  for (int32_t s = 0; s < count; ++s) {
    const Sector& sector = level_.GetSector(s);
    for (int32_t f = 0; f < static_cast<int32_t>(sector.surfaces.size()); ++f) {
      if (!MarksAdjoin({s, f}, sector.surfaces[static_cast<size_t>(f)])) continue;
      Shape shape;
      shape.line = look::kAdjoin;
      shape.dashed = true;
      shape.sector = s;
      shape.surface = f;
      if (SurfacePoints(sector, sector.surfaces[static_cast<size_t>(f)], at, shape.points))
        view.shapes.push_back(std::move(shape));
    }
  }
  return view;
}

// --- The status line --------------------------------------------------------------------------------

// The counts, each with how the views mark it.
std::string StatusText(const Document& document, std::optional<int32_t> mapMode, int32_t inside,
                       int32_t labelsLeftOut) {
  const Level& level = document.level;
  size_t adjoined = 0;
  for (int32_t s = 0; s < level.SectorCount(); ++s)
    for (const Surface& surface : level.GetSector(s).surfaces) adjoined += surface.adjoin.has_value();
  const int32_t made = level.SectorsBeforeEdit();
  std::string text = Counted(static_cast<size_t>(level.SectorCount()), "sector", "sectors") + ": " +
                     std::to_string(level.SectorCount() - made) + " new (in colour), " + std::to_string(made) +
                     " as loaded (pale); " + std::to_string(document.selection.size()) + " selected (heavy outline); " +
                     (document.currentSector >= 0 ? "current " + std::to_string(document.currentSector) + " (red)"
                                                  : std::string("no current sector"));
  text += "\n" + Counted(adjoined, "adjoined surface", "adjoined surfaces") + " (blue hatching); hidden edges dashed";
  if (inside > 0) text += " (" + Counted(static_cast<size_t>(inside), "new sector", "new sectors") + " inside others)";
  text += labelsLeftOut > 0 ? "; " + Counted(static_cast<size_t>(labelsLeftOut), "number", "numbers") + " left out"
                            : std::string("; all numbers shown");
  // The editor's mode in words: adjoin mode while a client adjoins (MapMode 1), nothing in the ordinary one.
  if (mapMode && *mapMode != 0) text += *mapMode == 1 ? "; adjoin mode" : "; map mode " + std::to_string(*mapMode);
  return text;
}

}  // namespace

ViewAxes AxonometricAxes(Vec3 viewFrom) {
  if (!Finite(viewFrom) || !(Length(viewFrom) > 0) || !std::isfinite(Length(viewFrom))) viewFrom = kIsometric;
  const Vec3 towards = Scaled(viewFrom, 1 / Length(viewFrom));
  Vec3 right = Cross({0, 0, 1}, towards);
  right = Length(right) > 1e-12 ? Scaled(right, 1 / Length(right)) : Vec3{1, 0, 0};
  return {right, Cross(towards, right), towards};
}

Scene LayOutScene(const Document& document, const SceneRequest& request) {
  Scene scene;
  scene.width = request.width;
  scene.height = request.height;
  const double f = scene.fontSize = request.fontSize;
  // Two lines of status under the views; the orthographic views take a third of the rest, beside the
  // axonometric one in a wide picture and under it in a tall one.
  const double statusRoom = 3.75 * f;
  const double width = std::max(request.width, 0.0), height = std::max(request.height - statusRoom, 0.0);
  const bool wide = width >= height;
  const Rect2 main{0, 0, wide ? width * 0.7 : width, wide ? height : height * 0.7};
  const Rect2 strip =
      wide ? Rect2{main.width, 0, width - main.width, height} : Rect2{0, main.height, width, height - main.height};

  Marks marks(document);
  int32_t inside = 0;
  scene.axonometric = Axonometric(document, request, FrameIn(main, f)).Build(marks, scene.labelsLeftOut, inside);
  const Orthographic orthographic(document, strip, f);
  scene.scale = orthographic.Scale();
  for (int v = 0; v < 3; ++v) scene.orthographic[static_cast<size_t>(v)] = orthographic.Build(v, marks);
  scene.statusBand = {f, height, std::max(width - 2 * f, 0.0), std::min(statusRoom, std::max(request.height, 0.0))};
  scene.status = {{f, height + 1.4 * f}, StatusText(document, request.mapMode, inside, scene.labelsLeftOut)};
  return scene;
}

}  // namespace simulator
