#pragma once
// Small levels and helpers shared by the simulator's tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/Document.h"

namespace simulator::testing {

// A sector with the given corners and one surface through all of them in that order, updated.
inline int32_t AddPolygon(Level& level, const std::vector<Vec3>& corners) {
  const int32_t sector = level.AddSector();
  const SurfaceRef surface{sector, level.AddSurface(sector)};
  int32_t position = 0;
  for (const Vec3& p : corners) level.InsertVertex(surface, position++, level.AddVertex(sector, p));
  level.UpdateSector(sector);
  return sector;
}

// Two unit boxes side by side along x: sector 0's right face (3) touches sector 1's left face (5).
inline Document TwoBoxes() {
  Document document;
  AddBox(document.level, {0, 0, 0}, {1, 1, 1});
  AddBox(document.level, {1, 0, 0}, {2, 1, 1});
  document.currentSector = 0;
  document.currentSurface = 0;
  return document;
}
inline constexpr int32_t kRightFace = 3, kLeftFace = 5;

// The message of the rtl::Exception that `action` throws ("" when it throws none).
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return "";
}

}  // namespace simulator::testing
