#pragma once
// jedrec's command line; kUsage spells it out.
//
// Two commands that jedrec is given by programs, not by people, and kUsage leaves out:
// "-Embedding", added by COM when it starts the program for a client: a takeover left by a recorder that
// was killed still names jedrec, and the program so started gives it back and passes the client on to
// the editor that "JED.App" names again; "--guard PID", which a recording or replay starts beside itself
// to give back what it holds if it is killed.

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
  enum class Command { Help, Record, Replay, Summary, Level, Compare, Stop, Restore, Embedding, Guard };
  Command command = Command::Help;
  std::string file;           // the recording: written by record, read by the others
  std::string out;            // level: the level file to write (its inputs beside it)
  std::string edsim;          // compare: the edsim to start; empty: the one beside jedrec
  unsigned long guarded = 0;  // the process id of the jedrec that a guard watches
};

extern const char* const kUsage;

Options ParseOptions(std::span<const std::string> args);

}  // namespace recorder
