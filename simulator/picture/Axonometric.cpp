#include "simulator/picture/Axonometric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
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

double Volume(const Vec3& lo, const Vec3& hi) {
  return std::max(hi.x - lo.x, 0.0) * std::max(hi.y - lo.y, 0.0) * std::max(hi.z - lo.z, 0.0);
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The plane through a face's corners in (picture x, picture y, depth): depth as a function of the point
// of the picture. None for a face seen edge on, which covers no area of the picture.
std::optional<Facet> FacetOf(const PointList& points, const std::vector<double>& depths) {
  // Newell's normal of the polygon (x, y, depth).
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const size_t j = (i + 1) % points.size();
    const Point2 &p = points[i], &q = points[j];
    nx += (p.y - q.y) * (depths[i] + depths[j]);
    ny += (depths[i] - depths[j]) * (p.x + q.x);
    nz += (p.x - q.x) * (p.y + q.y);
  }
  if (!(std::abs(nz) > 1e-9)) return std::nullopt;
  Facet facet;
  facet.a = -nx / nz;
  facet.b = -ny / nz;
  facet.c = depths[0] - facet.a * points[0].x - facet.b * points[0].y;
  return facet;
}

}  // namespace

Axonometric::Axonometric(const Document& document, const SceneRequest& request, const Rect2& frame)
    : level_(document.level),
      fontSize_(request.fontSize),
      frame_(frame),
      request_(request),
      axes_(AxonometricAxes(request.viewFrom)) {
  projection_.axes = axes_;
  Project(Bounds(level_));
}

void Axonometric::Project(const Bounds& bounds) {
  projection_.centre = {bounds.lo.x / 2 + bounds.hi.x / 2, bounds.lo.y / 2 + bounds.hi.y / 2,
                        bounds.lo.z / 2 + bounds.hi.z / 2};
  projection_.half = std::max({bounds.HalfSpan(&Vec3::x), bounds.HalfSpan(&Vec3::y), bounds.HalfSpan(&Vec3::z)});
  firsts_.reserve(static_cast<size_t>(level_.SectorCount()));
  size_t vertices = 0;
  for (int32_t s = 0; s < level_.SectorCount(); ++s) vertices += level_.GetSector(s).vertices.size();
  corners_.reserve(vertices);
  for (int32_t s = 0; s < level_.SectorCount(); ++s) {
    firsts_.push_back(corners_.size());
    for (const Vec3& p : level_.GetSector(s).vertices) {
      Corner corner{};
      corner.finite = Finite(p);
      if (corner.finite) corner.at = projection_.Scaled(p);
      corners_.push_back(corner);
    }
  }
  Fit(projection_, request_.zoom, request_.pan);
  for (Corner& corner : corners_)
    if (corner.finite) corner.on = projection_.OnPicture(corner.at);
}

void Axonometric::Fit(Projection& projection, double zoom, Point2 pan) const {
  double left = 0, right = 0, top = 0, bottom = 0;
  bool any = false;
  for (const Corner& corner : corners_) {
    if (!corner.finite) continue;
    const Point2 p{Dot(corner.at, projection.axes.right), -Dot(corner.at, projection.axes.up)};
    left = any ? std::min(left, p.x) : p.x;
    right = any ? std::max(right, p.x) : p.x;
    top = any ? std::min(top, p.y) : p.y;
    bottom = any ? std::max(bottom, p.y) : p.y;
    any = true;
  }
  // The largest scale at which the picture fits the frame, centred in it.
  std::optional<double> fit;
  for (const auto& [room, span] : {std::pair{frame_.width, right - left}, std::pair{frame_.height, bottom - top}})
    if (span > 0) fit = std::min(fit.value_or(room / span), room / span);
  // Nothing has extent: it is drawn as a point in the middle. Magnified, the middle stays where it is.
  projection.scale = fit.value_or(0.0) * zoom;
  projection.origin = {frame_.left + (frame_.width - (right - left) * projection.scale) / 2 + pan.x,
                       frame_.top + (frame_.height - (bottom - top) * projection.scale) / 2 + pan.y};
  projection.left = left;
  projection.top = top;
}

// The new sectors' colours, as ColourNumbers gives them for their outlines in the isometric picture
// (sectors that touch in the level overlap there or come within a pixel): the colours of the isometric
// view whatever the direction, so that they stay put as the level turns.
void Axonometric::Colour(Marks& marks) const {
  const bool isometric =
      request_.viewFrom == kIsometric && request_.zoom == 1.0 && request_.pan.x == 0.0 && request_.pan.y == 0.0;
  Projection seenIsometric = projection_;
  seenIsometric.axes = AxonometricAxes(kIsometric);
  if (!isometric) Fit(seenIsometric, 1.0, {});
  ColouringOf question;
  question.area = frame_;
  question.margin = 1.0;
  for (int32_t s = marks.Made(); s < level_.SectorCount(); ++s) {
    for (int32_t v = 0; marks.IsShown(s) && v < static_cast<int32_t>(level_.GetSector(s).vertices.size()); ++v)
      if (CornerOf(s, v).finite)
        question.corners.push_back(isometric ? CornerOf(s, v).on : seenIsometric.OnPicture(CornerOf(s, v).at));
    question.EndOutline();
  }
  const std::shared_ptr<const std::vector<size_t>> numbers = KeptColourNumbers(question);
  for (int32_t s = marks.Made(); s < level_.SectorCount(); ++s)
    if (marks.IsShown(s)) marks.SetColour(s, NewSectorColour((*numbers)[static_cast<size_t>(s - marks.Made())]));
}

// Whether the point lies inside the sector's solid, behind each of its faces (taken as convex), by more
// than `margin` (less than -margin: on its faces counts).
bool Axonometric::Holds(int32_t s, const Vec3& centre, const Vec3& point, double margin) const {
  std::vector<Vec3> at;
  bool any = false;
  for (const Surface& surface : level_.GetSector(s).surfaces) {
    at.clear();
    Vec3 middle;
    for (const int32_t v : surface.vertices) {
      if (!CornerOf(s, v).finite) return false;
      at.push_back(CornerOf(s, v).at);
      middle = Sum(middle, at.back());
    }
    if (at.size() < 3) continue;
    middle = Scaled(middle, 1.0 / static_cast<double>(at.size()));
    const Vec3 normal = NewellNormal(at);
    const double inwards = Dot(normal, Sum(centre, Scaled(middle, -1)));
    if (!(std::abs(inwards) > 0)) continue;
    // On the same side of the face as the sector's centre, by more than a hair.
    if (Dot(normal, Sum(point, Scaled(middle, -1))) * (inwards > 0 ? 1 : -1) <= margin * Length(normal)) return false;
    any = true;
  }
  return any;
}

// A new sector lies inside others when the middle of its corners and half its corners or more lie inside
// another new sector (its corners may lie on its faces), unless
// that one's middle lies inside it too and it is the larger (by their extents; of two alike, the later one
// lies inside): from the level's geometry, so that every view and every zoom count the same sectors.
void Axonometric::FindInsideOthers(const Marks& marks) {
  const int32_t made = marks.Made();
  new_.assign(static_cast<size_t>(level_.SectorCount() - made), {});
  std::vector<int32_t> solid;  // new sectors shown with some volume, by the low end of their extents
  for (int32_t s = made; s < level_.SectorCount(); ++s) {
    if (!marks.IsShown(s) || !marks.IsClosed(s)) continue;
    NewSector& sector = new_[static_cast<size_t>(s - made)];
    const auto& vertices = level_.GetSector(s).vertices;
    for (int32_t v = 0; v < static_cast<int32_t>(vertices.size()); ++v) {
      const Vec3& p = CornerOf(s, v).at;
      sector.lo = v ? Vec3{std::min(sector.lo.x, p.x), std::min(sector.lo.y, p.y), std::min(sector.lo.z, p.z)} : p;
      sector.hi = v ? Vec3{std::max(sector.hi.x, p.x), std::max(sector.hi.y, p.y), std::max(sector.hi.z, p.z)} : p;
      sector.centre = Sum(sector.centre, p);
    }
    sector.centre = Scaled(sector.centre, 1.0 / static_cast<double>(vertices.size()));
    if (Volume(sector.lo, sector.hi) > 0) solid.push_back(s);
  }
  const auto of = [&](int32_t s) -> NewSector& { return new_[static_cast<size_t>(s - made)]; };
  constexpr double kHair = 1e-9;
  const auto mostlyIn = [&](int32_t s, int32_t other) {
    const Vec3& centre = of(other).centre;
    if (!Holds(other, centre, of(s).centre, kHair)) return false;
    const size_t corners = level_.GetSector(s).vertices.size();
    size_t in = 0;
    for (int32_t v = 0; v < static_cast<int32_t>(corners); ++v) in += Holds(other, centre, CornerOf(s, v).at, -kHair);
    return 2 * in >= corners;
  };
  std::sort(solid.begin(), solid.end(), [&](int32_t a, int32_t b) { return of(a).lo.x < of(b).lo.x; });
  // Each pair whose extents share volume, once.
  for (size_t i = 0; i < solid.size(); ++i)
    for (size_t j = i + 1; j < solid.size() && of(solid[j]).lo.x < of(solid[i]).hi.x; ++j) {
      const int32_t a = solid[i], b = solid[j];
      const NewSector &ea = of(a), &eb = of(b);
      if (ea.hi.y <= eb.lo.y || eb.hi.y <= ea.lo.y || ea.hi.z <= eb.lo.z || eb.hi.z <= ea.lo.z) continue;
      const bool aInB = mostlyIn(a, b), bInA = mostlyIn(b, a);
      if (!aInB && !bInA) continue;
      const double volumeA = Volume(of(a).lo, of(a).hi), volumeB = Volume(of(b).lo, of(b).hi);
      // Alike within rounding, whatever the build's: the later one is the smaller.
      const bool alike = std::abs(volumeA - volumeB) <= 1e-9 * std::max(volumeA, volumeB);
      const bool aSmaller = alike ? a > b : volumeA < volumeB;
      if (aInB && (!bInA || aSmaller)) of(a).insideOthers = true;
      if (bInA && (!aInB || !aSmaller)) of(b).insideOthers = true;
    }
}

// Every drawable surface but those that nothing of shows (a new sector's faces under its own front
// faces), with its corners in the scaled space, in the order of sectors and their surfaces.
std::vector<Axonometric::Face> Axonometric::Faces(const Marks& marks, DepthTree::FaceList& corners) const {
  const Vec3 light = LightFor(axes_);
  std::vector<Face> faces;
  std::vector<Vec3> at;
  for (int32_t s = 0; s < level_.SectorCount(); ++s) {
    if (!marks.IsShown(s)) continue;
    const Sector& sector = level_.GetSector(s);
    Vec3 centre;
    int32_t finite = 0;
    for (int32_t v = 0; v < static_cast<int32_t>(sector.vertices.size()); ++v)
      if (Finite(sector.vertices[static_cast<size_t>(v)])) {
        centre = Sum(centre, CornerOf(s, v).at);
        ++finite;
      }
    centre = Scaled(centre, finite ? 1.0 / finite : 0.0);
    const bool closed = marks.IsClosed(s), opaque = marks.IsNew(s);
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
      // Seen edge on within rounding counts as facing, whatever the build's rounding.
      const bool facing = Dot(normal, axes_.towards) >= -1e-9 * length;
      if (opaque && !facing && closed) continue;
      // The side the viewer sees is lit: brightness half from the ambient light, half from the cosine.
      const double cosine = length > 0 ? Dot(normal, light) / length * (facing ? 1 : -1) : 0.5;
      faces.push_back(
          {s, f, facing, !facing && closed, MarksAdjoin({s, f}, surface), 0.5 + 0.5 * std::max(cosine, 0.0)});
      corners.Add(at);
    }
  }
  return faces;
}

std::string Axonometric::Title() const {
  if (!request_.viewName.empty()) return request_.viewName;
  const Vec3 from = axes_.towards, &given = request_.viewFrom;
  const bool isometric =
      std::abs(std::abs(from.x) - std::abs(from.y)) < 1e-12 && std::abs(std::abs(from.x) - std::abs(from.z)) < 1e-12;
  return isometric ? "isometric view"
                   : "view from (" + Number(given.x) + ", " + Number(given.y) + ", " + Number(given.z) + ")";
}

// The level's own sectors are see-through: their fills lie under everything, their outlines and adjoin
// marks take their place in the depth order, and the new sectors are drawn opaque among them. The order
// is the depth tree's, back to front; where the tree cut a face, each part is drawn in its place, its
// outline only along the face's own edges. Returns the raster of what shows where.
CoverageRaster Axonometric::PaintFaces(const Marks& marks, View& view, std::vector<Facet>& facets) {
  DepthTree::FaceList corners;
  const std::vector<Face> faces = Faces(marks, corners);
  const std::shared_ptr<const DepthTree> shared = DepthTree::Of(corners);
  const DepthTree& tree = *shared;
  view.polygons.reserve(faces.size() + 2 * tree.PieceCount());  // with room for hatching and dashed edges
  for (size_t i = 0; i < faces.size(); ++i) {
    const Face& face = faces[i];
    if (marks.IsNew(face.sector) || face.covered || marks.IsOutlinedOnly(face.sector)) continue;
    // A covered face's edges show through, its fill lies under the front faces'.
    Polygon fill;
    fill.points.reserve(corners.Corners(i).size());
    for (const Vec3& at : corners.Corners(i)) fill.points.push_back(projection_.OnPicture(at));
    fill.fill = Shaded(look::kLoadedFill, face.brightness);
    fill.fillOpacity = look::kLoadedOpacity;
    fill.sector = face.sector;
    fill.surface = face.surface;
    view.polygons.push_back(std::move(fill));
  }
  facets.reserve(tree.PieceCount());
  CoverageRaster shows(frame_, std::max(fontSize_ / 2, 2.0));
  std::vector<double> depths;
  tree.BackToFront(axes_.towards, [&](const DepthTree::Piece& piece) {
    const Face& face = faces[static_cast<size_t>(piece.face)];
    const bool opaque = marks.IsNew(face.sector);
    Polygon outlined = marks.Outlined(face.sector, face.surface);
    depths.clear();
    outlined.points.reserve(piece.corners.size());
    for (const Vec3& at : piece.corners) {
      outlined.points.push_back(projection_.OnPicture(at));
      depths.push_back(projection_.Depth(at));
    }
    if (std::find(piece.ownEdges.begin(), piece.ownEdges.end(), 0) != piece.ownEdges.end())
      outlined.edges.assign(piece.ownEdges.begin(), piece.ownEdges.end());
    if (std::optional<Facet> facet = FacetOf(outlined.points, depths)) {
      facet->surface = {face.sector, face.surface};
      facet->polygon = view.polygons.size();
      facet->opaque = opaque;
      facets.push_back(*facet);
    }
    if (opaque) {
      outlined.fill = Shaded(marks.Colour(face.sector), face.brightness);
      shows.Paint(outlined.points, face.sector);
    }
    view.polygons.push_back(std::move(outlined));
    if (face.adjoin) {
      Polygon hatch;
      hatch.points = view.polygons.back().points;
      hatch.fill = look::kAdjoin;
      hatch.hatched = true;
      hatch.sector = face.sector;
      hatch.surface = face.surface;
      view.polygons.push_back(std::move(hatch));
    }
  });
  return shows;
}

// Every edge of the sectors shown, in the colours of the full view, without the depth order: outlines
// cover nothing, so their order does not matter. All of them thin: painters draw wide lines many times
// slower, too slow to follow a drag.
void Axonometric::DraftOutlines(const Marks& marks, View& view) const {
  for (int32_t s = 0; s < level_.SectorCount(); ++s) {
    if (!marks.IsShown(s)) continue;
    const Sector& sector = level_.GetSector(s);
    for (int32_t f = 0; f < static_cast<int32_t>(sector.surfaces.size()); ++f) {
      Polygon outlined = marks.Outlined(s, f);
      outlined.lineWidth = look::kLineWidth;
      if (Points(s, sector.surfaces[static_cast<size_t>(f)], outlined.points))
        view.polygons.push_back(std::move(outlined));
    }
  }
}

// Edges that new sectors may hide are drawn again, dashed, over everything: those of the selection, and
// those of a new sector that lies inside others (FindInsideOthers), so that it can be told apart. Returns how many new
// sectors are drawn so.
int32_t Axonometric::DashHiddenEdges(const Marks& marks, View& view) const {
  const int32_t made = marks.Made();
  const bool anyNew = made < level_.SectorCount() && marks.ShowsNew();
  int32_t inside = 0;
  for (int32_t s = 0; anyNew && s < level_.SectorCount(); ++s) {
    if (marks.IsNew(s)) {
      if (!new_[static_cast<size_t>(s - made)].insideOthers) continue;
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

View Axonometric::Build(Marks& marks, bool coloured, int32_t& labelsLeftOut, int32_t& inside,
                        std::vector<Facet>& facets) {
  View view;
  view.frame = frame_;
  view.title = TitleOver(frame_, Title(), fontSize_);
  if (!(request_.draft && coloured)) Colour(marks);
  if (request_.draft) {
    DraftOutlines(marks, view);
    ClipToFrame(view);
    return view;
  }
  FindInsideOthers(marks);
  const CoverageRaster shows = PaintFaces(marks, view, facets);
  shows.ForEachOwned(
      [&](Point2 centre, int32_t owner) { new_[static_cast<size_t>(owner - marks.Made())].shows.push_back(centre); });
  inside = DashHiddenEdges(marks, view);
  ClipToFrame(view);
  LabelInOrder(marks, view, shows, facets, labelsLeftOut);
  return view;
}

// A magnified or moved view ends at its frame (with room for the lines along its edges), in every painter.
void Axonometric::ClipToFrame(View& view) const {
  const double room = look::kFrameRoom;
  const Rect2 box{frame_.left - room, frame_.top - room, frame_.width + 2 * room, frame_.height + 2 * room};
  for (Polygon& polygon : view.polygons) ClipToBox(polygon.points, polygon.edges, box);
}

// The numbers in order of interest: the current sector's, the new sectors', the selected ones', the rest.
// A new sector's number goes where the sector shows, as near the middle of what shows as there is room;
// failing that (and for the level's own sectors) at the middle of its corners, beside the middle within
// their outline, or at the middle of one of its faces; wherever the sector shows.
// Whether the sector shows at the point of the picture, itself or through what lies over it there: no new
// sector's face over the point lies nearer than the sector's nearest face there.
Axonometric::FacetsBySector::FacetsBySector(const std::vector<Facet>& facets, int32_t sectors)
    : first_(static_cast<size_t>(sectors) + 1, 0), facets_(facets.size()) {
  for (const Facet& facet : facets) ++first_[static_cast<size_t>(facet.surface.sector) + 1];
  for (size_t s = 1; s < first_.size(); ++s) first_[s] += first_[s - 1];
  std::vector<size_t> next(first_.begin(), first_.end() - 1);
  for (size_t f = 0; f < facets.size(); ++f) facets_[next[static_cast<size_t>(facets[f].surface.sector)]++] = f;
}

bool Axonometric::ShowsAt(int32_t s, Point2 at, const View& view, const CoverageRaster& shows,
                          const std::vector<Facet>& facets, const FacetsBySector& facetsOf) {
  const int32_t over = shows.OwnerAt(at);
  if (over < 0 || over == s) return true;
  const auto nearest = [&](int32_t sector) {
    std::optional<double> depth;
    for (const size_t f : facetsOf.Of(sector)) {
      const Facet& facet = facets[f];
      if (!Covers(view.polygons[facet.polygon].points, at)) continue;
      const double here = facet.a * at.x + facet.b * at.y + facet.c;
      depth = std::max(depth.value_or(here), here);
    }
    return depth;
  };
  const std::optional<double> mine = nearest(s), theirs = nearest(over);
  return mine && (!theirs || *mine >= *theirs);
}

void Axonometric::LabelInOrder(const Marks& marks, View& view, const CoverageRaster& shows,
                               const std::vector<Facet>& facets, int32_t& labelsLeftOut) const {
  const int32_t count = level_.SectorCount();
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(count));
  const auto rank = [&](int32_t s) {
    return marks.IsCurrent(s) ? 0 : marks.IsNew(s) ? 1 : marks.IsSelected(s) ? 2 : 3;
  };
  for (int r = 0; r < 4; ++r)
    for (int32_t s = 0; s < count; ++s)
      if (rank(s) == r) order.push_back(s);

  const FacetsBySector facetsOf(facets, count);
  // The middles of the faces as drawn, in the order they are drawn (which walks the polygons in turn).
  std::vector<Point2> middles;
  middles.reserve(facets.size());
  for (const Facet& facet : facets) {
    const PointList& corners = view.polygons[facet.polygon].points;
    Point2 mean;
    for (const Point2& p : corners)
      mean = {mean.x + p.x / static_cast<double>(corners.size()), mean.y + p.y / static_cast<double>(corners.size())};
    middles.push_back(mean);
  }
  LabelPlacer placer(frame_, fontSize_);
  std::vector<Point2> candidates, outline;
  labelsLeftOut = 0;
  for (int32_t s : order) {
    if (!marks.IsShown(s)) continue;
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
        const Point2 beside{middle.x + dx * (box.width + fontSize_ / 2), middle.y + dy * (box.height + fontSize_ / 2)};
        if ((dx != 0 || dy != 0) && Covers(hull, beside)) candidates.push_back(beside);
      }
    // Then the middles of its faces as drawn.
    for (const size_t f : facetsOf.Of(s)) candidates.push_back(middles[f]);
    // A number stands on its sector, not on a face in front of it.
    if (!placer.Place(label, candidates, view.labels,
                      [&](Point2 at) { return ShowsAt(s, at, view, shows, facets, facetsOf); }))
      ++labelsLeftOut;
  }
}

}  // namespace simulator::layout
