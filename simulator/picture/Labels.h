#pragma once
// Placing the sector numbers so that none collides with another.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/Scene.h"

namespace simulator::layout {

// Places labels one after another where their boxes stay inside the frame and keep half a font height of
// clear space from every label placed before; a label that finds no such place among its candidates is
// left out.
class LabelPlacer {
public:
  LabelPlacer(const Rect2& frame, double fontSize) : frame_(frame), fontSize_(fontSize), placed_(frame, 2 * fontSize) {}

  // The box a number takes centred at the point: digits are at most 0.64 font heights wide in the
  // painters' fonts (0.7 in bold), with room for the halo round them (look::kHaloReach at the font
  // heights the pictures use, 11 and more).
  Rect2 BoxAt(Point2 centre, const Label& label) const;

  // Tries the centres in order; true when the label was placed, at the first that fits and that `allowed`
  // takes (asked only of centres that fit, so it may cost more than a look at the boxes placed).
  template <typename Allowed>
  bool Place(Label label, const std::vector<Point2>& centres, std::vector<Label>& placed, Allowed allowed) {
    for (const Point2& centre : centres) {
      const std::optional<Rect2> room = RoomAt(centre, label);
      if (!room || !allowed(centre)) continue;
      Keep(*room, std::move(label), centre, placed);
      return true;
    }
    return false;
  }

private:
  // The box and the clear space round it that the label takes centred there, when it fits.
  std::optional<Rect2> RoomAt(Point2 centre, const Label& label) const;
  void Keep(const Rect2& room, Label label, Point2 centre, std::vector<Label>& placed);

  Rect2 frame_;
  double fontSize_;
  BoxGrid placed_;
};

// Where a number centred on the point has its baseline: digits stand about 0.72 font heights tall.
inline Point2 BaselineFor(Point2 centre, double fontSize) { return {centre.x, centre.y + 0.36 * fontSize}; }

// Up to `most` of the points, those nearest their mean first, each at least `apart` from those before.
std::vector<Point2> NearMiddleFirst(std::vector<Point2> points, double apart, size_t most);

}  // namespace simulator::layout
