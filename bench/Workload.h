#pragma once
// What the benchmarks run: generated levels, and the main window driven on the headless backend, as
// after start-up, against an editor reached through an application object (in this process or another).

#include <cstdint>
#include <string>

#include "Main.h"
#include "automation/OleVariant.h"
#include "bench/Replay.h"
#include "simulator/model/Document.h"
#include "tests/support/ToolModule.h"

namespace bench {

// A row of `boxes` unit boxes, two units apart so that no two touch, all multi-selected. Along Z each box
// gives two new sectors (its bottom and its top face), so CREATE on it makes 2 * boxes sectors.
simulator::Document BoxRow(int32_t boxes);

// One sector with one surface of n corners (a polygon facing +z, its corners on a circle of radius 100), the current
// sector, nothing multi-selected.
simulator::Document Polygon(int n);

enum class Axis { X, Y, Z };

// A grid of rooms (simulator::RoomGrid) as edsim holds it after loading it from a file; and the same
// after CREATE along Z with every room selected, where each room gives two new sectors, so that a third
// of the sectors are the rooms and two thirds are new: the level whose picture the benchmarks draw.
simulator::Document LoadedRoomGrid(int32_t columns, int32_t rows);
simulator::Document RoomGridAfterCreate(int32_t columns, int32_t rows);

// One change of the level as a client that builds it one call at a time makes it: the `nth` small box
// added inside the first sector's extent, each a little further along, so that every change changes the
// faces that the picture shows.
void AddBoxInside(simulator::Document& document, int nth);

// The main window connected to an editor's application object, the module set up and let go as the tool's
// tests have it (tests/support/ToolModule.h); one at a time, since the window's state is the module's.
class Tool {
public:
  explicit Tool(automation::OleVariant app);
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  void SetAdjoin(bool adjoin);
  void ChooseAxis(Axis axis);
  // Presses CREATE; throws when the run ended in a message box or an error report, naming its text.
  void Create();

private:
  tooltest::ToolModule module_;
  TForm1* form_;
};

// What one CREATE (Z, adjoin ticked) does to an editor holding `document`, in this process: its calls as
// a replay script, the level it leaves as level-file text, and the MapMode it leaves.
struct RecordedCreate {
  ReplayScript script;
  std::string level;
  int32_t mapMode = 0;
};
RecordedCreate RecordCreate(const simulator::Document& document);

}  // namespace bench
