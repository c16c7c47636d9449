#pragma once
// Points and boxes in the plane of a picture, in the painter's units.

namespace simulator {

struct Point2 {
  double x = 0.0, y = 0.0;  // y grows downwards, as on a screen
};

struct Rect2 {
  double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
};

}  // namespace simulator
