// The tap hears every call of a run through it, each before the editor does, and changes nothing else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/Tap.h"
#include "bench/Workload.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/model/LevelFile.h"
#include "win32/ComApartment.h"

namespace {

class TapTest : public ::testing::Test {
protected:
  const win32::ComApartment apartment_;
};

TEST_F(TapTest, HearsEveryCallOfCreateBeforeTheEditorAndLeavesTheSameLevel) {
  const simulator::Document start = bench::BoxRow(3);
  const bench::RecordedCreate untapped = bench::RecordCreate(start);

  simulator::Editor editor(start);
  std::vector<std::string> heard;
  size_t editorSawBefore = 0;  // entries in the editor's log when the tenth call was heard
  {
    bench::Tool tool(bench::Tapped(editor.Application(), [&](automation::OleStringView member) {
      heard.push_back(automation::Utf8FromOle(member));
      if (heard.size() == 10) editorSawBefore = editor.Log().Calls().size();
    }));
    tool.Create();
  }
  std::vector<std::string> looked;
  for (const simulator::LoggedCall& call : editor.Log().Calls())
    if (call.step == simulator::LoggedCall::Step::Lookup) looked.push_back(call.member);
  EXPECT_EQ(heard, looked) << "calls on the objects that calls answered are heard too";
  EXPECT_EQ(editorSawBefore, 2u * 9) << "nine lookups and invokes before the tenth call reached the editor";
  EXPECT_EQ(simulator::FormatLevel(editor.GetDocument()), untapped.level);
  EXPECT_EQ(editor.LiveObjects(), 0) << "a tapped object holds on to the editor's";
}

}  // namespace
