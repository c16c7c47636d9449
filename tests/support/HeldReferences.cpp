/*
 * Replays a call log to predict which objects the tool still refers to. CallsOf folds the logged
 * steps into whole calls, and HeldByTheTool walks these in order, remembering the call before,
 * since that decides whether an answer lands in a slot. NameOf gives no name for a refused call or
 * an answer without an object, which empties the slot.
 */
#include "tests/support/HeldReferences.h"

#include <optional>
#include <vector>

namespace reliability {

namespace {

// One call as the client made it: its name lookup and, when that succeeded, its Invoke.
struct MadeCall {
  std::string member;
  bool answered = false;
  std::optional<simulator::ObjectId> result;
};

std::vector<MadeCall> CallsOf(const simulator::CallLog& log) {
  std::vector<MadeCall> calls;
  for (const simulator::LoggedCall& entry : log.Calls()) {
    if (entry.step == simulator::LoggedCall::Step::Lookup) {
      calls.push_back({entry.member, false, std::nullopt});
    } else if (!calls.empty()) {
      // A success code other than S_OK, such as S_FALSE, counts as not answered.
      calls.back().answered = entry.outcome == S_OK;
      calls.back().result = entry.outcome == S_OK ? entry.resultObject : std::nullopt;
    }
  }
  return calls;
}

std::optional<std::string> NameOf(const MadeCall& call) {
  if (!call.answered || !call.result) return std::nullopt;
  return call.result->Text();
}

}  // namespace

Held HeldByTheTool(const simulator::CallLog& log) {
  std::optional<std::string> sector, surface;
  const MadeCall* previous = nullptr;
  bool afterWalkLevel = false;
  for (const MadeCall& call : CallsOf(log)) {
    const bool afterAddSurface = previous && previous->member == "AddSurface" && previous->answered;
    // This reads the flag left by the previous call, so it must stay above the line that
    // recomputes it.
    if (call.member == "GetSector" && afterWalkLevel) sector = NameOf(call);
    if (call.member == "GetSurface" && !afterAddSurface) surface = NameOf(call);
    afterWalkLevel = call.member == "Level" && call.answered && previous && previous->answered &&
                     (previous->member == "CurSC" || previous->member == "GetSelectedSC");
    if (afterWalkLevel) sector.reset();
    previous = &call;
  }
  Held held{{"app", 1}};
  // Counting by name gives 2 when both slots hold the same object.
  if (sector) ++held[*sector];
  if (surface) ++held[*surface];
  return held;
}

}  // namespace reliability
