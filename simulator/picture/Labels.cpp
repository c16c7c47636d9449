/*
 * Sizes a number's box from its length and font height, accepts a centre when the box lies in the
 * frame and its widened room meets none kept so far, then records room and label together. RoomAt
 * only tests and Keep only records, so Keep relies on a RoomAt that succeeded for the same centre.
 */
#include "simulator/picture/Labels.h"

#include <algorithm>
#include <utility>

namespace simulator::layout {

Rect2 LabelPlacer::BoxAt(Point2 centre, const Label& label) const {
  // Three plain digits at font size 10 take (3 * 0.64 + 0.3) * 10 = 22.2 across.
  const double width = (static_cast<double>(label.text.size()) * (label.bold ? 0.7 : 0.64) + 0.3) * fontSize_;
  const double height = 1.05 * fontSize_;
  return {centre.x - width / 2, centre.y - height / 2, width, height};
}

std::optional<Rect2> LabelPlacer::RoomAt(Point2 centre, const Label& label) const {
  const Rect2 box = BoxAt(centre, label);
  // Only the box must fit the frame; the clear space round it may reach past the edge.
  if (box.left < frame_.left || box.top < frame_.top || box.left + box.width > frame_.left + frame_.width ||
      box.top + box.height > frame_.top + frame_.height)
    return std::nullopt;
  // Half a font height of clear space between any two: a quarter round each.
  const double clear = fontSize_ / 4;
  const Rect2 room{box.left - clear, box.top - clear, box.width + 2 * clear, box.height + 2 * clear};
  if (placed_.Collides(room)) return std::nullopt;
  return room;
}

void LabelPlacer::Keep(const Rect2& room, Label label, Point2 centre, std::vector<Label>& placed) {
  placed_.Insert(room);
  label.at = BaselineFor(centre, fontSize_);
  placed.push_back(std::move(label));
}

std::vector<Point2> NearMiddleFirst(std::vector<Point2> points, double apart, size_t most) {
  Point2 mean;
  for (const Point2& p : points)
    mean = {mean.x + p.x / static_cast<double>(points.size()), mean.y + p.y / static_cast<double>(points.size())};
  const auto away = [](const Point2& a, const Point2& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
  };
  std::sort(points.begin(), points.end(),
            [&](const Point2& a, const Point2& b) { return away(a, mean) < away(b, mean); });
  std::vector<Point2> picked;
  for (const Point2& p : points) {
    if (picked.size() == most) break;
    // Measured against picked points alone, so a point passed over blocks no later one.
    if (std::none_of(picked.begin(), picked.end(), [&](const Point2& q) { return away(p, q) < apart * apart; }))
      picked.push_back(p);
  }
  return picked;
}

}  // namespace simulator::layout
