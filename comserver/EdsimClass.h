#pragma once
// The class edsim serves under "JED.App": edsim's registration names it, and so do the programs that start
// an edsim and attach to it by its class (jedrec compare).

#include "platform/com.h"

namespace comserver {

// {4F97F09E-ACCE-4126-A14B-EBB931802494}
inline constexpr CLSID kEdsimClassId = {0x4f97f09e, 0xacce, 0x4126, {0xa1, 0x4b, 0xeb, 0xb9, 0x31, 0x80, 0x24, 0x94}};

}  // namespace comserver
