#pragma once
// edsim's command line.
//
//   edsim /register | /unregister       (Windows) make this edsim.exe the "JED.App" server, or stop it
//   edsim --quit                         (Windows) ask the running edsim to save (if told to) and end; waits
//   edsim [LEVEL.json] [--select 0,1,2] [--current N] [--version VALUE] [--save-on-exit FILE] [--svg FILE]
//
// --select sets the multi-selection (in that order), --current the current sector (and its surface 0);
// --version what Version answers (see ParseVersion); --svg writes a picture, --save-on-exit the level,
// when edsim ends. "-Embedding" (added by COM when it starts the server for a client) is accepted.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "automation/OleVariant.h"
#include "rtl/Exception.h"
#include "simulator/Document.h"

namespace simulator {

class OptionsError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

struct Options {
  enum class Command { Run, Register, Unregister, Quit };
  Command command = Command::Run;
  std::string level;  // empty: start with an empty level
  std::optional<std::vector<int32_t>> select;
  std::optional<int32_t> current;
  std::optional<std::string> version;
  std::string saveOnExit;
  std::string svg;
  bool embedding = false;  // started by COM for a client
};

extern const char* const kUsage;

Options ParseOptions(std::span<const std::string> args);

// A variant from "[kind:]value": kinds r8 (the default for a bare number), r4, cy (exact to 4 decimal
// places), i2, i4, ui1, date, bool (true or false), str (the rest of the text as it stands); and the
// words null and empty. Numbers are read with a full stop, whatever the locale.
automation::OleVariant ParseVersion(const std::string& text);

// Applies --select and --current to a loaded document; throws OptionsError naming an index out of range.
void ApplySelection(const Options& options, Document& document);

}  // namespace simulator
