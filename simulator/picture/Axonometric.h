#pragma once
// The scene's main view: the level seen from a direction, its faces shaded and painted back to front, or
// in a draft their outlines alone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "simulator/model/Document.h"
#include "simulator/picture/DepthTree.h"
#include "simulator/picture/Marks.h"
#include "simulator/picture/PictureGeometry.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/Views.h"

namespace simulator::layout {

class Axonometric {
public:
  Axonometric(const Document& document, const SceneRequest& request, const Rect2& frame);

  // The view; gives every new sector it shows its colour in the marks, unless a draft takes over those
  // the marks hold (`coloured`). A full view also counts the numbers left out and the new sectors drawn as
  // inside others, and lists the facets a pick looks at.
  View Build(Marks& marks, bool coloured, int32_t& labelsLeftOut, int32_t& inside, std::vector<Facet>& facets);
  const Projection& Projected() const { return projection_; }

private:
  struct Corner {
    Vec3 at;  // in the level's own space, scaled to the unit box
    Point2 on;
    bool finite;  // else neither is set
  };
  struct Face {
    int32_t sector, surface;
    bool facing;   // towards the viewer
    bool covered;  // turned away on a closed sector: under the sector's own front faces
    bool adjoin;   // its adjoin is marked on it (MarksAdjoin)
    double brightness;
  };
  // What the view learns of a new sector while it lays the view out.
  struct NewSector {
    Vec3 lo, hi, centre;        // its extent and the middle of its corners, in the scaled space
    bool insideOthers = false;  // FindInsideOthers
    std::vector<Point2> shows;  // the raster cells where it is what shows
  };

  const Corner& CornerOf(int32_t sector, int32_t vertex) const {
    return corners_[firsts_[static_cast<size_t>(sector)] + static_cast<size_t>(vertex)];
  }
  bool Points(int32_t s, const Surface& surface, PointList& points) const {
    return SurfacePoints(
        level_.GetSector(s), surface, [&](int32_t v, const Vec3&) { return CornerOf(s, v).on; }, points);
  }

  void Project(const Bounds& bounds);
  // Fits the corners' places in the picture along the projection's axes to the frame, then magnifies
  // and moves them.
  void Fit(Projection& projection, double zoom, Point2 pan) const;
  std::string Title() const;
  void Colour(Marks& marks) const;
  bool Holds(int32_t s, const Vec3& centre, const Vec3& point, double margin) const;
  void FindInsideOthers(const Marks& marks);
  std::vector<Face> Faces(const Marks& marks, DepthTree::FaceList& corners) const;
  CoverageRaster PaintFaces(const Marks& marks, View& view, std::vector<Facet>& facets);
  void DraftOutlines(const Marks& marks, View& view) const;
  int32_t DashHiddenEdges(const Marks& marks, View& view) const;
  void ClipToFrame(View& view) const;
  // The facets of each sector, in the order of the facets.
  class FacetsBySector {
  public:
    FacetsBySector(const std::vector<Facet>& facets, int32_t sectors);
    std::span<const size_t> Of(int32_t s) const {
      return std::span(facets_).subspan(first_[static_cast<size_t>(s)],
                                        first_[static_cast<size_t>(s) + 1] - first_[static_cast<size_t>(s)]);
    }

  private:
    std::vector<size_t> first_;  // sector s's are those from first_[s] to first_[s + 1]
    std::vector<size_t> facets_;
  };
  static bool ShowsAt(int32_t s, Point2 at, const View& view, const CoverageRaster& shows,
                      const std::vector<Facet>& facets, const FacetsBySector& facetsOf);
  void LabelInOrder(const Marks& marks, View& view, const CoverageRaster& shows, const std::vector<Facet>& facets,
                    int32_t& labelsLeftOut) const;

  const Level& level_;
  const double fontSize_;
  const Rect2 frame_;
  const SceneRequest& request_;
  const ViewAxes axes_;
  Projection projection_;
  std::vector<Corner> corners_;  // every sector's vertices, one sector after another
  std::vector<size_t> firsts_;   // where each sector's vertices begin in corners_
  std::vector<NewSector> new_;   // from the marks' Made() on; in a draft, none
};

}  // namespace simulator::layout
