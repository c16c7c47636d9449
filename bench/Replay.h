#pragma once
// A bare replay of a logged run: exactly the calls the editor saw (object, member, flags, arguments with
// their kinds, values and passing, the property-put name, whether a result was asked for), each made as
// one GetIDsOfNames and one Invoke straight on IDispatch, with none of the tool's work around them. Made
// against a fresh copy of the level the run started from, it costs what the protocol alone costs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "automation/OleText.h"
#include "automation/OleVariant.h"
#include "platform/com.h"
#include "rtl/Exception.h"
#include "simulator/dispatch/CallLog.h"

namespace bench {

class ReplayError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

struct ReplayArg {
  VARTYPE kind = VT_I4;  // VT_I4 or VT_R8
  bool byRef = false;
  int32_t integer = 0;
  double real = 0.0;
};

struct ReplayCall {
  // Objects are numbered in the order the log first names them; 0 is the application.
  size_t target = 0;
  std::optional<size_t> resultObject;  // where an object the call answers is kept for later calls
  bool lastOnTarget = false;           // no later call is made on the target: let it go, as a caller would
  automation::OleString member;
  WORD flags = 0;
  bool propertyPut = false;
  bool resultWanted = false;
  HRESULT outcome = S_OK;
  std::vector<ReplayArg> args;  // the caller's order
};

struct ReplayScript {
  std::vector<ReplayCall> calls;
  size_t objects = 1;
};

// The script of a log that starts with the application object as the caller's only reference. Throws
// ReplayError when the log holds what a replay could not make again: an Invoke without the lookup of its
// name just before it, a call on an object no earlier call answered, or an argument of another kind.
ReplayScript ScriptOf(const simulator::CallLog& log);

// Makes the script's calls on `app`, as many at a time as asked, so that replays against several servers
// can take turns. By-reference arguments point into the script, which the editor may write to: replay a
// copy to replay again. Throws ReplayError when a call's outcome differs from the log's.
class Replayer {
public:
  Replayer(ReplayScript& script, const automation::OleVariant& app);
  // Makes the next `count` calls, or as many as are left; returns how many it made.
  size_t Make(size_t count);
  size_t Left() const { return script_.calls.size() - next_; }

private:
  ReplayScript& script_;
  size_t next_ = 0;
  std::vector<automation::OleVariant> objects_;
  std::vector<VARIANTARG> reversed_;
};

// Makes every call of the script on `app` (see Replayer).
void Replay(ReplayScript& script, const automation::OleVariant& app);

}  // namespace bench
