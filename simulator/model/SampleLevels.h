#pragma once
// The sample levels of docs/examples beyond the room: made here, written there by make_sample_levels,
// and checked by the tests to be what those files hold.

#include <cstdint>

#include "simulator/model/Document.h"

namespace simulator {

// The simplest case: one box sector, 4 by 3 by 2, the current sector. CREATE along any axis builds two
// sectors from it.
Document BoxLevel();

// Sectors with slanted surfaces, each facing into its sector: a ramp (a wedge whose slope faces both down
// and along x), a room with a gabled roof (each roof half faces down and sideways), and a room whose
// footprint is a parallelogram (two walls face both along x and along y). Surfaces facing an axis: 7 along
// z, 8 along x, 8 along y.
Document SlopedLevel();

// A grid of columns by rows box rooms, 4 units square, their heights varying from row to row; rooms side
// by side in a row share a wall and are adjoined there.
Document RoomGrid(int32_t columns, int32_t rows);

// The room grid of docs/examples/large.json.
inline constexpr int32_t kLargeColumns = 20, kLargeRows = 15;
inline Document LargeLevel() { return RoomGrid(kLargeColumns, kLargeRows); }

}  // namespace simulator
