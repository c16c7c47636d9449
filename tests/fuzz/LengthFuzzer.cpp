// The extension length: the fuzzer's bytes are the text typed into the window, and the tool's verdict,
// message and stored double must be the oracle's, with the full stop and with the comma as the decimal
// separator.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/StandIn.h"
#include "tests/fuzz/ToolSession.h"
#include "tests/support/LengthOracle.h"

namespace {

// The oracle's regular expression recurses once per character; beyond this it would overflow the stack
// long before the tool had any trouble.
constexpr size_t kLongestText = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kLongestText) return -1;  // not added to the corpus
  static const reliability::LengthOracle oracles[] = {reliability::LengthOracle("."), reliability::LengthOracle(",")};
  const char16_t* const separators[] = {u".", u","};
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int locale = 0; locale < 2; ++locale) {
    const standin::ScopedDecimalSeparator separator(separators[locale]);
    simulator::Document document;
    document.level.AddSector();  // nothing in it: a run that starts builds nothing
    document.currentSector = 0;
    fuzz::ToolSession session(std::move(document));
    const reliability::Judgement expected = oracles[locale].Judge(text);
    const reliability::Judgement actual = reliability::ToolJudges(session.Window(), session.editor, text);
    if (!(expected == actual) || expected.verdict == reliability::Verdict::Other) {
      fuzz::Finding(std::string("separator ") + (locale == 0 ? "\".\"" : "\",\"") + ": " + reliability::Visible(text) +
                    ": oracle " + reliability::Describe(expected) + ", tool " + reliability::Describe(actual));
    }
  }
  return 0;
}
