// The replayer's first difference: which part of a call that came differs from the call recorded.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "recorder/core/Matching.h"
#include "tests/unit/recorder/Values.h"

namespace recorder {
namespace {

// M #3.AddVertex(&1.0, &-0.0, &nan), as the tool makes it.
Call AddVertex() {
  Call call = Invoked(3, "AddVertex", 5);
  // The values are picked to tell a comparison of bits from one by ==, which would take -0.0 for
  // 0.0 and find a NaN unequal even to itself. Each argument goes by reference and comes back
  // unchanged, so in and out are both filled.
  for (double x : {1.0, -0.0, std::numeric_limits<double>::quiet_NaN()}) call.args.push_back({R8(x), true, R8(x)});
  call.resultWanted = true;
  call.result = I4(8);
  // Set, like the result above, so that the cases that clear these fields really change the call.
  call.editorMicroseconds = 1500;
  return call;
}

// Each case alters one aspect of a good call and expects the words for it, or nullopt where the
// change must not count. Arguments are numbered from 1 in the words, so a change to args[1] is
// reported as "argument 2".
TEST(Matching, TheFirstDifferenceNamesWhatDiffers) {
  const struct {
    const char* label;
    std::function<void(Call&)> change;
    std::optional<std::string> difference;
  } cases[] = {
      {"the same call", [](Call&) {}, std::nullopt},
      {"the answer is not compared", [](Call& c) { c.result.reset(), c.hresult = E_FAIL, c.args[0].out.reset(); },
       std::nullopt},
      {"nor whether a result was asked for", [](Call& c) { c.resultWanted = false; }, std::nullopt},
      {"nor the editor's time", [](Call& c) { c.editorMicroseconds = 0; }, std::nullopt},
      {"another object", [](Call& c) { c.object = 4; }, "the object"},
      {"another member", [](Call& c) { c.member = "AddSurface"; }, "the member"},
      {"the member in other letters", [](Call& c) { c.member = "addvertex"; }, "the member"},
      {"no lookup before it", [](Call& c) { c.lookedUp = false; }, "the lookup"},
      {"another DISPID", [](Call& c) { c.dispid = 6; }, "the DISPID"},
      {"other flags", [](Call& c) { c.flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET; }, "the flags"},
      {"a named argument", [](Call& c) { c.named = {DISPID_PROPERTYPUT}; }, "the named arguments"},
      {"an argument fewer", [](Call& c) { c.args.pop_back(); }, "the number of arguments"},
      {"0.0 for -0.0", [](Call& c) { c.args[1].in = R8(0.0); }, "argument 2"},
      {"another NaN", [](Call& c) { c.args[2].in = R8(std::bit_cast<double>(0xfff8000000000000)); }, "argument 3"},
      {"the next double", [](Call& c) { c.args[0].in = R8(std::nextafter(1.0, 2.0)); }, "argument 1"},
      {"an integer for a double", [](Call& c) { c.args[0].in = I4(1); }, "argument 1"},
      {"by value", [](Call& c) { c.args[0].byRef = false; }, "argument 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh call for each case keeps one case's change out of the next.
    Call came = AddVertex();
    c.change(came);
    // The recorded call goes first and the call that came second; the last test below shows that
    // the order matters.
    EXPECT_EQ(Difference(AddVertex(), came), c.difference);
  }
}

TEST(Matching, ALookupIsHeldAgainstTheRecordedLookupAlone) {
  Call lookup;
  lookup.object = 3;
  lookup.member = "AddVertex";
  // The lookup brings no arguments, yet nothing differs: until an Invoke comes, those of the
  // recorded call are not held against it.
  EXPECT_EQ(Difference(AddVertex(), lookup), std::nullopt);
  lookup.member = "AddSurface";
  EXPECT_EQ(Difference(AddVertex(), lookup), "the member");

  Call recordedAlone = AddVertex();
  recordedAlone.invoked = false;
  EXPECT_EQ(Difference(recordedAlone, AddVertex()), "an Invoke the recording lacks");
  // The reverse of the table's "no lookup before it": there the recording has the lookup and the
  // words are "the lookup", here only the call that came has one.
  Call withoutLookup = AddVertex();
  withoutLookup.lookedUp = false;
  EXPECT_EQ(Difference(withoutLookup, AddVertex()), "a lookup the recording lacks");
}

}  // namespace
}  // namespace recorder
