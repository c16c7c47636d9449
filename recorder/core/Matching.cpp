/*
 * Holds two calls against each other field by field and names the first field that differs, so a
 * later one is reported only when those before it agree.
 */
#include "recorder/core/Matching.h"

namespace recorder {

std::optional<std::string> Difference(const Call& expected, const Call& came) {
  if (came.object != expected.object) return "the object";
  if (came.member != expected.member) return "the member";
  if (came.lookedUp != expected.lookedUp) return came.lookedUp ? "a lookup the recording lacks" : "the lookup";
  if (!came.invoked) return std::nullopt;
  if (!expected.invoked) return "an Invoke the recording lacks";
  if (came.dispid != expected.dispid) return "the DISPID";
  if (came.flags != expected.flags) return "the flags";
  if (came.named != expected.named) return "the named arguments";
  if (came.args.size() != expected.args.size()) return "the number of arguments";
  // The sizes were found equal just above, so one index serves both lists; the text counts from
  // one, so index 0 is reported as "argument 1".
  for (size_t i = 0; i < came.args.size(); ++i) {
    const Arg &a = came.args[i], &b = expected.args[i];
    if (a.byRef != b.byRef || !(a.in == b.in)) return "argument " + std::to_string(i + 1);
  }
  return std::nullopt;
}

}  // namespace recorder
