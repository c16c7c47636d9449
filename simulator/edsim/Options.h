#pragma once
// edsim's command line.
//
//   edsim /register | /unregister       (Windows) make this edsim.exe the "JED.App" server, or stop it
//   edsim --quit                         (Windows) ask the running edsim to save (if told to) and end; waits
//   edsim [LEVEL.json] [--select 0,1,2] [--current N] [--version VALUE] [--save-on-exit FILE] [--svg FILE]
//
// --select sets the multi-selection (in that order), --current the current sector (and its surface 0);
// --version what Version answers (a variant as ParseVariant reads it); --svg writes a picture, --save-on-exit the level,
// when edsim ends. "-Embedding" (added by COM when it starts the server for a client) is accepted.

#include <optional>
#include <span>
#include <string>
#include <vector>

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

// Applies --select and --current to a loaded document; throws OptionsError naming an index out of range.
void ApplySelection(const Options& options, Document& document);

}  // namespace simulator
