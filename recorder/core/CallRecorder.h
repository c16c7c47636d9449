#pragma once
// The recorder's pass-through: wrappers in front of the editor's automation objects. Each GetIDsOfNames
// and Invoke a client makes on a wrapper goes on to the editor's object unchanged, its answer comes back
// unchanged, and the call, once complete, goes to the sink. Objects the editor answers (results, and
// by-reference arguments it writes) reach the client wrapped the same way, one wrapper per object of the
// editor (by its IUnknown identity), so that a client never holds an unwrapped object.
//
// A call is complete when its Invoke returns, or for a lookup alone when it fails or when the next call
// begins before its Invoke; Finish completes one still waiting. Calls may come on any thread, as in a
// multithreaded apartment: they are served one at a time, each to its end, as a single-threaded apartment
// would serve them. Wrappers keep what they need alive, so releasing one after the CallRecorder is gone is
// safe.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/ComPtr.h"
#include "platform/com.h"
#include "recorder/core/Recording.h"

namespace recorder {

class CallRecorder {
public:
  // Told of every complete call. What it throws is kept (Failure()), and later calls are still served.
  using Sink = std::function<void(const Call&)>;

  explicit CallRecorder(Sink sink);
  ~CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // The wrapper of one of the editor's objects, with a reference for the caller.
  automation::ComPtr<IDispatch> Wrap(IDispatch* editorObject);
  // Completes a lookup still waiting for its Invoke.
  void Finish();
  // Calls told to the sink so far.
  size_t Calls() const;
  // The first failure of the sink, if any.
  std::optional<std::string> Failure() const;

  struct State;

private:
  std::shared_ptr<State> state_;
};

}  // namespace recorder
