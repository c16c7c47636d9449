#pragma once
// jedrec's command line; kUsage spells it out.
//
// "-Embedding" (added by COM when it starts the program for a client) is accepted: a takeover left by a
// recorder that was killed still names jedrec, and the program so started gives it back and ends.

#include <span>
#include <string>

#include "rtl/Exception.h"

namespace recorder {

// A command line that jedrec cannot follow; jedrec prints it with kUsage and exits 2.
class OptionsError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

struct Options {
  enum class Command { Help, Record, Replay, Summary, Level, Compare, Stop, Restore, Embedding };
  Command command = Command::Help;
  std::string file;   // the recording: written by record, read by the others
  std::string out;    // level: the level file to write (its inputs beside it)
  std::string edsim;  // compare: the edsim to start; empty: the one beside jedrec
};

extern const char* const kUsage;

Options ParseOptions(std::span<const std::string> args);

}  // namespace recorder
