/*
 * Divides the picture's area into a main view, a strip for three small views and a status band,
 * then has the layout classes fill each part. LayOutScene does the whole, while LayOutMainView
 * redoes only the main view of a scene that LayOutScene has filled before, reusing its frame, font
 * size, colours and status band. LayOutFigure puts one main view per request side by side over a
 * shared status. In each of them the status text comes last, because it reports what the builds
 * counted.
 */
#include "simulator/picture/Scene.h"

#include <algorithm>
#include <cmath>

#include "simulator/picture/Axonometric.h"
#include "simulator/picture/Marks.h"
#include "simulator/picture/Orthographic.h"
#include "simulator/picture/Status.h"
#include "simulator/picture/Views.h"

namespace simulator {

namespace {

// Where the parts of a scene go: the status under the views, a line and a quarter for each of its lines
// and as much again round them; the orthographic views take a third of the rest, beside the axonometric
// one in a wide picture and under it in a tall one.
struct Arrangement {
  Rect2 main, strip, status;
};

// With a width of 960, a height of 600, a font size of 11 and tellView set, the status takes 5 *
// 11 = 55, the views are 545 high, and the main view gets 672 of the width and the strip 288.
// Negative sizes count as zero, and a picture lower than its status leaves the views no height.
Arrangement Arrange(const SceneRequest& request) {
  const double f = request.fontSize;
  const double statusRoom = (3.75 + (request.tellView ? 1.25 : 0.0) + (request.pointerLines ? 2.5 : 0.0)) * f;
  const double width = std::max(request.width, 0.0), height = std::max(request.height - statusRoom, 0.0);
  const bool wide = width >= height;
  const Rect2 main{0, 0, wide ? width * 0.7 : width, wide ? height : height * 0.7};
  const Rect2 strip =
      wide ? Rect2{main.width, 0, width - main.width, height} : Rect2{0, main.height, width, height - main.height};
  return {main, strip, {f, height, std::max(width - 2 * f, 0.0), std::min(statusRoom, std::max(request.height, 0.0))}};
}

// Needs the font size, the status band, both counts and the main view's title to be in the scene
// already.
void SetStatus(Scene& scene, const Document& document, const SceneRequest& request) {
  const double f = scene.fontSize;
  scene.status = {{f, scene.statusBand.top + 1.4 * f},
                  layout::StatusText(document, request.mapMode, scene.inside, scene.labelsLeftOut)};
  if (request.tellView)
    scene.status.text +=
        "\n" + layout::ViewText(scene.axonometric.title.text, request.zoom, request.shown, request.decimal);
}

}  // namespace

ViewAxes AxonometricAxes(Vec3 viewFrom) {
  // The negated test also catches a length that is not a number, and the last test one that
  // overflows although each component is finite.
  if (!Finite(viewFrom) || !(Length(viewFrom) > 0) || !std::isfinite(Length(viewFrom))) viewFrom = kIsometric;
  const Vec3 towards = Scaled(viewFrom, 1 / Length(viewFrom));
  // Crossing with z keeps the picture's right level: for kIsometric it is about (0.71, -0.71, 0).
  // Seen from straight above the product vanishes, so x is taken as right and up becomes y.
  Vec3 right = Cross({0, 0, 1}, towards);
  right = Length(right) > 1e-12 ? Scaled(right, 1 / Length(right)) : Vec3{1, 0, 0};
  return {right, Cross(towards, right), towards};
}

Scene LayOutScene(const Document& document, const SceneRequest& request) {
  Scene scene;
  LayOutScene(scene, document, request);
  return scene;
}

void LayOutScene(Scene& scene, const Document& document, const SceneRequest& request) {
  scene.width = request.width;
  scene.height = request.height;
  const double f = scene.fontSize = request.fontSize;
  const Arrangement arrangement = Arrange(request);
  scene.mainArea = arrangement.main;
  layout::Marks marks(document, request.shown);
  layout::Axonometric main(document, request, layout::FrameIn(arrangement.main, f));
  scene.labelsLeftOut = scene.inside = 0;  // a draft counts neither
  scene.facets.clear();
  main.Build(scene.axonometric, marks, false, scene.labelsLeftOut, scene.inside, scene.facets);
  scene.projection = main.Projected();
  scene.colours = marks.Colours();
  const layout::Orthographic orthographic(document, arrangement.strip, f);
  scene.scale = orthographic.Scale();
  orthographic.Build(marks, scene.orthographic);
  scene.statusBand = arrangement.status;
  SetStatus(scene, document, request);
}

Figure LayOutFigure(const Document& document, const std::vector<SceneRequest>& requests) {
  Figure figure;
  if (requests.empty()) return figure;
  const double f = figure.fontSize = requests.front().fontSize;
  figure.height = requests.front().height;
  const Arrangement arrangement = Arrange(requests.front());
  int32_t labelsLeftOut = 0, inside = 0;
  for (const SceneRequest& request : requests) {
    layout::Marks marks(document, request.shown);
    // Cells of 640 start at 0, 640 and 1280; all end where the first request's status begins.
    const Rect2 cell{figure.width, 0, std::max(request.width, 0.0), arrangement.status.top};
    int32_t leftOut = 0, insideHere = 0;
    std::vector<Facet> facets;
    layout::Axonometric(document, request, layout::FrameIn(cell, f))
        .Build(figure.views.emplace_back(), marks, false, leftOut, insideHere, facets);
    labelsLeftOut += leftOut;               // in all the views together
    inside = std::max(inside, insideHere);  // a sector drawn as inside in one view, in another not
    figure.width += cell.width;
  }
  // The arrangement knows only the first request's width, so the band is measured again from the
  // sum of the cells.
  figure.statusBand = {f, arrangement.status.top, std::max(figure.width - 2 * f, 0.0), arrangement.status.height};
  figure.status = {{f, figure.statusBand.top + 1.4 * f},
                   layout::StatusText(document, std::nullopt, inside, labelsLeftOut)};
  return figure;
}

void LayOutMainView(Scene& scene, const Document& document, const SceneRequest& request) {
  layout::Marks marks(document, request.shown);
  const bool coloured = marks.TakeColours(scene.colours);
  // Counted into locals, so that a draft can leave the scene's own counts as they were.
  int32_t labelsLeftOut = 0, inside = 0;
  scene.facets.clear();
  layout::Axonometric main(document, request, scene.axonometric.frame);
  main.Build(scene.axonometric, marks, coloured, labelsLeftOut, inside, scene.facets);
  scene.projection = main.Projected();
  scene.colours = marks.Colours();
  if (!request.draft) {
    scene.labelsLeftOut = labelsLeftOut;
    scene.inside = inside;
  }
  SetStatus(scene, document, request);
}

}  // namespace simulator
