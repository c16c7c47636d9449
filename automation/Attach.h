#pragma once
// Attaching to a running (or startable) automation server by its programmatic identifier.

#include "automation/OleVariant.h"

namespace automation {

// CLSIDFromProgID, then CoCreateInstance (in-process or local server) for IDispatch. Returns a variant
// holding the object's IDispatch; throws AutomationError when the identifier is not registered, the
// server cannot be started or reached, or the object refuses IDispatch. COM must be initialised.
OleVariant AttachToServer(const char* progId);

}  // namespace automation
