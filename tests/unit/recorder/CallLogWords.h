#pragma once
// A recording in the words of the simulated editor's call log (simulator/dispatch/CallLog.h), so that a
// recording made of a run against edsim can be held against edsim's own log of the same run: the calls in
// the same order, with the same arguments and answers.
//
// The recording numbers objects; the log names them. Object 1 is the application ("app"), and each object
// a call answered takes the name the log gives that call's result. Lines of calls the log lacks, or
// objects it never named, keep the recording's numbers ("#7"), so that a difference shows.

#include <string>
#include <vector>

#include "recorder/core/Recording.h"

namespace recorder {

// The log's lines of the recording, named by `log` (the editor's log of the same run, one entry a line).
std::vector<std::string> InCallLogWords(const Recording& recording, const std::vector<std::string>& log);

}  // namespace recorder
