/*
 * Turns logged calls into one-line texts. CallLog::Text and CallLog::Invokes walk the entries in
 * the order they were added and leave the wording to LoggedCall::Text, which in turn builds on the
 * texts of the object and its arguments.
 */
#include "simulator/dispatch/CallLog.h"

#include "automation/DispatchText.h"
#include "rtl/NumberText.h"

namespace simulator {

std::string ObjectId::Text() const {
  switch (kind) {
    case ObjectKind::Application: return "app";
    case ObjectKind::Level: return "level";
    case ObjectKind::Sector: return "sector[" + std::to_string(sector) + "]";
    case ObjectKind::Surface: return "surface[" + std::to_string(sector) + ":" + std::to_string(surface) + "]";
  }
  return "?";
}

std::string LoggedArg::Text() const { return (byRef ? "&" : "") + value; }

std::string LoggedCall::Text() const {
  // A lookup returns here, so its flags and arguments never show.
  if (step == Step::Lookup)
    return "lookup " + object.Text() + "." + member +
           (outcome == S_OK                 ? ""
            : outcome == DISP_E_UNKNOWNNAME ? " -> unknown"
                                            : " -> error " + rtl::HexText(static_cast<uint32_t>(outcome)));
  std::string text = automation::FlagsText(flags) + " " + object.Text() + "." + member;
  // A property write's value is its last argument; the others, if any, are indices.
  const size_t listed = propertyPut && !args.empty() ? args.size() - 1 : args.size();
  // A property write with one argument leaves listed at 0, so no parentheses appear and writing 1
  // to MapMode reads "app.MapMode = 1".
  if (listed > 0) {
    text += "(";
    for (size_t i = 0; i < listed; ++i) text += (i ? ", " : "") + args[i].Text();
    text += ")";
  }
  if (listed < args.size()) text += " = " + args.back().Text();
  // A failure returns before the result is appended, so a failed call shows no result even when
  // resultWanted is set.
  if (outcome != S_OK) return text + " -> error " + rtl::HexText(static_cast<uint32_t>(outcome));
  if (resultWanted) text += " -> " + result;
  return text;
}

std::vector<std::string> CallLog::Invokes() const {
  std::vector<std::string> lines;
  for (const LoggedCall& call : calls_)
    if (call.step == LoggedCall::Step::Invoke) lines.push_back(call.Text());
  return lines;
}

std::string CallLog::Text() const {
  std::string text;
  for (const LoggedCall& call : calls_) text += call.Text() + "\n";
  return text;
}

}  // namespace simulator
