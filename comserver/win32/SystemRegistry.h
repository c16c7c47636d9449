#pragma once
// Windows only: this machine's registry, as a ProgID takeover reaches it.

#include "comserver/Registry.h"

namespace comserver {

// In the process's own view: a 32-bit program on 64-bit Windows reads and writes the 32-bit classes, as
// its COM does. Failures throw automation::AutomationError.
Registry& SystemRegistry();

}  // namespace comserver
