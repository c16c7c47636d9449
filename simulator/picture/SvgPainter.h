#pragma once
// A picture of a level, so that a person can see what a run built: the level's scene
// (simulator/picture/Scene.h) written as an SVG document.

#include <string>

#include "simulator/model/Document.h"

namespace simulator {

std::string RenderSvg(const Document& document);
void SaveSvgFile(const std::string& path, const Document& document);

}  // namespace simulator
