#pragma once
// The state one editor shares with all of its automation objects (internal to the simulator).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "automation/ComPtr.h"
#include "automation/OleVariant.h"
#include "simulator/dispatch/CallLog.h"
#include "simulator/dispatch/Dialect.h"
#include "simulator/dispatch/FaultPlan.h"
#include "simulator/model/Document.h"

namespace simulator {

class AutomationObject;

struct Session {
  Document document;
  int32_t mapMode = 0;
  automation::OleVariant version;
  Dialect dialect;
  CallLog log;
  FaultPlan faults;
  std::optional<uint64_t> budgetLeft;
  uint64_t budget = 0;
  std::optional<uint64_t> callsLeft;  // before onCallLimit is called at every call
  std::function<void()> onCallLimit;
  std::unordered_map<const IDispatch*, const AutomationObject*> live;  // this session's objects
  std::function<void()> onChange;
  std::function<void()> onLastRelease;

  // Counts one call of either kind against the call limit; past it, tells the listener (which may throw).
  void CountCall() {
    if (!callsLeft) return;
    if (*callsLeft > 0) {
      --*callsLeft;
    } else if (onCallLimit) {
      onCallLimit();
    }
  }
};

// A new automation object over the session (one reference).
automation::ComPtr<IDispatch> MakeObject(const std::shared_ptr<Session>& session, ObjectId id);
// The id of one of the session's live objects, or nothing for any other pointer.
std::optional<ObjectId> IdOf(const Session& session, const IDispatch* object);
// The references held on the session's live objects, summed over the objects of each name ("app",
// "sector[3]").
std::map<std::string, uint64_t> ReferencesByObject(const Session& session);

}  // namespace simulator
