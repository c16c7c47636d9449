#include "simulator/model/SampleLevels.h"

#include "simulator/model/Boxes.h"

namespace simulator {

Document BoxLevel() {
  Document document;
  AddBox(document.level, {0, 0, 0}, {4, 3, 2});
  document.currentSector = 0;
  document.currentSurface = 0;
  return document;
}

Document SlopedLevel() {
  Document document;
  Level& level = document.level;
  // The ramp rises from x = 0 at the floor to x = 4 at z = 2, between y = 0 and y = 2.
  AddSector(level, {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {4, 0, 2}, {4, 2, 2}},
            {{0, 1, 2, 3},  // floor, up
             {0, 3, 5, 4},  // slope, down and +x
             {1, 4, 5, 2},  // back, -x
             {0, 4, 1},     // side, +y
             {3, 2, 5}});   // side, -y
  // The gabled room: walls 3 high from x = 6 to 12 and y = 0 to 4, the ridge along y at x = 9, z = 4.5.
  AddSector(level,
            {{6, 0, 0},
             {12, 0, 0},
             {12, 4, 0},
             {6, 4, 0},
             {6, 0, 3},
             {12, 0, 3},
             {12, 4, 3},
             {6, 4, 3},
             {9, 0, 4.5},
             {9, 4, 4.5}},
            {{0, 1, 2, 3},     // floor, up
             {4, 7, 9, 8},     // roof half over x = 6 to 9: down and +x
             {8, 9, 6, 5},     // roof half over x = 9 to 12: down and -x
             {0, 4, 8, 5, 1},  // front gable, +y
             {2, 6, 9, 7, 3},  // back gable, -y
             {3, 7, 4, 0},     // wall at x = 6, +x
             {1, 5, 6, 2}});   // wall at x = 12, -x
  // The slanted room: a parallelogram from (0, 6), (4, 6), (5, 9), (1, 9), 2 high.
  AddSector(level, {{0, 6, 0}, {4, 6, 0}, {5, 9, 0}, {1, 9, 0}, {0, 6, 2}, {4, 6, 2}, {5, 9, 2}, {1, 9, 2}},
            {{0, 1, 2, 3},    // floor, up
             {4, 7, 6, 5},    // ceiling, down
             {0, 4, 5, 1},    // wall at y = 6, +y
             {1, 5, 6, 2},    // slanted wall, -x and +y
             {2, 6, 7, 3},    // wall at y = 9, -y
             {3, 7, 4, 0}});  // slanted wall, +x and -y
  document.currentSector = 0;
  document.currentSurface = 0;
  return document;
}

Document RoomGrid(int32_t columns, int32_t rows) {
  Document document;
  Level& level = document.level;
  constexpr double kSide = 4.0;
  for (int32_t row = 0; row < rows; ++row) {
    const double height = 2.5 + 0.5 * (row % 4);
    for (int32_t column = 0; column < columns; ++column)
      AddBox(level, {column * kSide, row * kSide, 0}, {(column + 1) * kSide, (row + 1) * kSide, height});
  }
  for (int32_t s = 0; s < level.SectorCount(); ++s)
    for (int32_t f = 0; f < static_cast<int32_t>(level.GetSector(s).surfaces.size()); ++f) level.Adjoin({s, f});
  document.currentSector = 0;
  document.currentSurface = 0;
  return document;
}

}  // namespace simulator
