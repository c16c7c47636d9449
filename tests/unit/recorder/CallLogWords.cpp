/*
 * Turns recorded calls into log lines by filling a simulator::LoggedCall for each lookup and each
 * Invoke and letting its Text() do the wording. A map from object number to name starts with the
 * application and grows as calls answer objects, so the calls must be walked in order. One
 * recorded call can give two lines, which is why the matching log line is found by the number of
 * lines written so far and not by the call's index.
 */
#include "tests/unit/recorder/CallLogWords.h"

#include <map>

#include "automation/DispatchText.h"
#include "recorder/core/Variants.h"
#include "simulator/dispatch/CallLog.h"

namespace recorder {

namespace {

// The text of the log's answer on an Invoke line: what follows its last " -> ".
std::string AnswerOf(const std::string& line) {
  const size_t arrow = line.rfind(" -> ");
  return arrow == std::string::npos ? "" : line.substr(arrow + 4);
}

std::string LogText(const Value& value, const std::map<uint32_t, std::string>& names) {
  if (value.kind == VT_DISPATCH && value.object) {
    const auto name = names.find(*value.object);
    return name != names.end() ? name->second : "#" + std::to_string(*value.object);
  }
  if (value.kind == VT_DISPATCH) return "nothing";
  VARIANT v;
  Store(value, v, nullptr);
  std::string text = automation::DescribeVariant(v);
  VariantClear(&v);
  return text;
}

// The entry's text, with the object named as the log names it: LoggedCall writes the application's name,
// which the object's takes the place of.
std::string TextOn(simulator::LoggedCall entry, const std::string& member, const std::string& object) {
  entry.object = simulator::ObjectId{simulator::ObjectKind::Application};
  entry.member = member;
  std::string text = entry.Text();
  // Text() names the application as app, so a call of Level holds " app.Level"; + 1 skips the
  // blank and 3 characters are replaced, giving #7.Level for an unnamed object 7.
  return text.replace(text.find(" app.") + 1, 3, object);
}

}  // namespace

std::vector<std::string> InCallLogWords(const Recording& recording, const std::vector<std::string>& log) {
  std::map<uint32_t, std::string> names = {{1, "app"}};
  std::vector<std::string> lines;
  for (const Call& call : recording.calls) {
    const auto name = names.find(call.object);
    const std::string object = name != names.end() ? name->second : "#" + std::to_string(call.object);
    if (call.lookedUp) {
      simulator::LoggedCall lookup;
      lookup.step = simulator::LoggedCall::Step::Lookup;
      lookup.outcome = call.lookup;
      lines.push_back(TextOn(lookup, call.member, object));
    }
    if (!call.invoked) continue;
    simulator::LoggedCall invoke;
    invoke.flags = call.flags;
    invoke.propertyPut = call.named.size() == 1 && call.named[0] == DISPID_PROPERTYPUT;
    for (const Arg& arg : call.args) invoke.args.push_back({arg.in.kind, arg.byRef, LogText(arg.in, names)});
    invoke.resultWanted = call.resultWanted;
    invoke.outcome = call.hresult;
    if (call.result) invoke.result = LogText(*call.result, names);
    // The index this call's line is about to take. If the log has no such line, the object keeps
    // its number.
    const size_t line = lines.size();
    if (call.result && call.result->kind == VT_DISPATCH && call.result->object && line < log.size())
      invoke.result = names[*call.result->object] = AnswerOf(log[line]);
    lines.push_back(TextOn(invoke, call.member, object));
  }
  return lines;
}

}  // namespace recorder
