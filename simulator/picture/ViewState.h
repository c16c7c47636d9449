#pragma once
// How a person looks at the level: the direction of the main view, how far it is magnified and moved,
// and which sectors show; and the arithmetic of turning, zooming and panning within their limits. Free
// of any window system: edsim's window hands it what the mouse and the keys do and lays the scene out as
// it says (Request), and the SVG writer takes a direction from the command line.
//
// Angles are in degrees. The azimuth is that of the direction from the level towards the viewer in the
// level's xy-plane, from x towards y, in (-180, 180]; the elevation is that direction's angle above the
// xy-plane. The isometric view, from (-1, -1, 1), has azimuth -135 and elevation 35.26.

#include <string>
#include <string_view>

#include "simulator/picture/Plane.h"
#include "simulator/picture/Scene.h"

namespace simulator {

class ViewState {
public:
  // Turning stops this short of straight up and down, past which the picture would turn upside down.
  static constexpr double kMostElevation = 89.0;
  static constexpr double kLeastZoom = 0.25, kMostZoom = 64.0;
  // How edsim's window works the view: a drag across 900 pixels turns the level once round, an arrow key
  // turns it by a step, and a notch of the wheel, or + or -, zooms by a step.
  static constexpr double kDegreesPerPixel = 0.4, kTurnStep = 15.0, kZoomStep = 1.25;

  // The isometric view of every sector, neither magnified nor moved.
  ViewState() = default;
  // The view from those angles; the elevation is kept within [-90, 90].
  static ViewState FromAngles(double azimuth, double elevation);
  // The view along an axis, as LookAlong gives it (and the keys 1, 2 and 3).
  static ViewState Along(int axis);

  double Azimuth() const { return azimuth_; }
  double Elevation() const { return elevation_; }
  double Zoom() const { return zoom_; }
  Point2 Pan() const { return pan_; }
  Shown Showing() const { return shown_; }

  // Turns the view by those angles; the elevation stops kMostElevation short of either pole.
  void Turn(double azimuth, double elevation);
  // Magnifies the main view by the factor, within the zoom's bounds, keeping the point `at` of the picture
  // where it is. The frame is the main view's, where the view was laid out.
  void ZoomAbout(double factor, Point2 at, const Rect2& frame);
  // Moves the picture of the level, so far that its middle stays within the frame as magnified (or within
  // the frame itself, at a zoom below 1).
  void PanBy(Point2 by, const Rect2& frame);
  // Back to the isometric view, neither magnified nor moved.
  void Home();
  // Looks along an axis (0, 1, 2 for x, y, z) as the small views do: the side view from +x, the front
  // view from -y, the top view from +z; neither magnified nor moved.
  void LookAlong(int axis);
  void Show(Shown shown) { shown_ = shown; }

  // The direction towards the viewer, exact along an axis.
  Vec3 ViewFrom() const;
  // "isometric view", "view along x" (or y, z), or "view from azimuth 30°, elevation 20°", with that
  // decimal separator ("azimuth 30,5°").
  std::string Name(std::string_view decimal = ".") const;
  // A scene of that size drawn from this view, its status saying the view, its numbers with that decimal
  // separator.
  SceneRequest Request(double width, double height, double fontSize, std::string_view decimal = ".") const;

private:
  void KeepPanWithin(const Rect2& frame);

  double azimuth_ = -135.0;
  double elevation_ = 35.264389682754654;  // atan(1 / sqrt(2))
  double zoom_ = 1.0;
  Point2 pan_;
  Shown shown_ = Shown::All;
};

}  // namespace simulator
