#pragma once
// Windows only: benchmark 7, edsim under load. The machine's load moves a cross-process run by a third
// from one minute to the next, so each comparison takes turns within one run, a thousand calls or two
// each, rather than setting one run against another. Three steps, each one driver run (a run may take
// five minutes, the steps together take more):
//
//   WindowOpenAgainstHidden
//       CREATE on the large level, every sector selected, along Z: the tool's logic here, edsim.exe in its
//       own process, its window turned between open (and painting) and hidden every kTurnCalls calls
//       once CREATE builds; the time, the calls and edsim's processor time in each state, an open turn
//       from when the window has caught up with the hidden one before it.
//   EdsimAgainstProtocol
//       the first half of the same CREATE's calls replayed against edsim with its window open and
//       against the do-nothing server (NullServer.h), taking turns: the time a call pair on each.
//   ReportUnderLoad
//       edsim's processor time a call with its window open, in a level of the large level's size and in
//       one ten times larger; then the rows, with the figures the two steps before left in the out folder.
//
// Each returns the exit code: 1 when a run failed, left another level than the same calls in process,
// or (the report) a step before it left no figures; the report's row then gives why, from the note that
// scripts/bench leaves beside the figures of a step that failed.

#include <string>

namespace bench {

struct LoadPaths {
  std::wstring edsim;
  std::string out;    // Windows path of the folder for levels and figures
  std::string level;  // the large level
};

int WindowOpenAgainstHidden(const LoadPaths& paths);
int EdsimAgainstProtocol(const LoadPaths& paths);
int ReportUnderLoad(const LoadPaths& paths);

}  // namespace bench
