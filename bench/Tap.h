#pragma once
// An automation object in front of another that tells a listener of every call made through it, and
// through the objects those calls answer, before it passes the call on; so that a benchmark can act at
// chosen points of a run it does not drive itself, such as the tool's CREATE.

#include <functional>

#include "automation/OleText.h"
#include "automation/OleVariant.h"

namespace bench {

// Told the member's name at the lookup that begins each call (the tool resolves the name every time).
using CallListener = std::function<void(automation::OleStringView member)>;

// `object` (which holds an IDispatch) behind the tap; the listener lives as long as any object of it.
automation::OleVariant Tapped(const automation::OleVariant& object, CallListener listener);

}  // namespace bench
