#include "simulator/LevelPicture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "simulator/LevelFile.h"

namespace simulator {

namespace {

constexpr double kPanel = 360.0;   // drawing area of one view, in SVG units
constexpr double kMargin = 30.0;   // around each view, room for its title
constexpr double kLegend = 40.0;

struct View {
  const char* title;
  double Vec3::*u;  // to the right
  double Vec3::*v;  // upwards
};
constexpr View kViews[] = {{"top (x, y)", &Vec3::x, &Vec3::y},
                           {"front (x, z)", &Vec3::x, &Vec3::z},
                           {"side (y, z)", &Vec3::y, &Vec3::z}};

std::string Num(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
  return std::string(buffer, end);
}

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

struct Bounds {
  Vec3 lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  Vec3 hi{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
          std::numeric_limits<double>::lowest()};
  void Add(const Vec3& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  bool Empty() const { return lo.x > hi.x; }
};

class Painter {
public:
  Painter(const Document& document) : document_(document) {
    for (int32_t s = 0; s < level().SectorCount(); ++s)
      for (const Vec3& p : level().GetSector(s).vertices)
        if (Finite(p)) bounds_.Add(p);
    if (bounds_.Empty()) bounds_.Add({});
    const double span = std::max({bounds_.hi.x - bounds_.lo.x, bounds_.hi.y - bounds_.lo.y, bounds_.hi.z - bounds_.lo.z});
    scale_ = span > 0 && std::isfinite(span) ? kPanel / span : 1.0;
  }

  std::string Paint() {
    const double width = 3 * (kPanel + 2 * kMargin), height = kPanel + 2 * kMargin + kLegend;
    out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
           "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    out_ += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (int i = 0; i < 3; ++i) PaintView(kViews[i], i * (kPanel + 2 * kMargin) + kMargin, kMargin);
    const double y = kPanel + 2 * kMargin + 16;
    out_ += "<text x=\"" + Num(kMargin) + "\" y=\"" + Num(y) + "\">" + std::to_string(level().SectorCount()) +
            " sectors, " + std::to_string(level().SectorCount() - level().SectorsBeforeEdit()) +
            " made since loading (orange); adjoined surfaces dashed blue; selected sectors drawn heavier</text>\n";
    out_ += "</svg>\n";
    return out_;
  }

private:
  const Level& level() const { return document_.level; }

  void PaintView(const View& view, double left, double top) {
    const double uMin = bounds_.lo.*view.u, vMax = bounds_.hi.*view.v;
    auto at = [&](const Vec3& p) {
      return std::pair{left + (p.*view.u - uMin) * scale_, top + (vMax - p.*view.v) * scale_};
    };
    out_ += "<g>\n<text x=\"" + Num(left) + "\" y=\"" + Num(top - 10) + "\" font-weight=\"bold\">" + view.title +
            "</text>\n";
    out_ += "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(kPanel) + "\" height=\"" + Num(kPanel) +
            "\" fill=\"none\" stroke=\"#dddddd\"/>\n";
    // Loaded sectors first, then new ones over them, then the adjoins over both.
    for (bool made : {false, true})
      for (int32_t s = 0; s < level().SectorCount(); ++s)
        if ((s >= level().SectorsBeforeEdit()) == made) PaintSurfaces(s, at, false);
    for (int32_t s = 0; s < level().SectorCount(); ++s) PaintSurfaces(s, at, true);
    labelsAt_.clear();
    for (int32_t s = 0; s < level().SectorCount(); ++s) PaintLabel(s, at);
    out_ += "</g>\n";
  }

  // Every surface of the sector as an outline in the sector's style; or, for `adjoins`, only the adjoined
  // surfaces, traced dashed.
  template <typename At>
  void PaintSurfaces(int32_t s, const At& at, bool adjoins) {
    const Sector& sector = level().GetSector(s);
    const bool made = s >= level().SectorsBeforeEdit();
    const bool selected =
        std::find(document_.selection.begin(), document_.selection.end(), s) != document_.selection.end();
    const std::string style =
        adjoins ? " fill=\"none\" stroke=\"#1f5fd6\" stroke-dasharray=\"4 3\""
                : std::string(made ? " fill=\"#ff9900\" fill-opacity=\"0.06\" stroke=\"#d46a00\""
                                   : " fill=\"none\" stroke=\"#555555\"") +
                      " stroke-width=\"" + (selected ? "2.5" : "1") + "\"";
    for (const Surface& surface : sector.surfaces) {
      if (adjoins && !surface.adjoin) continue;
      std::string points;
      bool drawable = !surface.vertices.empty();
      for (int32_t v : surface.vertices) {
        const Vec3& p = sector.vertices[static_cast<size_t>(v)];
        drawable = drawable && Finite(p);
        const auto [x, y] = at(p);
        points += (points.empty() ? "" : " ") + Num(x) + "," + Num(y);
      }
      if (drawable) out_ += "<polygon points=\"" + points + "\"" + style + "/>\n";
    }
  }

  template <typename At>
  void PaintLabel(int32_t s, const At& at) {
    Vec3 sum;
    int count = 0;
    for (const Vec3& p : level().GetSector(s).vertices)
      if (Finite(p)) {
        sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
        ++count;
      }
    if (count == 0) return;
    const auto [x, y0] = at(Vec3{sum.x / count, sum.y / count, sum.z / count});
    // Sectors seen end on share a centre; stack their labels rather than print them over each other.
    const double y = y0 + 12.0 * labelsAt_[{std::lround(x), std::lround(y0)}]++;
    out_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"middle\">" +
            std::to_string(s) + "</text>\n";
  }

  const Document& document_;
  Bounds bounds_;
  double scale_ = 1.0;
  std::string out_;
  std::map<std::pair<long, long>, int> labelsAt_;  // labels already placed at a point of the view
};

}  // namespace

std::string RenderSvg(const Document& document) { return Painter(document).Paint(); }

void SaveSvgFile(const std::string& path, const Document& document) { WriteTextFile(path, RenderSvg(document)); }

}  // namespace simulator
