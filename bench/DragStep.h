#pragma once
// Benchmark 9: a drag across the main view of edsim's window, frame by frame as the window draws it:
// the view turned a little, the main view laid out again as a draft of outlines and painted, and when the
// button is let go the full picture, laid out and painted whole; then the full picture after a change of
// the level, which makes the depth order again. Natively the layout alone is measured;
// under Wine (view_bench) the painting with GDI as well.

#include <functional>
#include <string>

#include "simulator/model/Document.h"
#include "simulator/picture/Scene.h"

namespace bench {

// Paints the scene: the main view alone, or (whole) every view; the time it takes is the frame's paint.
using PaintScene = std::function<void(const simulator::Scene& scene, bool whole)>;

struct DragFigures {
  double layout = 0, paint = 0;          // a drag frame's, the median over the frames
  double fullLayout = 0, fullPaint = 0;  // the picture's on release, the median over the releases
  // The full picture's after each of a few changes of the level (a box added), the median over them.
  double changedLayout = 0, changedPaint = 0;
};

// The window's scene of edsim's size (960 x 600, 12-pixel text) for the document, dragged through
// `frames` frames from the isometric view.
DragFigures TimeDrag(const simulator::Document& document, int frames, const PaintScene& paint);

// The rows for the two levels the benchmark drags: 300 and 3,000 sectors, two thirds of them new.
void DragRows(const std::string& benchmark, const PaintScene& paint);

}  // namespace bench
