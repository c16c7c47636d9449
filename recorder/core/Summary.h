#pragma once
// What jedrec summary prints of a recording, in plain words: how many calls on how many objects, the
// calls by member, the calls the editor failed, and the time the editor took per call.

#include <string>

#include "recorder/core/Recording.h"

namespace recorder {

// Lines ending in "\n".
std::string Summarize(const Recording& recording);

}  // namespace recorder
