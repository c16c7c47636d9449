#pragma once
// A few lines of text that say what a level holds, for edsim's console.

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/model/Document.h"

namespace simulator {

// First a line with the map mode, the current sector and surface and the selection, then one line a
// sector ("sector 6: 8 vertices, 6 surfaces, 2 adjoined, selected, current, new"), at most maxSectors of
// them and then a line that says how many more there are.
std::vector<std::string> Summarize(const Document& document, int32_t mapMode, int32_t maxSectors);

}  // namespace simulator
