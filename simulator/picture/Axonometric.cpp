#include "simulator/picture/Axonometric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <utility>

#include "simulator/picture/Colours.h"
#include "simulator/picture/Labels.h"

namespace simulator::layout {

namespace {

// The light comes from over the viewer's left shoulder, so that a box's top, left and front faces, as the
// isometric view shows them, differ in shade (about 0.93, 0.74 and 0.57 of full brightness).
Vec3 LightFor(const ViewAxes& axes) {
  const Vec3 light = Sum(Sum(Scaled(axes.right, -0.25), Scaled(axes.up, 0.45)), Scaled(axes.towards, 0.86));
  return Scaled(light, 1 / Length(light));
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

Axonometric::Axonometric(const Document& document, const SceneRequest& request, const Rect2& frame)
    : level_(document.level),
      fontSize_(request.fontSize),
      frame_(frame),
      viewFrom_(request.viewFrom),
      axes_(AxonometricAxes(request.viewFrom)) {
  Project(Bounds(level_));
}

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
      Vec3 normal = NewellNormal(at);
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

std::string Axonometric::Title() const {
  const Vec3 from = axes_.towards;
  const bool isometric =
      std::abs(std::abs(from.x) - std::abs(from.y)) < 1e-12 && std::abs(std::abs(from.x) - std::abs(from.z)) < 1e-12;
  return isometric
             ? "isometric view"
             : "view from (" + Number(viewFrom_.x) + ", " + Number(viewFrom_.y) + ", " + Number(viewFrom_.z) + ")";
}

// The level's own sectors are see-through: their fills lie under everything, their outlines and adjoin
// marks take their place in the depth order, and the new sectors are drawn opaque among them. Returns the
// raster of what shows where.
CoverageRaster Axonometric::PaintFaces(const Marks& marks, View& view) {
  const int32_t made = marks.Made();
  const std::vector<Face> faces = Faces(marks);
  std::vector<Polygon> seeThrough;
  seeThrough.reserve(faces.size());
  view.polygons.reserve(3 * faces.size());  // with room for hatching and dashed edges
  CoverageRaster shows(frame_, std::max(fontSize_ / 2, 2.0));
  std::vector<Point2> points;
  for (const Face& face : faces) {
    const bool opaque = marks.IsNew(face.sector);
    if (opaque && face.covered) continue;  // nothing of it shows
    const Surface& surface = level_.GetSector(face.sector).surfaces[static_cast<size_t>(face.surface)];
    Points(face.sector, surface, points);
    Polygon outlined = marks.Outlined(face.sector, face.surface);
    outlined.points = points;
    if (opaque) {
      outlined.fill = Shaded(marks.Colour(face.sector), face.brightness);
      shows.Paint(points, face.sector);
      if (face.facing) new_[static_cast<size_t>(face.sector - made)].frontArea += Area(points);
    } else if (!face.covered) {  // a covered face's edges show through, its fill lies under the front faces'
      Polygon fill;
      fill.points = points;
      fill.fill = Shaded(look::kLoadedFill, face.brightness);
      fill.fillOpacity = look::kLoadedOpacity;
      fill.sector = face.sector;
      fill.surface = face.surface;
      seeThrough.push_back(std::move(fill));
    }
    view.polygons.push_back(std::move(outlined));
    if (MarksAdjoin({face.sector, face.surface}, surface)) {
      Polygon hatch;
      hatch.points = std::move(points);
      hatch.fill = look::kAdjoin;
      hatch.hatched = true;
      hatch.sector = face.sector;
      hatch.surface = face.surface;
      view.polygons.push_back(std::move(hatch));
    }
  }
  view.polygons.insert(view.polygons.begin(), std::make_move_iterator(seeThrough.begin()),
                       std::make_move_iterator(seeThrough.end()));
  return shows;
}

// Edges that new sectors may hide are drawn again, dashed, over everything: those of the selection, and
// those of a new sector that shares space with another and shows over less than half its area, so that a
// sector inside another can be told apart. Returns how many new sectors are drawn so.
int32_t Axonometric::DashHiddenEdges(const Marks& marks, View& view, double cellArea) const {
  const int32_t made = marks.Made();
  const bool anyNew = made < level_.SectorCount();
  int32_t inside = 0;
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
      Polygon edges = marks.Outlined(s, f);
      if (!Points(s, level_.GetSector(s).surfaces[static_cast<size_t>(f)], edges.points)) continue;
      if (!marks.IsNew(s) && !marks.IsCurrent(s)) edges.line = look::kText;  // to read over any colour
      edges.lineWidth = look::kLineWidth;
      edges.dashed = true;
      view.polygons.push_back(std::move(edges));
    }
  }
  return inside;
}

View Axonometric::Build(Marks& marks, int32_t& labelsLeftOut, int32_t& inside) {
  View view;
  view.frame = frame_;
  view.title = TitleOver(frame_, Title(), fontSize_);
  Colour(marks);
  const CoverageRaster shows = PaintFaces(marks, view);
  shows.ForEachOwned(
      [&](Point2 centre, int32_t owner) { new_[static_cast<size_t>(owner - marks.Made())].shows.push_back(centre); });
  inside = DashHiddenEdges(marks, view, shows.Cell() * shows.Cell());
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
    const Label label{{}, std::to_string(s), current ? look::kCurrent : look::kText, current, true, true};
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
    const Rect2 box = placer.BoxAt(middle, label);
    const std::vector<Point2> hull = ConvexHull(outline);
    for (const double dy : {-1.0, 1.0, 0.0})
      for (const double dx : {0.0, -1.0, 1.0}) {
        const Point2 beside{middle.x + dx * (box.width + fontSize_ / 4), middle.y + dy * (box.height + fontSize_ / 4)};
        if ((dx != 0 || dy != 0) && Covers(hull, beside)) candidates.push_back(beside);
      }
    if (!placer.Place(label, candidates, view.labels)) ++labelsLeftOut;
  }
}

}  // namespace simulator::layout
