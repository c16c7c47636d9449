#pragma once
// A box sector built in a running editor through its automation members, as a client would.

#include <cstdint>

#include "automation/OleVariant.h"
#include "simulator/model/Geometry.h"

namespace e2e {

// The box that simulator::AddBox makes (same vertices and surfaces, in the same order), made by calls on
// the application object, each surface and then the sector updated. Returns the new sector's index.
int32_t AddBoxByCalls(const automation::OleVariant& app, simulator::Vec3 lo, simulator::Vec3 hi);

}  // namespace e2e
