#pragma once
// The scene's main view: the level seen from a direction, its faces shaded and painted back to front.

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/model/Document.h"
#include "simulator/picture/Marks.h"
#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/Views.h"

namespace simulator::layout {

class Axonometric {
public:
  Axonometric(const Document& document, const SceneRequest& request, const Rect2& frame);

  // The view; gives every new sector its colour in the marks, and counts the numbers left out and the
  // new sectors drawn as inside others.
  View Build(Marks& marks, int32_t& labelsLeftOut, int32_t& inside);

private:
  struct Corner {
    Vec3 at;  // in the level's own space, scaled to the unit box
    Point2 on;
  };
  struct Face {
    int32_t sector, surface;
    bool facing;   // towards the viewer
    bool covered;  // turned away on a closed sector: under the sector's own front faces
    double depth;  // of its middle along `towards`: the nearer, the larger
    double brightness;
  };
  // What the view learns of a new sector while it lays the view out.
  struct NewSector {
    ConvexOutline outline{{}};
    Vec3 lo, hi;                   // its extent in the scaled space
    size_t colour = 0;             // its number in NewSectorColour
    bool overlapsAnother = false;  // some other new sector's extent overlaps its own with volume
    double frontArea = 0;          // of its faces that face the viewer: the area it covers in the picture
    std::vector<Point2> shows;     // the raster cells where it is what shows
  };

  const Corner& CornerOf(int32_t sector, int32_t vertex) const {
    return corners_[firsts_[static_cast<size_t>(sector)] + static_cast<size_t>(vertex)];
  }
  bool Points(int32_t s, const Surface& surface, std::vector<Point2>& points) const {
    return SurfacePoints(
        level_.GetSector(s), surface, [&](int32_t v, const Vec3&) { return CornerOf(s, v).on; }, points);
  }

  void Project(const Bounds& bounds);
  std::string Title() const;
  void Colour(Marks& marks);
  std::vector<Face> Faces(const Marks& marks) const;
  CoverageRaster PaintFaces(const Marks& marks, View& view);
  int32_t DashHiddenEdges(const Marks& marks, View& view, double cellArea) const;
  void LabelInOrder(const Marks& marks, View& view, int32_t& labelsLeftOut) const;

  const Level& level_;
  const double fontSize_;
  const Rect2 frame_;
  const Vec3 viewFrom_;
  const ViewAxes axes_;
  std::vector<Corner> corners_;  // every sector's vertices, one sector after another
  std::vector<size_t> firsts_;   // where each sector's vertices begin in corners_
  std::vector<NewSector> new_;   // from the marks' Made() on
};

}  // namespace simulator::layout
