/*
 * Turns a laid-out scene or figure into SVG text by appending elements to one string. RenderSvg
 * and RenderSvgFigure build the requests, have the scene code lay them out, and pass pointers to
 * the resulting views to Write, which emits the hatch patterns, the background, each view and then
 * the status. SVG paints later elements over earlier ones, so the order of writing is the order of
 * painting. Coordinates go out as the layout gave them, since the viewBox has the picture's own
 * size.
 */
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
constexpr double kWidth = 960.0, kHeight = 600.0, kFontSize = 11.0;
// A figure's views side by side, each about as large as a picture's main view.
constexpr double kFigureCellWidth = 640.0, kFigureHeight = 520.0;

// Asking for two fixed places guarantees a decimal point, so stripping zeros stops there and
// cannot shorten a whole number: 100 goes from "100.00" to "100." to "100". std::to_chars ignores
// the locale, so the separator is a point everywhere, as SVG needs.
std::string Num(double value) {
  char buffer[64];
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr);
  // Two places at most, with no trailing zeros: "2.5", "30".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// The buffer holds exactly the hash sign, six digits and the terminator; the mask keeps a larger
// value from needing more digits.
std::string Colour(Rgb rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xffffffu));
  return text;
}

// Names the pattern that WriteHatches defines and WritePolygon refers to, so both must get it
// here. The hash sign is dropped because url(#...) supplies its own.
std::string HatchId(Rgb rgb) { return "hatch-" + Colour(rgb).substr(1); }

// Each line of the label as a text element of its own, 1.25 font heights under the one before.
void WriteLabel(std::string& out, const Label& label, double fontSize) {
  double y = label.at.y;
  // The bound includes the text's size, so an empty label still yields one empty element and a
  // final line break yields an empty last line. After the last line, from is one past the size and
  // the loop ends.
  for (size_t from = 0; from <= label.text.size(); y += 1.25 * fontSize) {
    const size_t end = std::min(label.text.find('\n', from), label.text.size());
    out += "<text x=\"" + Num(label.at.x) + "\" y=\"" + Num(y) + "\"";
    if (label.centred) out += " text-anchor=\"middle\"";
    if (label.bold) out += " font-weight=\"bold\"";
    if (label.colour != look::kText) out += " fill=\"" + Colour(label.colour) + "\"";
    // The stroke is centred on the glyph's edge, so a width of 3 reaches 1.5 outwards. paint-order
    // puts it under the fill, which keeps the letters at their full weight.
    if (label.halo)
      out += " stroke=\"" + Colour(look::kBackground) + "\" stroke-width=\"" + Num(2 * look::kHaloReach) +
             "\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
    out += ">" + label.text.substr(from, end - from) + "</text>\n";
    from = end + 1;
  }
}

std::string Point(const Point2& p) { return Num(p.x) + "," + Num(p.y); }

// The polygon must have a line colour, since it is read unchecked; callers test for it first.
std::string Stroke(const Polygon& polygon) {
  std::string out = " stroke=\"" + Colour(*polygon.line) + "\" stroke-width=\"" + Num(polygon.lineWidth) + "\"";
  if (polygon.dashed) out += " stroke-dasharray=\"" + Num(look::kDash) + " " + Num(look::kGap) + "\"";
  return out;
}

// The edges that a part of a face outlines, as one path.
void WriteEdges(std::string& out, const Polygon& polygon) {
  std::string path;
  // edges must have an entry for each corner, as it is indexed by corner.
  const size_t n = polygon.points.size();
  for (size_t i = 0; i < n; ++i) {
    if (!polygon.edges[i]) continue;
    // A new subpath starts only where the edge before is not outlined; otherwise the line runs on
    // from the last point. For four corners with edges yes, yes, no, yes, the path goes from
    // corner 0 through 1 to 2, then starts again at 3 and goes to 0.
    if (path.empty() || !polygon.edges[(i + n - 1) % n]) path += (path.empty() ? "M" : " M") + Point(polygon.points[i]);
    path += " L" + Point(polygon.points[(i + 1) % n]);
  }
  if (!path.empty()) out += "<path d=\"" + path + "\" fill=\"none\"" + Stroke(polygon) + "/>\n";
}

void WritePolygon(std::string& out, const Polygon& polygon) {
  // A polygon element can only stroke its whole outline. When just some edges are wanted, the fill
  // is written without a stroke and WriteEdges draws the edges after it, so that they lie on top;
  // with no fill the path alone is enough.
  const bool partly = polygon.line && !polygon.edges.empty();
  if (partly && !polygon.fill) {
    WriteEdges(out, polygon);
    return;
  }
  out += "<polygon points=\"";
  for (size_t i = 0; i < polygon.points.size(); ++i) {
    if (i) out += ' ';
    out += Point(polygon.points[i]);
  }
  out += "\" fill=\"" +
         (!polygon.fill     ? std::string("none")
          : polygon.hatched ? "url(#" + HatchId(*polygon.fill) + ")"
                            : Colour(*polygon.fill)) +
         "\"";
  if (polygon.fill && polygon.fillOpacity < 1) out += " fill-opacity=\"" + Num(polygon.fillOpacity) + "\"";
  if (polygon.line && !partly) out += Stroke(polygon);
  if (polygon.sector >= 0) out += " data-sector=\"" + std::to_string(polygon.sector) + "\"";
  out += "/>\n";
  if (partly) WriteEdges(out, polygon);
}

// Labels come after all polygons, so no face covers a number.
void WriteView(std::string& out, const View& view, double fontSize) {
  out += "<g>\n";
  WriteLabel(out, view.title, fontSize);
  out += "<rect x=\"" + Num(view.frame.left) + "\" y=\"" + Num(view.frame.top) + "\" width=\"" + Num(view.frame.width) +
         "\" height=\"" + Num(view.frame.height) + "\" fill=\"none\" stroke=\"" + Colour(look::kFrame) + "\"/>\n";
  for (const Polygon& polygon : view.polygons)
    if (!polygon.points.empty()) WritePolygon(out, polygon);
  for (const Label& label : view.labels) WriteLabel(out, label, fontSize);
  out += "</g>\n";
}

// A pattern for each colour of hatching the views use: lines rising at 45 degrees, as GDI's hatch.
void WriteHatches(std::string& out, const std::vector<const View*>& views) {
  std::vector<Rgb> colours;
  for (const View* view : views)
    for (const Polygon& polygon : view->polygons)
      if (polygon.hatched && polygon.fill && std::find(colours.begin(), colours.end(), *polygon.fill) == colours.end())
        colours.push_back(*polygon.fill);
  if (colours.empty()) return;
  // With a spacing of 8 the tile's main line runs from (0,8) to (8,0). The short strokes across
  // the other two corners, from (-1,1) to (1,-1) and from (7,9) to (9,7), fill in what the tile's
  // edge cuts off the line's width, so that neighbouring tiles join without notches.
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

// The views and the status line under them, as one SVG document.
std::string Write(double width, double height, double fontSize, const std::vector<const View*>& views,
                  const Label& status) {
  const std::string w = Num(width), h = Num(height);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                    "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\" font-size=\"" + Num(fontSize) +
                    "\">\n";
  WriteHatches(out, views);
  out += "<rect width=\"100%\" height=\"100%\" fill=\"" + Colour(look::kBackground) + "\"/>\n";
  for (const View* view : views) WriteView(out, *view, fontSize);
  WriteLabel(out, status, fontSize);
  out += "</svg>\n";
  return out;
}

}  // namespace

std::string RenderSvg(const Document& document, const std::optional<ViewState>& view) {
  SceneRequest request;
  request.width = kWidth;
  request.height = kHeight;
  request.fontSize = kFontSize;
  // A given view replaces the whole request, the sizes set above included, and also asks for the
  // status line that names the view. Without one, the request's defaults give the isometric view
  // of all sectors.
  if (view) request = view->Request(kWidth, kHeight, kFontSize);
  const Scene scene = LayOutScene(document, request);
  return Write(scene.width, scene.height, scene.fontSize,
               {&scene.axonometric, &scene.orthographic[0], &scene.orthographic[1], &scene.orthographic[2]},
               scene.status);
}

void SaveSvgFile(const std::string& path, const Document& document, const std::optional<ViewState>& view) {
  // The text is complete before the file is touched, so a failure in the layout leaves an existing
  // file as it was.
  WriteTextFile(path, RenderSvg(document, view));
}

std::string RenderSvgFigure(const Document& document, const std::vector<ViewState>& views) {
  std::vector<SceneRequest> requests;
  for (const ViewState& view : views) {
    requests.push_back(view.Request(kFigureCellWidth, kFigureHeight, kFontSize));
    // This also saves the room for that line: the status takes 3.75 * 11 = 41.25, which leaves the
    // cells 478.75 of the 520.
    requests.back().tellView = false;  // each view's title names it
  }
  const Figure figure = LayOutFigure(document, requests);
  std::vector<const View*> shown;
  // The pointers are taken once the figure is complete, as a growing vector would move its views.
  // With no views given, the document has zero size and an empty status.
  for (const View& view : figure.views) shown.push_back(&view);
  return Write(figure.width, figure.height, figure.fontSize, shown, figure.status);
}

}  // namespace simulator
