#pragma once
// The wrong answers an editor can give, drawn from a source of choices: values where the tool expects a
// number or an object, the doubles and integers it writes into by-reference arguments, and failures with
// and without a description. Most are edge cases (the ends of the ranges, values that are not numbers,
// texts that half convert); some are any bit pattern at all. The seeded hostile-reply suite and the
// replies fuzzer share them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/OleVariant.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/FaultPlan.h"
#include "tests/support/Choices.h"

namespace reliability {

// A value of any kind, or one of `objects` (the editor's objects, made before the run).
automation::OleVariant HostileValue(Choices& choose, const std::vector<automation::OleVariant>& objects);
// What the editor writes into the caller's by-reference doubles (GetVertex's x, y, z; GetNormal's).
std::vector<double> HostileOutputs(Choices& choose);
// What the editor writes into the caller's by-reference integers, which it should leave as they are.
std::vector<int32_t> HostileIntegers(Choices& choose);
// A failing code, with or without a description.
simulator::Fault HostileFault(Choices& choose);

// Every hostile run is bounded: after kCallBudget Invokes every Invoke fails, and a run that goes on
// calling long after that (past kCallLimit calls, lookups included; a run within the budget makes one
// lookup per Invoke) makes no progress towards its end: NoProgress is thrown through the tool to break it
// off, and `brokenOff` is set.
//
// Only answers that steer how much a run does can take it as far as the budget: a count the tool walks,
// a normal (whether a surface gets a sector), a surface handed out (one that faces the axis, handed out
// for every surface) and a sector handed out (a new sector that is an old one, grown by every build and
// walked later). With the model answering those, a run over the hostile suites' levels (at most three
// walked sectors of at most eight vertices and six surfaces) makes at most some 620 Invokes, so one that
// uses up the budget then has gone wrong.
inline constexpr uint64_t kCallBudget = 1500;
inline constexpr uint64_t kCallLimit = 2 * kCallBudget + 100;
struct NoProgress {};
void BoundTheRun(simulator::Editor& editor, bool& brokenOff);
// Whether an answer to `member` in the model's place may make a run long enough to use up the budget.
bool AnswerMayLengthenTheRun(std::string_view member);

std::string Hex(uint64_t value);
std::string DescribeFault(const simulator::Fault& fault);

}  // namespace reliability
