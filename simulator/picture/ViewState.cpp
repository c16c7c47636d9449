#include "simulator/picture/ViewState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "rtl/NumberText.h"

namespace simulator {

namespace {

// The angle in (-180, 180].
double Wrapped(double degrees) {
  const double wrapped = std::remainder(degrees, 360.0);
  return wrapped == -180.0 ? 180.0 : wrapped;
}

// The cosine and sine of an angle, exact at multiples of a right angle, so that a view along an axis
// looks exactly along it.
struct CosSin {
  double cos, sin;
};
CosSin Of(double degrees) {
  const double quarters = degrees / 90.0;
  if (quarters == std::round(quarters)) {
    static constexpr CosSin kQuarter[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    return kQuarter[static_cast<size_t>(std::fmod(std::fmod(quarters, 4.0) + 4.0, 4.0))];
  }
  const double radians = degrees * std::numbers::pi / 180.0;
  return {std::cos(radians), std::sin(radians)};
}

// Whole degrees as such, others to a tenth; never "-0".
std::string Degrees(double degrees, std::string_view decimal) {
  char text[32];
  const double tenths = std::round(degrees * 10.0) / 10.0;
  std::snprintf(text, sizeof text, tenths == std::round(tenths) ? "%.0f°" : "%.1f°", tenths + 0.0);
  return rtl::InDecimalStyle(text, decimal);
}

// The direction each axis is looked along from, as the small views look: azimuth and elevation.
constexpr double kAlong[3][2] = {{0.0, 0.0}, {-90.0, 0.0}, {-90.0, 90.0}};

}  // namespace

ViewState ViewState::FromAngles(double azimuth, double elevation) {
  ViewState view;
  view.azimuth_ = Wrapped(azimuth);
  view.elevation_ = std::clamp(elevation, -90.0, 90.0);
  return view;
}

void ViewState::Turn(double azimuth, double elevation) {
  if (!std::isfinite(azimuth) || !std::isfinite(elevation)) return;
  azimuth_ = Wrapped(azimuth_ + azimuth);
  elevation_ = std::clamp(elevation_ + elevation, -kMostElevation, kMostElevation);
}

void ViewState::ZoomAbout(double factor, Point2 at, const Rect2& frame) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const double zoom = std::clamp(zoom_ * factor, kLeastZoom, kMostZoom);
  // A point of the level lies at the frame's middle plus its offset there at this zoom plus the pan; the
  // point at `at` keeps its place when its offset grows by the change of zoom.
  const double grown = zoom / zoom_;
  const Point2 from{at.x - (frame.left + frame.width / 2), at.y - (frame.top + frame.height / 2)};
  pan_ = {from.x - (from.x - pan_.x) * grown, from.y - (from.y - pan_.y) * grown};
  zoom_ = zoom;
  KeepPanWithin(frame);
}

void ViewState::PanBy(Point2 by, const Rect2& frame) {
  if (!std::isfinite(by.x) || !std::isfinite(by.y)) return;
  pan_ = {pan_.x + by.x, pan_.y + by.y};
  KeepPanWithin(frame);
}

void ViewState::KeepPanWithin(const Rect2& frame) {
  const double reach = std::max(zoom_, 1.0) / 2;
  pan_ = {std::clamp(pan_.x, -reach * frame.width, reach * frame.width),
          std::clamp(pan_.y, -reach * frame.height, reach * frame.height)};
}

void ViewState::Home() {
  const Shown shown = shown_;
  *this = ViewState();
  shown_ = shown;
}

ViewState ViewState::Along(int axis) {
  ViewState view;
  view.LookAlong(axis);
  return view;
}

void ViewState::LookAlong(int axis) {
  if (axis < 0 || axis > 2) return;
  Home();
  azimuth_ = kAlong[axis][0];
  elevation_ = kAlong[axis][1];
}

Vec3 ViewState::ViewFrom() const {
  const CosSin around = Of(azimuth_), up = Of(elevation_);
  return {up.cos * around.cos, up.cos * around.sin, up.sin};
}

std::string ViewState::Name(std::string_view decimal) const {
  const ViewState home;
  if (azimuth_ == home.azimuth_ && elevation_ == home.elevation_) return "isometric view";
  for (int axis = 0; axis < 3; ++axis)
    if (azimuth_ == kAlong[axis][0] && elevation_ == kAlong[axis][1]) return std::string("view along ") + "xyz"[axis];
  return "view from azimuth " + Degrees(azimuth_, decimal) + ", elevation " + Degrees(elevation_, decimal);
}

SceneRequest ViewState::Request(double width, double height, double fontSize, std::string_view decimal) const {
  SceneRequest request;
  request.width = width;
  request.height = height;
  request.fontSize = fontSize;
  request.viewFrom = ViewFrom();
  request.viewName = Name(decimal);
  request.decimal = decimal;
  request.zoom = zoom_;
  request.pan = pan_;
  request.shown = shown_;
  request.tellView = true;
  return request;
}

}  // namespace simulator
