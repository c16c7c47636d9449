#pragma once
// The colours of the scene's layout: shades and tints of the palette's colours, and one colour for every new
// sector however many there are.

#include <cstddef>
#include <memory>
#include <vector>

#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/Scene.h"

namespace simulator::layout {

// Every channel times the brightness: the hue stays, the colour darkens.
Rgb Shaded(Rgb rgb, double brightness);
// The colour taken `part` of the way towards white.
Rgb Paler(Rgb rgb, double part);
// The outline drawn round a face of this colour.
Rgb OutlineColour(Rgb rgb);

// The colour a new sector gets for its colour number: the palette's, then colours picked one by one from
// saturated candidates round the colour wheel, each the one whose proportions of red, green and blue lie
// farthest from those of every colour before it (so that shading never makes two of them alike). After
// kNewSectorColours they repeat.
inline constexpr size_t kNewSectorColours = 64;
Rgb NewSectorColour(size_t number);

// Greedy colouring in the order given (for the new sectors, the order they were made): each outline takes
// the first colour number that no earlier outline near it (overlapping or within `margin`) has, so that an
// outline added later never changes the number of one before it and the colours stay put while a client
// builds. An outline without corners takes 0 and is near none. `area` is about where the outlines lie.
std::vector<size_t> ColourNumbers(const std::vector<ConvexOutline>& outlines, const Rect2& area, double margin);

// What ColourNumbers is asked: the outlines' corners, one outline after another, the area and the margin.
struct ColouringOf {
  std::vector<Point2> corners;
  std::vector<size_t> ends;  // where each outline's corners end in `corners`
  Rect2 area;
  double margin = 0.0;

  void EndOutline() { ends.push_back(corners.size()); }
  // The same question, bit for bit.
  bool Same(const ColouringOf& other) const;
};
// ColourNumbers of the hulls of each outline's corners: made once for the very same question and kept for
// a few after. The new sectors' colours come from their outlines in one picture whatever the view, so a
// level that has not changed is coloured once however often it is turned.
std::shared_ptr<const std::vector<size_t>> KeptColourNumbers(const ColouringOf& question);

}  // namespace simulator::layout
