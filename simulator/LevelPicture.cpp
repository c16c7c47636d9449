/*
 * Turns a laid-out scene into SVG text by appending elements to one string. LayOutScene has
 * already fixed the positions, so the code here only formats them. The order of the appends
 * matters, because SVG paints later elements over earlier ones.
 */
#include "simulator/LevelPicture.h"

#include <charconv>
#include <cstdio>

#include "simulator/LevelFile.h"
#include "simulator/LevelScene.h"

namespace simulator {

namespace {

// The size of the picture: wide enough for the three views side by side, each about 400 units square.
constexpr SceneRequest kPicture{1260.0, 460.0, 11.0, std::nullopt};

std::string Num(double value) {
  char buffer[64];
  // to_chars ignores the locale, so the decimal mark stays a point, as SVG requires.
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr);
  // Two places at most, with no trailing zeros: "2.5", "30".
  text.erase(text.find_last_not_of('0') + 1);
  // The point stops the trimming, so zeros of the whole part survive: "100.00" becomes "100." and
  // then "100".
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string Colour(Rgb rgb) {
  char text[8];
  // The mask limits the value to six hex digits, which with the # and the terminator fill the
  // eight characters exactly.
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xffffffu));
  return text;
}

void WriteText(std::string& out, const Text& text) {
  out += "<text x=\"" + Num(text.at.x) + "\" y=\"" + Num(text.at.y) + "\"";
  if (text.centred) out += " text-anchor=\"middle\"";
  if (text.bold) out += " font-weight=\"bold\"";
  // SVG fills text in black by default, which equals kText, so the attribute is left out for that
  // colour.
  if (text.colour != look::kText) out += " fill=\"" + Colour(text.colour) + "\"";
  out += ">" + text.text + "</text>\n";
}

void WriteShape(std::string& out, const Shape& shape) {
  out += "<polygon points=\"";
  for (size_t i = 0; i < shape.points.size(); ++i) {
    if (i) out += ' ';
    out += Num(shape.points[i].x) + "," + Num(shape.points[i].y);
  }
  // "none" has to be spelled out: a polygon without a fill attribute is painted black and would
  // hide the shapes beneath it.
  out += "\" fill=\"" + (shape.fill ? Colour(*shape.fill) : std::string("none")) + "\"";
  if (shape.line) {
    out += " stroke=\"" + Colour(*shape.line) + "\" stroke-width=\"" + Num(shape.lineWidth) + "\"";
    if (shape.dashed) out += " stroke-dasharray=\"" + Num(look::kDash) + " " + Num(look::kGap) + "\"";
  }
  out += "/>\n";
}

}  // namespace

std::string RenderSvg(const Document& document) {
  const Scene scene = LayOutScene(document, kPicture);
  const std::string width = Num(scene.width), height = Num(scene.height);
  // The viewBox has the same size as the picture, so scene coordinates can be written without
  // scaling.
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
                    "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"sans-serif\" font-size=\"" +
                    Num(scene.fontSize) + "\">\n";
  // Comes first so that it lies beneath everything else.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"" + Colour(look::kBackground) + "\"/>\n";
  for (const View& view : scene.views) {
    out += "<g>\n";
    WriteText(out, view.title);
    out += "<rect x=\"" + Num(view.frame.left) + "\" y=\"" + Num(view.frame.top) + "\" width=\"" +
           Num(view.frame.width) + "\" height=\"" + Num(view.frame.height) + "\" fill=\"none\" stroke=\"" +
           Colour(look::kFrame) + "\"/>\n";
    // Shapes go before labels, so that fills and outlines do not cover the sector numbers.
    for (const Shape& shape : view.shapes) WriteShape(out, shape);
    for (const Text& label : view.labels) WriteText(out, label);
    out += "</g>\n";
  }
  WriteText(out, scene.status);
  out += "</svg>\n";
  return out;
}

// The whole text is rendered before WriteTextFile is entered, so an exception while rendering
// leaves the file untouched.
void SaveSvgFile(const std::string& path, const Document& document) { WriteTextFile(path, RenderSvg(document)); }

}  // namespace simulator
