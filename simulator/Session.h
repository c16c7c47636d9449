#pragma once
// The state one editor shares with all of its automation objects (internal to the simulator).

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <unordered_map>

#include "automation/OleVariant.h"
#include "automation/Unique.h"
#include "simulator/CallLog.h"
#include "simulator/Document.h"
#include "simulator/FaultPlan.h"

namespace simulator {

struct Session {
  Document document;
  int32_t mapMode = 0;
  automation::OleVariant version;
  CallLog log;
  FaultPlan faults;
  std::optional<uint64_t> budgetLeft;
  uint64_t budget = 0;
  std::unordered_map<const IDispatch*, ObjectId> live;  // this session's objects
  std::function<void()> onChange;
  std::function<void()> onLastRelease;
};

// A new automation object over the session (one reference).
automation::ComPtr<IDispatch> MakeObject(const std::shared_ptr<Session>& session, ObjectId id);
// The id of one of the session's live objects, or nothing for any other pointer.
std::optional<ObjectId> IdOf(const Session& session, const IDispatch* object);

}  // namespace simulator
