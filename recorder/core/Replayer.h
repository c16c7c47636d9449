#pragma once
// A recording served as the editor: every call a client makes must be the recording's next call (see
// Matching.h), and gets the recorded answer: the DISPID or the lookup's failure, the by-reference writes,
// the result, the HRESULT and the exception. The first call that differs is answered with
// DISP_E_EXCEPTION whose description names its position, what the recording expected and what came; so is
// every call after it.
//
// Each application object a client gets (CreateApplication, as a class factory's CreateInstance) stands
// for the next object of the recording that no earlier call handed out, taken at its first call.
// Single-threaded, like the apartment it serves; objects outliving the Replayer are safe to release.

#include <memory>
#include <optional>
#include <string>

#include "platform/com.h"
#include "recorder/core/Recording.h"

namespace recorder {

class Replayer {
public:
  explicit Replayer(Recording recording);
  ~Replayer();
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;

  HRESULT CreateApplication(REFIID riid, void** object);

  size_t Matched() const;
  size_t Expected() const;
  // Every call of the recording came, as recorded, and nothing else.
  bool AllMatched() const;
  // The description of the first call that differed, as the client was told it; none while all matched.
  const std::optional<std::string>& FirstDifference() const;
  // What jedrec replay prints at its end: "replay: N of N calls matched", or where the replay first
  // differed (a call that did not match, or the calls the recording expected and that never came).
  std::string Verdict() const;

  struct State;

private:
  std::shared_ptr<State> state_;
};

}  // namespace recorder
