#include "simulator/picture/Scene.h"

#include <algorithm>
#include <cmath>

#include "simulator/picture/Axonometric.h"
#include "simulator/picture/Marks.h"
#include "simulator/picture/Orthographic.h"
#include "simulator/picture/Status.h"
#include "simulator/picture/Views.h"

namespace simulator {

ViewAxes AxonometricAxes(Vec3 viewFrom) {
  if (!Finite(viewFrom) || !(Length(viewFrom) > 0) || !std::isfinite(Length(viewFrom))) viewFrom = kIsometric;
  const Vec3 towards = Scaled(viewFrom, 1 / Length(viewFrom));
  Vec3 right = Cross({0, 0, 1}, towards);
  right = Length(right) > 1e-12 ? Scaled(right, 1 / Length(right)) : Vec3{1, 0, 0};
  return {right, Cross(towards, right), towards};
}

Scene LayOutScene(const Document& document, const SceneRequest& request) {
  Scene scene;
  scene.width = request.width;
  scene.height = request.height;
  const double f = scene.fontSize = request.fontSize;
  // Two lines of status under the views; the orthographic views take a third of the rest, beside the
  // axonometric one in a wide picture and under it in a tall one.
  const double statusRoom = 3.75 * f;
  const double width = std::max(request.width, 0.0), height = std::max(request.height - statusRoom, 0.0);
  const bool wide = width >= height;
  const Rect2 main{0, 0, wide ? width * 0.7 : width, wide ? height : height * 0.7};
  const Rect2 strip =
      wide ? Rect2{main.width, 0, width - main.width, height} : Rect2{0, main.height, width, height - main.height};

  layout::Marks marks(document);
  int32_t inside = 0;
  scene.axonometric =
      layout::Axonometric(document, request, layout::FrameIn(main, f)).Build(marks, scene.labelsLeftOut, inside);
  const layout::Orthographic orthographic(document, strip, f);
  scene.scale = orthographic.Scale();
  for (int v = 0; v < 3; ++v) scene.orthographic[static_cast<size_t>(v)] = orthographic.Build(v, marks);
  scene.statusBand = {f, height, std::max(width - 2 * f, 0.0), std::min(statusRoom, std::max(request.height, 0.0))};
  scene.status = {{f, height + 1.4 * f}, layout::StatusText(document, request.mapMode, inside, scene.labelsLeftOut)};
  return scene;
}

}  // namespace simulator
