#pragma once
// Attaching to a server that has just been started.

#include <chrono>

#include "automation/OleVariant.h"

namespace comserver {

// Attaches to "JED.App" (or another ProgID) as the tool does, trying again while the attach fails, for up
// to `patience`; the last failure is thrown. For drivers that start a server and then a client: under load
// Wine may not reach a class object that a server has just registered (it starts another server instead,
// which gives up at once), and a client started in that moment could not attach.
automation::OleVariant AttachWhenReachable(std::chrono::milliseconds patience, const char* progId = "JED.App");

}  // namespace comserver
