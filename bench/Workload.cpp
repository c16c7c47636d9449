/*
 * Builds the levels the benchmarks use and drives the tool's window on them. Levels are made
 * directly in a Document; where CREATE has to run, an in-process Editor takes the document and a
 * Tool presses the buttons. The Tool lives in an inner block, so the window has let go before the
 * editor's results are read.
 */
#include "bench/Workload.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>
#include <vector>

#include "rtl/Exception.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/model/SampleLevels.h"
#include "ui/headless/Headless.h"

namespace bench {

simulator::Document BoxRow(int32_t boxes) {
  simulator::Document document;
  for (int32_t i = 0; i < boxes; ++i) {
    // Box 3 spans x from 6 to 7 and box 4 starts at 8, which leaves a gap of one unit.
    simulator::AddBox(document.level, {2.0 * i, 0, 0}, {2.0 * i + 1, 1, 1});
    // The selection holds sector indices, which relies on each box adding one sector to a level
    // that started empty.
    document.selection.push_back(i);
  }
  return document;
}

simulator::Document Polygon(int n) {
  simulator::Document document;
  const int32_t sector = document.level.AddSector();
  const int32_t surface = document.level.AddSurface(sector);
  for (int i = 0; i < n; ++i) {
    // Whole-number corners, so that the normal's x and y come out exactly 0 and only Z makes a sector.
    const double angle = 2 * std::numbers::pi * i / n;
    // For n = 4 the corners are (100, 0), (0, 100), (-100, 0) and (0, -100), counter-clockwise
    // seen from +z.
    document.level.AddVertex(sector, {std::round(100 * std::cos(angle)), std::round(100 * std::sin(angle)), 1.0});
    document.level.InsertVertex({sector, surface}, i, i);
  }
  document.level.UpdateSector(sector);
  document.currentSector = sector;
  return document;
}

void AddBoxInside(simulator::Document& document, int nth) {
  // Sector 0 must exist and have a vertex. The extent is copied into lo and hi, so this reference
  // is not read after AddBox changes the level.
  const std::vector<simulator::Vec3>& corners = document.level.GetSector(0).vertices;
  simulator::Vec3 lo = corners.front(), hi = lo;
  for (const simulator::Vec3& p : corners) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const auto at = [&](double t) {
    return simulator::Vec3{lo.x + (hi.x - lo.x) * t, lo.y + (hi.y - lo.y) * t, lo.z + (hi.z - lo.z) * t};
  };
  // Runs from 0.10 to 0.59 of the extent, so the box ends at 0.69 at most; the 50th change starts
  // over at the place of change 0.
  const double from = 0.1 + 0.01 * (nth % 50);
  simulator::AddBox(document.level, at(from), at(from + 0.1));
}

Tool::Tool(automation::OleVariant app) : form_(&module_.NewWindow(std::move(app))) {}

void Tool::SetAdjoin(bool adjoin) {
  // A click toggles the box, so it is made only when the state differs.
  if (form_->AdjoinCheckBox->Checked() != adjoin) ui::headless::Click(*form_->AdjoinCheckBox);
}

void Tool::ChooseAxis(Axis axis) {
  ui::SpeedButton* button = axis == Axis::X ? form_->XButton : axis == Axis::Y ? form_->YButton : form_->ZButton;
  if (!button->Down()) ui::headless::Click(*button);
}

void Tool::Create() {
  // The list may hold boxes from before, so only growth during the click counts as a failure.
  const size_t before = ui::headless::Boxes().size();
  ui::headless::Click(*form_->CreateButton);
  const auto& boxes = ui::headless::Boxes();
  if (boxes.size() == before) return;
  std::ostringstream text;
  text << "CREATE did not run through: " << boxes.back();
  throw rtl::Exception(text.str());
}

simulator::Document LoadedRoomGrid(int32_t columns, int32_t rows) {
  simulator::Document document = simulator::RoomGrid(columns, rows);
  document.level.MarkUnedited();
  return document;
}

simulator::Document RoomGridAfterCreate(int32_t columns, int32_t rows) {
  simulator::Document document = LoadedRoomGrid(columns, rows);
  // Selects before the document is moved into the editor, after which the local one must not be
  // used.
  for (int32_t s = 0; s < document.level.SectorCount(); ++s) document.selection.push_back(s);
  simulator::Editor editor(std::move(document));
  // Nothing reads the log of this run, so calls on a large grid are not collected.
  editor.Log().Enable(false);
  {
    Tool tool(editor.Application());
    tool.ChooseAxis(Axis::Z);
    tool.Create();
  }
  return editor.GetDocument();
}

RecordedCreate RecordCreate(const simulator::Document& document) {
  // Logging is left on here, since ScriptOf builds the script from this editor's log.
  simulator::Editor editor(document);
  {
    Tool tool(editor.Application());
    tool.Create();
  }
  return {ScriptOf(editor.Log()), simulator::FormatLevel(editor.GetDocument()), editor.MapMode()};
}

}  // namespace bench
