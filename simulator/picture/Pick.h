#pragma once
// What a person points at in the main view: the surface under a point of the picture, the line of status
// that names it, and the marks drawn over the view for it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/model/Document.h"
#include "simulator/picture/Scene.h"

namespace simulator {

// The surface under a point of the main view: the nearest of the new sectors' faces that cover it (they
// are opaque and hide what lies behind them), or failing those the nearest of the see-through faces of the
// level's own sectors. None outside the main view's frame, where no face covers the point, and in a draft.
std::optional<SurfaceRef> PickAt(const Scene& scene, Point2 at);

// Two lines: on the pinned sector, then on its surface that was clicked and the surface pointed at, when
// that is another; with nothing pinned, on the sector and the surface pointed at; with neither, how to
// work the view. Its numbers have that decimal separator.
std::string PointerText(const Document& document, std::optional<SurfaceRef> pinned, std::optional<SurfaceRef> pointed,
                        std::string_view decimal = ".");

// What is drawn over the main view for them: the pinned sector's outlines heavy, black with a white core,
// the pointed one's in black, and the pointed one's number when the view had no room for it.
struct Overlay {
  std::vector<Polygon> polygons;
  std::vector<Label> labels;
};
Overlay PointerOverlay(const Scene& scene, std::optional<int32_t> pinned, std::optional<int32_t> pointed);

}  // namespace simulator
