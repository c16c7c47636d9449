#pragma once
// edsim's command line; kUsage spells it out for the platform it was built for.
//
// "-Embedding" (added by COM when it starts the Windows server for a client) is accepted there. The
// Linux edsim serves no client, so it refuses the server's options (/register, /unregister, --quit,
// --version, --call-log, --fail, --answer, --normal-length) with a word on where they belong rather than
// ignoring them.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "simulator/dispatch/Dialect.h"
#include "simulator/model/Document.h"
#include "simulator/picture/ViewState.h"

namespace simulator {

class Editor;

// A command line that edsim cannot follow; edsim prints it with kUsage and exits 2.
class OptionsError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// --fail MEMBER:N:TEXT: the Nth Invoke of the member fails with DISP_E_EXCEPTION and that description.
struct PlannedFailure {
  std::string member;
  uint64_t nth = 1;
  std::string description;
};

// --select: sectors by index, ranges of them from the first index to the last, upwards or downwards
// ("0-299", "5-2"), in the order given; or every sector of the level, in order ("all").
struct SectorRange {
  int32_t first = 0;
  int32_t last = 0;
  bool operator==(const SectorRange&) const = default;
};
struct Selection {
  bool all = false;
  std::vector<SectorRange> ranges;
  bool operator==(const Selection&) const = default;
};

struct Options {
  enum class Command { Run, Help, Register, Unregister, Quit };
  Command command = Command::Run;
  std::string level;  // empty: start with an empty level
  std::optional<Selection> select;
  std::optional<int32_t> current;
  std::optional<std::string> version;
  std::string saveOnExit;
  std::string svg;
  // --view and --show: the picture --svg draws (and on Windows the window's first view); none: the
  // isometric view of every sector.
  std::optional<ViewState> view;
  std::string callLog;  // where the call log goes when edsim ends; empty: none is kept
  std::vector<PlannedFailure> failures;
  Dialect dialect;         // --answer and --normal-length: answering as another editor might
  bool embedding = false;  // started by COM for a client
  // --crash-at-registry-change N, with /register or /unregister: edsim ends at once in place of its Nth
  // change to the registry, as a crash there would end it; 0: never.
  uint64_t crashAtRegistryChange = 0;
  // The program as its command line names it (its first word), for the messages that tell how to start
  // it again; ParseOptions leaves it alone.
  std::string program = "edsim";
};

extern const char* const kUsage;

Options ParseOptions(std::span<const std::string> args);

// Applies --select and --current to a loaded document; throws OptionsError naming an index out of range,
// or a sector selected twice, and leaves the document as it was.
void ApplySelection(const Options& options, Document& document);

// Sets the editor up as --fail and --version say: the failures planned, the version answered.
void SetUpEditor(const Options& options, Editor& editor);

}  // namespace simulator
