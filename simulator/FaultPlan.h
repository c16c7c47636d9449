#pragma once
// Staged misbehaviour of the simulated editor, for tests: a call that fails, a member that answers a
// chosen value instead of the model's, a member the editor lacks.
//
// Positions count Invoke calls from the moment the rule is added: 1 is the next matching Invoke. Member
// names compare without regard to ASCII case, as GetIDsOfNames does. Rules are consulted in the order
// they were added and the first that applies decides the call; every rule counts every Invoke it matches,
// whether or not it decided it. A failed or answered call leaves the level untouched.

#include <cstdint>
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

class FaultPlan {
public:
  // Fails the nth Invoke, whatever its member.
  FaultPlan& FailInvoke(uint64_t nth, Fault fault);
  // Fails the nth Invoke of the member; nth 0 fails every one.
  FaultPlan& FailCall(std::string_view member, uint64_t nth, Fault fault);
  // Answers the nth Invoke of the member with the reply; nth 0 answers every one.
  FaultPlan& Answer(std::string_view member, Reply reply, uint64_t nth = 0);
  // GetIDsOfNames does not know the member (DISP_E_UNKNOWNNAME).
  FaultPlan& Hide(std::string_view member);
  void Clear() { rules_.clear(); hidden_.clear(); }

  bool Hides(std::string_view member) const;
  // Counts this Invoke and returns the action for it, if any rule applies. `member` is empty when the
  // DISPID named no member.
  const std::variant<Fault, Reply>* Consult(std::string_view member);

private:
  struct Rule {
    std::optional<std::string> member;  // none: every member
    uint64_t nth = 0;                   // 0: every matching call
    uint64_t seen = 0;
    std::variant<Fault, Reply> action;
  };
  std::vector<Rule> rules_;
  std::vector<std::string> hidden_;
};

// ASCII case-insensitive equality, as automation names compare.
bool SameName(std::string_view a, std::string_view b);

}  // namespace simulator
