#pragma once
// A picture of a level, so that a person can see what a run built: the level's scene
// (simulator/picture/Scene.h) written as an SVG document, by default the isometric view of every sector;
// or a figure of the main view from several directions side by side.

#include <optional>
#include <string>
#include <vector>

#include "simulator/model/Document.h"
#include "simulator/picture/ViewState.h"

namespace simulator {

std::string RenderSvg(const Document& document, const std::optional<ViewState>& view = std::nullopt);
void SaveSvgFile(const std::string& path, const Document& document,
                 const std::optional<ViewState>& view = std::nullopt);

std::string RenderSvgFigure(const Document& document, const std::vector<ViewState>& views);

}  // namespace simulator
