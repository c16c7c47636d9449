#pragma once
// The references the tool should hold on the editor's objects after a CREATE run, worked out from the
// editor's call log by the tool's own rules rather than read from its variables: the application object
// that EditorApp holds, and whatever objects CurrentSector and CurrentSurface were last given.
//
//   - The selection walk asks for a sector index (CurSC, or GetSelectedSC at each position), then for
//     Level: once that Level call has answered, CurrentSector is emptied, and it takes what the GetSector
//     after it answers.
//   - CurrentSurface is emptied before every GetSurface of the surface loop (every GetSurface that does not
//     follow an answered AddSurface, which fetches the builder's new surface) and takes what it answers.
//
// A call counts as answered when its name lookup and its Invoke both succeeded. Objects are named as the
// call log names them ("sector[3]"); a value that is not one of the editor's objects holds no reference.

#include <cstdint>
#include <map>
#include <string>

#include "simulator/dispatch/CallLog.h"

namespace reliability {

using Held = std::map<std::string, uint64_t>;

// From a log that starts with the run (the connection made before it, the log cleared).
Held HeldByTheTool(const simulator::CallLog& log);

}  // namespace reliability
