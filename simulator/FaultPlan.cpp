/*
 * Compares calls against an ordered list of rules and hands back the action of the first one due.
 * The methods that add rules return the plan, so they can be chained. Consult advances the
 * counters, so it must run exactly once per Invoke.
 */
#include "simulator/FaultPlan.h"

#include <algorithm>

namespace simulator {

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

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

FaultPlan& FaultPlan::Hide(std::string_view member) {
  hidden_.emplace_back(member);
  return *this;
}

bool FaultPlan::Hides(std::string_view member) const {
  return std::any_of(hidden_.begin(), hidden_.end(), [&](const std::string& h) { return SameName(h, member); });
}

const std::variant<Fault, Reply>* FaultPlan::Consult(std::string_view member) {
  const std::variant<Fault, Reply>* decided = nullptr;
  for (Rule& rule : rules_) {
    if (rule.member && !SameName(*rule.member, member)) continue;
    // Counting goes on after a decision: with rules for the 1st and 2nd call of one member, the
    // second rule reaches 2 on the second call.
    ++rule.seen;
    if (!decided && (rule.nth == 0 || rule.seen == rule.nth)) decided = &rule.action;
  }
  // Points into rules_, so it holds only until a rule is added or the plan is cleared.
  return decided;
}

}  // namespace simulator
