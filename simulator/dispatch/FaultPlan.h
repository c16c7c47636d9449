#pragma once
// Staged misbehaviour of the simulated editor, for tests: a call that fails, a member that answers a
// chosen value instead of the model's, a member the editor lacks, a name lookup that fails.
//
// Positions count Invoke calls (or, for lookups, GetIDsOfNames calls) from the moment the rule is added:
// 1 is the next matching call. Member names compare without regard to ASCII case, as GetIDsOfNames does.
// Rules are consulted in the order they were added and the first that applies decides the call; every
// rule counts every call it matches, whether or not it decided it. A failed or answered call leaves the
// level untouched.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automation/OleVariant.h"
#include "platform/com.h"

namespace simulator {

struct Fault {
  HRESULT code = DISP_E_EXCEPTION;
  std::string description;  // given in EXCEPINFO when code is DISP_E_EXCEPTION
};

// In place of the model's answer: the result variant (when the caller passed one) receives `result`, the
// by-reference double arguments (GetVertex's x, y, z; GetNormal's) receive `outputs` in order, and the
// by-reference integers (the indices and counts a caller passes from its variables) receive `integers`.
struct Reply {
  automation::OleVariant result;
  std::vector<double> outputs;
  std::vector<int32_t> integers = {};
};

using Action = std::variant<Fault, Reply>;

class FaultPlan {
public:
  // Fails the nth Invoke, whatever its member.
  FaultPlan& FailInvoke(uint64_t nth, Fault fault);
  // Fails the nth Invoke of the member; nth 0 fails every one.
  FaultPlan& FailCall(std::string_view member, uint64_t nth, Fault fault);
  // Answers the nth Invoke of the member with the reply; nth 0 answers every one.
  FaultPlan& Answer(std::string_view member, Reply reply, uint64_t nth = 0);
  // Asks `decide` about every Invoke that no earlier rule decided: the action for it, or nothing for the
  // model's answer. The member is empty when the DISPID named none.
  FaultPlan& AnswerWith(std::function<std::optional<Action>(std::string_view member)> decide);
  // GetIDsOfNames does not know the member (DISP_E_UNKNOWNNAME).
  FaultPlan& Hide(std::string_view member);
  // The nth GetIDsOfNames, whatever its name, fails with `code` (DISP_E_UNKNOWNNAME or any other).
  FaultPlan& FailLookup(uint64_t nth, HRESULT code);
  // Asks `decide` about every GetIDsOfNames that no earlier rule failed: a failure code, or nothing for
  // the model's answer. The name is as the caller spelt it.
  FaultPlan& FailLookupsWith(std::function<std::optional<HRESULT>(std::string_view name)> decide);
  void Clear() { *this = FaultPlan(); }

  // Counts this Invoke and returns the action for it, if any rule applies. `member` is empty when the
  // DISPID named no member. The action stays valid until the next call.
  const Action* Consult(std::string_view member);
  // Counts this GetIDsOfNames and returns the failure it must answer, if any rule applies.
  std::optional<HRESULT> ConsultLookup(std::string_view name);

private:
  struct Rule {
    std::optional<std::string> member;  // none: every member
    uint64_t nth = 0;                   // 0: every matching call
    uint64_t seen = 0;
    Action action;
  };
  struct LookupRule {
    uint64_t nth = 0;
    uint64_t seen = 0;
    HRESULT code = DISP_E_UNKNOWNNAME;
  };
  std::vector<Rule> rules_;
  std::function<std::optional<Action>(std::string_view)> decideInvoke_;
  std::optional<Action> decided_;
  std::vector<std::string> hidden_;
  std::vector<LookupRule> lookupRules_;
  std::function<std::optional<HRESULT>(std::string_view)> decideLookup_;
};

}  // namespace simulator
