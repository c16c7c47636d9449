#include "simulator/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "simulator/Text.h"

namespace simulator {

namespace {

struct Axes {
  const char* title;
  double Vec3::*u;  // to the right
  double Vec3::*v;  // upwards
};
constexpr Axes kAxes[3] = {{"top (x, y)", &Vec3::x, &Vec3::y},
                           {"front (x, z)", &Vec3::x, &Vec3::z},
                           {"side (y, z)", &Vec3::y, &Vec3::z}};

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

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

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

// Scene units per half level unit at which a span of `halfSpan` fills `room`; none when the span does
// not constrain the scale (nothing to fit, or so small that no finite scale would fill the room).
std::optional<double> Fit(double room, double halfSpan) {
  if (halfSpan <= 0) return std::nullopt;
  const double k = std::max(room, 0.0) / halfSpan;
  return std::isfinite(k) ? std::optional(k) : std::nullopt;
}

class Layout {
public:
  Layout(const Document& document, const SceneRequest& request)
      : document_(document), bounds_(document.level), request_(request) {
    const double f = request.fontSize;
    pad_ = f;
    titleRoom_ = 2 * f;
    statusRoom_ = 2.5 * f;
  }

  Scene Build() {
    Scene scene;
    scene.width = request_.width;
    scene.height = request_.height;
    scene.fontSize = request_.fontSize;
    const Arrangement* best = &kArrangements[0];
    double bestK = -1;
    for (const Arrangement& arrangement : kArrangements) {
      const double k = ScaleFor(arrangement);
      if (k > bestK) {
        best = &arrangement;
        bestK = k;
      }
    }
    k_ = bestK;
    scene.scale = k_ / 2;
    for (int v = 0; v < 3; ++v) scene.views[v] = BuildView(kAxes[v], Frame(*best, v));
    scene.statusBand = {pad_, std::max(request_.height - statusRoom_, 0.0), std::max(request_.width - 2 * pad_, 0.0),
                        std::min(statusRoom_, std::max(request_.height, 0.0))};
    scene.status = {{pad_, request_.height - 0.8 * request_.fontSize}, StatusLine(document_, request_.mapMode)};
    return scene;
  }

private:
  const Level& level() const { return document_.level; }

  Rect2 Frame(const Arrangement& arrangement, int view) const {
    const double cellWidth = request_.width / arrangement.columns;
    const double cellHeight = (request_.height - statusRoom_) / arrangement.rows;
    const double left = arrangement.cell[view][0] * cellWidth + pad_;
    const double top = arrangement.cell[view][1] * cellHeight + pad_ + titleRoom_;
    return {left, top, std::max(cellWidth - 2 * pad_, 0.0), std::max(cellHeight - 2 * pad_ - titleRoom_, 0.0)};
  }

  // The largest common scale (per half level unit) at which every view fits its cell.
  double ScaleFor(const Arrangement& arrangement) const {
    std::optional<double> k;
    for (int v = 0; v < 3; ++v) {
      const Rect2 frame = Frame(arrangement, v);
      for (const std::optional<double> fit : {Fit(frame.width, bounds_.HalfSpan(kAxes[v].u)),
                                              Fit(frame.height, bounds_.HalfSpan(kAxes[v].v))})
        if (fit) k = std::min(k.value_or(*fit), *fit);
    }
    return k.value_or(2.0);  // nothing has extent: any scale shows it, as a point in the middle
  }

  View BuildView(const Axes& axes, const Rect2& frame) const {
    View view;
    view.title = {{frame.left, frame.top - 0.6 * request_.fontSize}, axes.title, look::kText, true};
    view.frame = frame;
    const double uLo = bounds_.lo.*axes.u / 2, vHi = bounds_.hi.*axes.v / 2;
    const double left = frame.left + (frame.width - bounds_.HalfSpan(axes.u) * k_) / 2;
    const double top = frame.top + (frame.height - bounds_.HalfSpan(axes.v) * k_) / 2;
    const auto at = [&](const Vec3& p) {
      return Point2{left + (p.*axes.u / 2 - uLo) * k_, top + (vHi - p.*axes.v / 2) * k_};
    };

    const int32_t made = level().SectorsBeforeEdit();
    std::vector<bool> selected(static_cast<size_t>(level().SectorCount()), false);
    for (int32_t s : document_.selection)
      if (s >= 0 && s < level().SectorCount()) selected[static_cast<size_t>(s)] = true;

    const auto add = [&](int32_t s, Shape style, bool adjoinedOnly) {
      const Sector& sector = level().GetSector(s);
      for (const Surface& surface : sector.surfaces) {
        if (surface.vertices.empty() || (adjoinedOnly && !surface.adjoin)) continue;
        Shape shape = style;
        bool drawable = true;
        for (int32_t v : surface.vertices) {
          const Vec3& p = sector.vertices[static_cast<size_t>(v)];
          drawable = drawable && Finite(p);
          if (drawable) shape.points.push_back(at(p));
        }
        if (drawable) view.shapes.push_back(std::move(shape));
      }
    };
    const auto width = [&](int32_t s) { return selected[static_cast<size_t>(s)] ? look::kSelectedLineWidth : look::kLineWidth; };
    for (int32_t s = made; s < level().SectorCount(); ++s) add(s, {{}, look::kMadeFill, std::nullopt}, false);
    for (int32_t s = 0; s < made; ++s) add(s, {{}, std::nullopt, look::kLoadedLine, width(s)}, false);
    for (int32_t s = made; s < level().SectorCount(); ++s) add(s, {{}, std::nullopt, look::kMadeLine, width(s)}, false);
    for (int32_t s = 0; s < level().SectorCount(); ++s)
      add(s, {{}, std::nullopt, look::kAdjoinLine, look::kLineWidth, true}, true);

    // Sectors seen end on share a centre; their labels are stacked rather than printed over each other.
    std::map<std::pair<long, long>, int> labelsAt;
    for (int32_t s = 0; s < level().SectorCount(); ++s) {
      Point2 sum;
      int count = 0;
      for (const Vec3& p : level().GetSector(s).vertices)
        if (Finite(p)) {
          const Point2 q = at(p);
          sum = {sum.x + q.x, sum.y + q.y};
          ++count;
        }
      if (count == 0) continue;
      const Point2 centre{sum.x / count, sum.y / count};
      const int below = labelsAt[{std::lround(centre.x), std::lround(centre.y)}]++;
      const double y = centre.y + 1.1 * request_.fontSize * below;
      if (y > frame.top + frame.height) continue;  // the stack has run out of the view
      const bool current = s == document_.currentSector;
      view.labels.push_back({{centre.x, y},
                             std::to_string(s),
                             current ? look::kCurrentLabel : look::kText,
                             current,
                             true});
    }
    return view;
  }

  const Document& document_;
  const Bounds bounds_;
  const SceneRequest request_;
  double pad_ = 0, titleRoom_ = 0, statusRoom_ = 0;
  double k_ = 0;  // scene units per half level unit
};

}  // namespace

Scene LayOutScene(const Document& document, const SceneRequest& request) { return Layout(document, request).Build(); }

std::string StatusLine(const Document& document, std::optional<int32_t> mapMode) {
  const Level& level = document.level;
  size_t adjoined = 0;
  for (int32_t s = 0; s < level.SectorCount(); ++s)
    for (const Surface& surface : level.GetSector(s).surfaces) adjoined += surface.adjoin.has_value();
  std::string line = Counted(static_cast<size_t>(level.SectorCount()), "sector", "sectors") + ", " +
                     std::to_string(level.SectorCount() - level.SectorsBeforeEdit()) + " new (orange), " +
                     std::to_string(document.selection.size()) + " selected (heavier), " +
                     Counted(adjoined, "adjoined surface", "adjoined surfaces") + " (dashed blue)";
  if (mapMode) line += "; MapMode " + std::to_string(*mapMode);
  return line;
}

}  // namespace simulator
