#pragma once
// What a level file holds and the editor shows: the level, the current sector and surface, and the
// multi-selection.

#include <cstdint>
#include <vector>

#include "simulator/model/Level.h"

namespace simulator {

struct Document {
  Level level;
  int32_t currentSector = -1;      // -1: none
  int32_t currentSurface = -1;     // -1: none; else a surface of the current sector
  std::vector<int32_t> selection;  // sector indices, in the order they were selected
};

}  // namespace simulator
