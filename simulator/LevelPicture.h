#pragma once
// A picture of a level, so that a person can see what a run built: an SVG document with three
// orthographic views (top: x right, y up; front: x right, z up; side: y right, z up) at one common
// scale. Sectors are drawn as the outlines of their surfaces, those made since loading filled in
// orange, selected ones with a heavier line; surfaces with an adjoin are traced in dashed blue; every
// sector carries its index at the centre of its vertices.

#include <string>

#include "simulator/Document.h"

namespace simulator {

std::string RenderSvg(const Document& document);
void SaveSvgFile(const std::string& path, const Document& document);

}  // namespace simulator
