#include "simulator/picture/SvgPainter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "simulator/model/LevelFile.h"
#include "simulator/picture/Scene.h"

namespace simulator {

namespace {

// The size of the picture: about what edsim's window shows on a screen.
constexpr SceneRequest kPicture{960.0, 600.0, 11.0, std::nullopt};

std::string Num(double value) {
  char buffer[64];
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr);
  // Two places at most, with no trailing zeros: "2.5", "30".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string Colour(Rgb rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xffffffu));
  return text;
}

std::string HatchId(Rgb rgb) { return "hatch-" + Colour(rgb).substr(1); }

// Each line of the label as a text element of its own, 1.25 font heights under the one before.
void WriteLabel(std::string& out, const Label& label, double fontSize) {
  double y = label.at.y;
  for (size_t from = 0; from <= label.text.size(); y += 1.25 * fontSize) {
    const size_t end = std::min(label.text.find('\n', from), label.text.size());
    out += "<text x=\"" + Num(label.at.x) + "\" y=\"" + Num(y) + "\"";
    if (label.centred) out += " text-anchor=\"middle\"";
    if (label.bold) out += " font-weight=\"bold\"";
    if (label.colour != look::kText) out += " fill=\"" + Colour(label.colour) + "\"";
    if (label.halo)
      out += " stroke=\"" + Colour(look::kBackground) + "\" stroke-width=\"" + Num(2 * look::kHaloReach) +
             "\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
    out += ">" + label.text.substr(from, end - from) + "</text>\n";
    from = end + 1;
  }
}

void WritePolygon(std::string& out, const Polygon& polygon) {
  out += "<polygon points=\"";
  for (size_t i = 0; i < polygon.points.size(); ++i) {
    if (i) out += ' ';
    out += Num(polygon.points[i].x) + "," + Num(polygon.points[i].y);
  }
  out += "\" fill=\"" +
         (!polygon.fill     ? std::string("none")
          : polygon.hatched ? "url(#" + HatchId(*polygon.fill) + ")"
                            : Colour(*polygon.fill)) +
         "\"";
  if (polygon.fill && polygon.fillOpacity < 1) out += " fill-opacity=\"" + Num(polygon.fillOpacity) + "\"";
  if (polygon.line) {
    out += " stroke=\"" + Colour(*polygon.line) + "\" stroke-width=\"" + Num(polygon.lineWidth) + "\"";
    if (polygon.dashed) out += " stroke-dasharray=\"" + Num(look::kDash) + " " + Num(look::kGap) + "\"";
  }
  if (polygon.sector >= 0) out += " data-sector=\"" + std::to_string(polygon.sector) + "\"";
  out += "/>\n";
}

void WriteView(std::string& out, const View& view, double fontSize) {
  out += "<g>\n";
  WriteLabel(out, view.title, fontSize);
  out += "<rect x=\"" + Num(view.frame.left) + "\" y=\"" + Num(view.frame.top) + "\" width=\"" + Num(view.frame.width) +
         "\" height=\"" + Num(view.frame.height) + "\" fill=\"none\" stroke=\"" + Colour(look::kFrame) + "\"/>\n";
  for (const Polygon& polygon : view.polygons) WritePolygon(out, polygon);
  for (const Label& label : view.labels) WriteLabel(out, label, fontSize);
  out += "</g>\n";
}

// A pattern for each colour of hatching the scene uses: lines rising at 45 degrees, as GDI's hatch.
void WriteHatches(std::string& out, const Scene& scene) {
  std::vector<Rgb> colours;
  const auto collect = [&](const View& view) {
    for (const Polygon& polygon : view.polygons)
      if (polygon.hatched && polygon.fill && std::find(colours.begin(), colours.end(), *polygon.fill) == colours.end())
        colours.push_back(*polygon.fill);
  };
  collect(scene.axonometric);
  for (const View& view : scene.orthographic) collect(view);
  if (colours.empty()) return;
  const std::string s = Num(look::kHatchSpacing);
  out += "<defs>\n";
  // One pattern for each hatched colour, a few at most, written in one piece that reads like the SVG.
  // NOLINTBEGIN(performance-inefficient-string-concatenation)
  for (const Rgb colour : colours)
    out += "<pattern id=\"" + HatchId(colour) + "\" patternUnits=\"userSpaceOnUse\" width=\"" + s + "\" height=\"" + s +
           "\"><path d=\"M0," + s + " L" + s + ",0 M-1,1 L1,-1 M" + Num(look::kHatchSpacing - 1) + "," +
           Num(look::kHatchSpacing + 1) + " L" + Num(look::kHatchSpacing + 1) + "," + Num(look::kHatchSpacing - 1) +
           "\" stroke=\"" + Colour(colour) + "\"/></pattern>\n";
  // NOLINTEND(performance-inefficient-string-concatenation)
  out += "</defs>\n";
}

}  // namespace

std::string RenderSvg(const Document& document) {
  const Scene scene = LayOutScene(document, kPicture);
  const std::string width = Num(scene.width), height = Num(scene.height);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
                    "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"sans-serif\" font-size=\"" +
                    Num(scene.fontSize) + "\">\n";
  WriteHatches(out, scene);
  out += "<rect width=\"100%\" height=\"100%\" fill=\"" + Colour(look::kBackground) + "\"/>\n";
  WriteView(out, scene.axonometric, scene.fontSize);
  for (const View& view : scene.orthographic) WriteView(out, view, scene.fontSize);
  WriteLabel(out, scene.status, scene.fontSize);
  out += "</svg>\n";
  return out;
}

void SaveSvgFile(const std::string& path, const Document& document) { WriteTextFile(path, RenderSvg(document)); }

}  // namespace simulator
