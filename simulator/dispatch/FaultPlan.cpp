/*
 * Keeps staged failures and replies and picks the one that applies to a call. The setup methods
 * return the plan itself so that they chain. Consult serves Invoke and ConsultLookup serves name
 * lookups; each advances its own counters, so it must run once per call.
 */
#include "simulator/dispatch/FaultPlan.h"

#include <algorithm>

#include "rtl/Names.h"

namespace simulator {

FaultPlan& FaultPlan::FailInvoke(uint64_t nth, Fault fault) {
  rules_.push_back({std::nullopt, nth, 0, std::move(fault)});
  return *this;
}

FaultPlan& FaultPlan::FailCall(std::string_view member, uint64_t nth, Fault fault) {
  rules_.push_back({std::string(member), nth, 0, std::move(fault)});
  return *this;
}

FaultPlan& FaultPlan::Answer(std::string_view member, Reply reply, uint64_t nth) {
  rules_.push_back({std::string(member), nth, 0, std::move(reply)});
  return *this;
}

FaultPlan& FaultPlan::AnswerWith(std::function<std::optional<Action>(std::string_view member)> decide) {
  decideInvoke_ = std::move(decide);
  return *this;
}

FaultPlan& FaultPlan::Hide(std::string_view member) {
  hidden_.emplace_back(member);
  return *this;
}

FaultPlan& FaultPlan::FailLookup(uint64_t nth, HRESULT code) {
  lookupRules_.push_back({nth, 0, code});
  return *this;
}

FaultPlan& FaultPlan::FailLookupsWith(std::function<std::optional<HRESULT>(std::string_view name)> decide) {
  decideLookup_ = std::move(decide);
  return *this;
}

const Action* FaultPlan::Consult(std::string_view member) {
  const Action* decided = nullptr;
  // The loop goes on after a match because later rules must count too: with FailCall for members
  // "Level", 1 and "Level", 2, the first call brings both to seen 1, and the second call then
  // fails by the second rule.
  for (Rule& rule : rules_) {
    if (rule.member && !rtl::SameName(*rule.member, member)) continue;
    ++rule.seen;
    if (!decided && (rule.nth == 0 || rule.seen == rule.nth)) decided = &rule.action;
  }
  if (decided || !decideInvoke_) return decided;
  // Stored in a member so that the returned pointer outlives this function; the next callback
  // answer overwrites it.
  decided_ = decideInvoke_(member);
  return decided_ ? &*decided_ : nullptr;
}

std::optional<HRESULT> FaultPlan::ConsultLookup(std::string_view name) {
  std::optional<HRESULT> failure;
  // The increment stands first so that each rule counts even once a failure is chosen.
  for (LookupRule& rule : lookupRules_)
    if (++rule.seen == rule.nth && !failure) failure = rule.code;
  if (!failure &&
      std::any_of(hidden_.begin(), hidden_.end(), [&](const std::string& h) { return rtl::SameName(h, name); }))
    failure = DISP_E_UNKNOWNNAME;
  if (!failure && decideLookup_) failure = decideLookup_(name);
  return failure;
}

}  // namespace simulator
