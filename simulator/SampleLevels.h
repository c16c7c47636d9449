#pragma once
// The sample levels of docs/examples beyond the room: made here, written there by make_sample_levels,
// and checked by the tests to be what those files hold.

#include <cstdint>

#include "simulator/Document.h"

namespace simulator {

// Sectors with slanted surfaces: a ramp (a wedge whose slope faces both up and back), a room with a
// gabled roof (each roof half faces up and sideways), and a room whose footprint is a parallelogram
// (two walls face both along x and along y). Surfaces facing an axis: 7 along z, 8 along x, 8 along y.
Document SlopedLevel();

// A grid of box rooms, `columns` by `rows`, 4 units square, their heights varying from row to row; rooms
// side by side in a row share a wall and are adjoined there. The current sector is the first.
Document RoomGrid(int32_t columns, int32_t rows);

// The sample level large.json: a RoomGrid of kLargeColumns by kLargeRows.
inline constexpr int32_t kLargeColumns = 20, kLargeRows = 15;
Document LargeLevel();

}  // namespace simulator
