// jedrec summary: the calls by member, the editor's failures and its time per call, in plain words.

#include <gtest/gtest.h>

#include "recorder/core/Summary.h"
#include "tests/unit/recorder/Values.h"

namespace recorder {
namespace {

// Each call gets DISPID 1 whatever its member, so a summary that grouped by id alone would merge
// Level with AddSector.
Call Made(uint32_t object, const char* member, uint64_t micros, HRESULT hr = S_OK) {
  Call call = Invoked(object, member, 1);
  call.hresult = hr;
  call.editorMicroseconds = micros;
  return call;
}

TEST(Summary, CallsByMemberFailuresAndTheEditorsTime) {
  Recording recording;
  recording.calls = {Made(1, "Level", 1800), Made(2, "AddSector", 2100), Made(2, "AddSector", 2000, DISP_E_EXCEPTION),
                     Made(2, "AddSector", 1900), Made(1, "Level", 25400)};
  // The failure line shows the call's own HRESULT, 0x80020009, with this source and description;
  // the E_FAIL inside the exception does not appear.
  recording.calls[2].exception = Exception{"JED.App", "The level is locked", E_FAIL, 0};
  // A lookup that failed, with no Invoke after it: it still counts as a call and as a failure.
  Call unknown;
  unknown.object = 1;
  unknown.member = "Colour";
  unknown.lookup = DISP_E_UNKNOWNNAME;
  unknown.editorMicroseconds = 900;
  recording.calls.push_back(unknown);

  // Members come by falling count. Sorted, the times are 0.9, 1.8, 1.9, 2.0, 2.1 and 25.4 ms:
  // 2.000 is the upper of the middle two, not their mean of 1.950.
  EXPECT_EQ(Summarize(recording),
            "6 calls to the editor, on 2 objects.\n"
            "Calls by member:\n"
            "  AddSector  3\n"
            "  Level      2\n"
            "  Colour     1\n"
            "The editor failed 2 calls:\n"
            "  call 3: M #2.AddSector -> error 0x80020009 (JED.App: The level is locked)\n"
            "  call 6: lookup #1.Colour -> error 0x80020006\n"
            "The editor's time per call: median 2.000 ms, slowest 25.400 ms (call 5: M #1.Level).\n");
}

// Without calls there is no median or slowest call to give, so the first line stands alone.
TEST(Summary, AnEmptyRecording) { EXPECT_EQ(Summarize(Recording{}), "0 calls to the editor, on 0 objects.\n"); }

}  // namespace
}  // namespace recorder
