#include "simulator/picture/win32/GdiPainter.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "win32/Utf16.h"

namespace simulator {

namespace {

using win32::UniqueGdiObject;

// The nearest whole pixel, halves away from zero (as std::lround, which some runtimes do in software, too
// slowly for every corner of a picture). Far beyond any picture, the edge of the range.
int Pixel(double value) {
  constexpr double kFar = 1 << 30;
  if (!(value > -kFar && value < kFar)) return value > 0 ? static_cast<int>(kFar) : -static_cast<int>(kFar);
  const auto whole = static_cast<int>(value);  // towards zero
  const double rest = value - whole;           // exact
  return whole + (rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0);
}

// The pens, brushes and fonts of one paint, each made once however many shapes use it. Whatever it
// selects into the DC it puts back before it deletes its objects.
class Tools {
public:
  Tools(HDC dc, double fontPixels)
      : dc_(dc),
        pen_(GetCurrentObject(dc, OBJ_PEN)),
        brush_(GetCurrentObject(dc, OBJ_BRUSH)),
        font_(GetCurrentObject(dc, OBJ_FONT)),
        selectedPen_(pen_),
        selectedBrush_(brush_),
        fontPixels_(fontPixels) {}
  ~Tools() {
    SelectObject(dc_, pen_);
    SelectObject(dc_, brush_);
    SelectObject(dc_, font_);
  }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

  void UseLine(std::optional<Rgb> colour, double width, bool dashed) {
    if (!colour) {
      Use(selectedPen_, GetStockObject(NULL_PEN));
      return;
    }
    const int pixels = std::max(Pixel(width), 1);
    UniqueGdiObject& pen = pens_[{*colour, pixels, dashed}];
    if (!pen) {
      if (dashed) {
        // A cosmetic pen draws the dash pattern at one pixel's width, which is what adjoins are drawn at.
        const LOGBRUSH solid{BS_SOLID, ColourOf(*colour), 0};
        const DWORD pattern[] = {static_cast<DWORD>(Pixel(look::kDash)), static_cast<DWORD>(Pixel(look::kGap))};
        pen.Reset(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 2, pattern));
      } else {
        pen.Reset(CreatePen(PS_SOLID, pixels, ColourOf(*colour)));
      }
    }
    Use(selectedPen_, pen.Get());
  }

  void UseFill(const Polygon& shape) {
    if (!shape.fill) {
      Use(selectedBrush_, GetStockObject(NULL_BRUSH));
      return;
    }
    UniqueGdiObject& brush = (shape.hatched ? hatches_ : brushes_)[{*shape.fill, shape.fillOpacity}];
    if (!brush) {
      const Rgb colour = ShownFill(shape);
      brush.Reset(shape.hatched ? CreateHatchBrush(HS_BDIAGONAL, ColourOf(colour))
                                : CreateSolidBrush(ColourOf(colour)));
    }
    Use(selectedBrush_, brush.Get());
  }

  void UseFont(bool bold) {
    UniqueGdiObject& font = bold ? bold_ : regular_;
    if (!font) font.Reset(CreateSceneFont(fontPixels_, bold));
    SelectObject(dc_, font.Get());
  }

private:
  // Selects the object unless it is the one selected already: most shapes share their neighbours' tools.
  void Use(HGDIOBJ& selected, HGDIOBJ object) {
    if (selected == object) return;
    SelectObject(dc_, object);
    selected = object;
  }

  HDC dc_;
  HGDIOBJ pen_, brush_, font_;  // what the DC held before
  HGDIOBJ selectedPen_, selectedBrush_;
  double fontPixels_;
  std::map<std::tuple<Rgb, int, bool>, UniqueGdiObject> pens_;
  std::map<std::pair<Rgb, double>, UniqueGdiObject> brushes_, hatches_;  // by fill and its opacity
  UniqueGdiObject regular_, bold_;
};

void DrawText(HDC dc, Tools& tools, const Label& text) {
  tools.UseFont(text.bold);
  SetTextAlign(dc, TA_BASELINE | (text.centred ? TA_CENTER : TA_LEFT) | TA_NOUPDATECP);
  const std::wstring wide = win32::Widen(text.text);
  const int x = Pixel(text.at.x), y = Pixel(text.at.y), length = static_cast<int>(wide.size());
  if (text.halo) {
    // The text in the background colour a pixel off in every direction, then the text over it.
    SetTextColor(dc, ColourOf(look::kBackground));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) TextOutW(dc, x + dx, y + dy, wide.c_str(), length);
  }
  SetTextColor(dc, ColourOf(text.colour));
  TextOutW(dc, x, y, wide.c_str(), length);
}

// Whether the shape is an outline drawn with the same pen as the other and fills nothing.
bool SameOutline(const Polygon& shape, const Polygon& other) {
  return !shape.fill && !other.fill && shape.points.size() >= 2 && shape.edges.empty() && other.edges.empty() &&
         shape.line == other.line && shape.lineWidth == other.lineWidth && shape.dashed == other.dashed;
}

// The corners of one or more polygons or lines, for one call that draws them all.
struct Polygons {
  std::vector<POINT> points;
  std::vector<INT> counts;
  std::vector<DWORD> lines;  // corners per line, for PolyPolyline
  std::vector<POINT> stamped;
};

// Whether the line is drawn with a pen of its width. GDI draws a wide pen's every segment as a shape of
// its own, many times slower than a thin line (under Wine most of a full picture's time): a solid wide
// line is drawn as thin lines side by side instead (WideAsThin).
bool Thin(const Polygon& shape) { return shape.dashed || Pixel(shape.lineWidth) <= 1; }

// Thin lines that together draw each segment of the lines `width` pixels wide: as many copies side by
// side, moved across the segment's steeper axis (up and down a flat segment, sideways along a steep
// one), each reaching half the width past the segment's ends so that segments meet in square corners.
void WideAsThin(const Polygons& lines, int width, std::vector<POINT>& segments, std::vector<DWORD>& counts) {
  segments.clear();
  counts.clear();
  const int before = (width - 1) / 2, beyond = width / 2;  // copies either side of the middle one
  size_t first = 0;
  for (const DWORD count : lines.lines) {
    for (size_t i = first; i + 1 < first + count; ++i) {
      const POINT p = lines.points[i], q = lines.points[i + 1];
      const LONG dx = q.x - p.x, dy = q.y - p.y, steps = std::max(std::abs(dx), std::abs(dy));
      if (steps == 0) continue;
      // One step along the segment (the nearest to its direction), and one across it.
      const auto unit = [&](LONG d) -> LONG { return 2 * std::abs(d) >= steps ? (d > 0 ? 1 : -1) : 0; };
      const POINT along{unit(dx), unit(dy)};
      const POINT across = std::abs(dx) >= std::abs(dy) ? POINT{0, 1} : POINT{1, 0};
      // A line leaves out its last pixel: one step further draws it.
      const POINT from{p.x - along.x * before, p.y - along.y * before};
      const POINT to{q.x + along.x * (beyond + 1), q.y + along.y * (beyond + 1)};
      for (int k = -before; k <= beyond; ++k) {
        segments.push_back({from.x + across.x * k, from.y + across.y * k});
        segments.push_back({to.x + across.x * k, to.y + across.y * k});
        counts.push_back(2);
      }
    }
    first += count;
  }
}

// The lines in `lines.points` (lines.lines corners each) in the shape's line.
void DrawLines(HDC dc, Tools& tools, const Polygon& shape, Polygons& lines) {
  if (lines.lines.empty()) return;
  if (Thin(shape)) {
    tools.UseLine(shape.line, shape.lineWidth, shape.dashed);
    PolyPolyline(dc, lines.points.data(), lines.lines.data(), static_cast<DWORD>(lines.lines.size()));
    return;
  }
  tools.UseLine(shape.line, look::kLineWidth, false);
  std::vector<DWORD> counts;
  WideAsThin(lines, Pixel(shape.lineWidth), lines.stamped, counts);
  if (!counts.empty()) PolyPolyline(dc, lines.stamped.data(), counts.data(), static_cast<DWORD>(counts.size()));
}

// The shape's fill alone, without an outline.
void DrawFill(HDC dc, Tools& tools, const Polygon& shape, Polygons& corners) {
  corners.points.clear();
  for (const Point2& p : shape.points) corners.points.push_back({Pixel(p.x), Pixel(p.y)});
  tools.UseLine(std::nullopt, 0, false);
  tools.UseFill(shape);
  ::Polygon(dc, corners.points.data(), static_cast<int>(shape.points.size()));
}

// A shape's outline as a closed line, added to those to draw.
void AddOutline(const Polygon& shape, Polygons& lines) {
  for (const Point2& p : shape.points) lines.points.push_back({Pixel(p.x), Pixel(p.y)});
  lines.points.push_back(lines.points[lines.points.size() - shape.points.size()]);
  lines.lines.push_back(static_cast<DWORD>(shape.points.size() + 1));
}

// A part of a face: its fill without an outline, then the runs of its edges that the face outlines.
void DrawPart(HDC dc, Tools& tools, const Polygon& shape, Polygons& runs) {
  const size_t n = shape.points.size();
  if (shape.fill) DrawFill(dc, tools, shape, runs);
  // The runs, from the corner after an edge not drawn (the first corner when every edge is).
  size_t start = 0;
  for (size_t i = 0; i < n; ++i)
    if (!shape.edges[i]) start = (i + 1) % n;
  runs.points.clear();
  runs.lines.clear();
  bool inRun = false;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (start + k) % n;
    if (!shape.edges[i]) {
      inRun = false;
      continue;
    }
    if (!inRun) {
      runs.points.push_back({Pixel(shape.points[i].x), Pixel(shape.points[i].y)});
      runs.lines.push_back(1);
      inRun = true;
    }
    const Point2& next = shape.points[(i + 1) % n];
    runs.points.push_back({Pixel(next.x), Pixel(next.y)});
    ++runs.lines.back();
  }
  DrawLines(dc, tools, shape, runs);
}

void DrawShapes(HDC dc, Tools& tools, const std::vector<Polygon>& shapes, const std::vector<Label>& labels) {
  Polygons polygons;
  for (size_t i = 0; i < shapes.size();) {
    const Polygon& shape = shapes[i];
    if (shape.points.size() < 2) {  // a single corner encloses nothing and has no edge
      ++i;
      continue;
    }
    if (!shape.edges.empty() && shape.line) {
      DrawPart(dc, tools, shape, polygons);
      ++i;
      continue;
    }
    if (shape.line && !Thin(shape)) {
      // Its fill, then its outline as thin lines; outlines of one pen that follow it go with it.
      if (shape.fill) DrawFill(dc, tools, shape, polygons);
      polygons.points.clear();
      polygons.lines.clear();
      do {
        AddOutline(shapes[i], polygons);
        ++i;
      } while (i < shapes.size() && SameOutline(shapes[i], shape));
      DrawLines(dc, tools, shape, polygons);
      continue;
    }
    tools.UseLine(shape.line, shape.lineWidth, shape.dashed);
    tools.UseFill(shape);
    // Outlines of one pen that follow each other go in one call: they fill nothing, so together they
    // draw what they draw one by one. (Fills cannot: where polygons of one call overlap, GDI's fill
    // rule would leave holes.)
    polygons.points.clear();
    polygons.counts.clear();
    do {
      for (const Point2& p : shapes[i].points) polygons.points.push_back({Pixel(p.x), Pixel(p.y)});
      polygons.counts.push_back(static_cast<INT>(shapes[i].points.size()));
      ++i;
    } while (i < shapes.size() && SameOutline(shapes[i], shape));
    PolyPolygon(dc, polygons.points.data(), polygons.counts.data(), static_cast<int>(polygons.counts.size()));
  }
  for (const Label& label : labels) DrawText(dc, tools, label);
}

// Limits what is drawn to the frame of a view, with room for the lines along its edges, until it ends.
class FrameClip {
public:
  FrameClip(HDC dc, const Rect2& frame) : dc_(dc), saved_(SaveDC(dc)) {
    const double room = look::kFrameRoom;
    IntersectClipRect(dc, Pixel(frame.left - room), Pixel(frame.top - room), Pixel(frame.left + frame.width + room),
                      Pixel(frame.top + frame.height + room));
  }
  FrameClip(const FrameClip&) = delete;
  FrameClip& operator=(const FrameClip&) = delete;
  ~FrameClip() { RestoreDC(dc_, saved_); }

private:
  HDC dc_;
  int saved_;
};

void DrawView(HDC dc, Tools& tools, const View& view) {
  DrawText(dc, tools, view.title);
  tools.UseLine(look::kFrame, look::kLineWidth, false);
  tools.UseFill(Polygon{});
  Rectangle(dc, Pixel(view.frame.left), Pixel(view.frame.top), Pixel(view.frame.left + view.frame.width),
            Pixel(view.frame.top + view.frame.height));
  const FrameClip clip(dc, view.frame);
  DrawShapes(dc, tools, view.polygons, view.labels);
}

void Fill(HDC dc, const RECT& area) {
  const win32::UniqueBrush background(CreateSolidBrush(ColourOf(look::kBackground)));
  FillRect(dc, &area, background.Get());
}

RECT PixelsOf(const Rect2& area) {
  return {Pixel(area.left), Pixel(area.top), Pixel(area.left + area.width), Pixel(area.top + area.height)};
}

}  // namespace

HFONT CreateSceneFont(double pixels, bool bold) {
  return CreateFontW(-Pixel(pixels), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

void ScenePicture::Paint(HDC like, const Scene& scene) {
  const int width = Pixel(scene.width), height = Pixel(scene.height);
  if (width <= 0 || height <= 0) return;
  if (!bitmap_ || width != width_ || height != height_) {
    bitmap_.Reset(CreateCompatibleBitmap(like, width, height));
    width_ = width;
    height_ = height;
  }
  const win32::UniqueDc dc(CreateCompatibleDC(like));
  if (!dc || !bitmap_) return;
  const win32::SelectedObject canvas(dc.Get(), bitmap_.Get());
  Fill(dc.Get(), {0, 0, width, height});
  Tools tools(dc.Get(), scene.fontSize);
  SetBkMode(dc.Get(), TRANSPARENT);  // also keeps the gaps between hatch lines clear
  DrawView(dc.Get(), tools, scene.axonometric);
  for (const View& view : scene.orthographic) DrawView(dc.Get(), tools, view);
}

void ScenePicture::PaintMainView(HDC like, const Scene& scene) {
  const win32::UniqueDc dc(CreateCompatibleDC(like));
  if (!dc || !bitmap_) return;
  const win32::SelectedObject canvas(dc.Get(), bitmap_.Get());
  Fill(dc.Get(), PixelsOf(scene.mainArea));
  Tools tools(dc.Get(), scene.fontSize);
  SetBkMode(dc.Get(), TRANSPARENT);
  DrawView(dc.Get(), tools, scene.axonometric);
}

void ScenePicture::Show(HDC target, POINT at, const Scene& scene, const Overlay& overlay) const {
  if (!bitmap_) return;
  const win32::UniqueDc picture(CreateCompatibleDC(target)), back(CreateCompatibleDC(target));
  const win32::UniqueBitmap backing(CreateCompatibleBitmap(target, width_, height_));
  if (!picture || !back || !backing) return;
  const win32::SelectedObject source(picture.Get(), bitmap_.Get()), canvas(back.Get(), backing.Get());
  BitBlt(back.Get(), 0, 0, width_, height_, picture.Get(), 0, 0, SRCCOPY);
  {
    Tools tools(back.Get(), scene.fontSize);
    SetBkMode(back.Get(), TRANSPARENT);
    const FrameClip clip(back.Get(), scene.axonometric.frame);
    DrawShapes(back.Get(), tools, overlay.polygons, overlay.labels);
  }
  BitBlt(target, at.x, at.y, width_, height_, back.Get(), 0, 0, SRCCOPY);
}

}  // namespace simulator
