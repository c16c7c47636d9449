/*
 * Builds the summary text in one pass for the counts, then one section each for members, failures
 * and times. Failed picks the calls to list, and Line describes a call the same way in the failure
 * list and for the slowest call. An empty recording ends after the first sentence, which the later
 * sections rely on.
 */
#include "recorder/core/Summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "recorder/core/CallText.h"

namespace recorder {

namespace {

std::string Milliseconds(uint64_t microseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(microseconds) / 1000.0);
  return text;
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The hresult counts only for a call that was invoked; a lookup on its own can fail only by its
// lookup code.
bool Failed(const Call& call) { return FAILED(call.lookup) || (call.invoked && FAILED(call.hresult)); }

std::string Line(size_t index, const Call& call) {
  const std::string answer = AnswerText(call);
  return "call " + std::to_string(index + 1) + ": " + CallText(call) + (answer.empty() ? "" : " " + answer);
}

}  // namespace

std::string Summarize(const Recording& recording) {
  const std::vector<Call>& calls = recording.calls;
  std::set<uint32_t> objects;
  std::map<std::string, size_t> byMember;
  for (const Call& call : calls) {
    objects.insert(call.object);
    ++byMember[call.member];
  }
  std::string text = Plural(calls.size(), "call", "calls") + " to the editor, on " +
                     Plural(objects.size(), "object", "objects") + ".\n";
  // The median and the slowest call below index into the times and need at least one.
  if (calls.empty()) return text;

  std::vector<std::pair<std::string, size_t>> members(byMember.begin(), byMember.end());
  // The map gives the names in order and the stable sort keeps that order among equal counts:
  // close 2, open 5, save 2 becomes open, close, save.
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  size_t width = 0;
  for (const auto& [member, count] : members) width = std::max(width, member.size());
  text += "Calls by member:\n";
  for (const auto& [member, count] : members)
    text += "  " + member + std::string(width - member.size() + 2, ' ') + std::to_string(count) + "\n";

  std::vector<size_t> failed;
  for (size_t i = 0; i < calls.size(); ++i)
    if (Failed(calls[i])) failed.push_back(i);
  if (failed.empty()) {
    text += "The editor failed no call.\n";
  } else {
    text += "The editor failed " + Plural(failed.size(), "call:", "calls:") + "\n";
    for (const size_t i : failed) text += "  " + Line(i, calls[i]) + "\n";
  }

  std::vector<uint64_t> times;
  times.reserve(calls.size());
  for (const Call& call : calls) times.push_back(call.editorMicroseconds);
  std::vector<uint64_t> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  // times keeps the order of the calls, so this position is also the call's index; among equal
  // times the first call is named.
  const size_t slowest = static_cast<size_t>(std::max_element(times.begin(), times.end()) - times.begin());
  // For an even count this is the upper of the two middle times, not their mean: 1, 2, 3 and 4 ms
  // give 3 ms.
  text += "The editor's time per call: median " + Milliseconds(sorted[sorted.size() / 2]) + ", slowest " +
          Milliseconds(times[slowest]) + " (" + Line(slowest, calls[slowest]) + ").\n";
  return text;
}

}  // namespace recorder
