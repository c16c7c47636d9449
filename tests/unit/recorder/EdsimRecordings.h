#pragma once
// The recordings of tests/recordings that edsim answered, and what a recording tells of the tool's boxes.
//
// Each was made by the end-to-end scenario `recordings`: edsim started with a sample level and the options
// below, the tool's window set as the inputs say, CREATE pressed once, through jedrec record.
// scripts/update-recordings makes them again that way and puts them in tests/recordings; the unit tests make
// each again in process and hold it against the committed file, so that a change of edsim's answers shows.

#include <string>
#include <vector>

#include "recorder/core/Recording.h"
#include "simulator/edsim/Options.h"

namespace recorder {

struct EdsimRecording {
  const char* name;                                 // of NAME.jsonl and NAME.inputs.json
  const char* level;                                // a sample level of docs/examples
  const char* select;                               // edsim's --select
  std::vector<simulator::PlannedFailure> failures;  // edsim's --fail
  char axis;                                        // the axis button pressed: X, Y or Z
  const char* length;                               // the text typed as the length
  bool adjoin;                                      // the adjoin box ticked
};
const std::vector<EdsimRecording>& EdsimRecordings();

// edsim's options after the level, as its command line takes them.
std::vector<std::string> EdsimArguments(const EdsimRecording& recording);

// The texts of the boxes that a run of the tool making the recording's calls shows: for each call the
// editor failed, which ends the press that made it, the editor's error as the default error report shows
// it; none when every call went through.
std::vector<std::string> ImpliedBoxTexts(const Recording& recording);

}  // namespace recorder
