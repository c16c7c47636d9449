// The call limit and the call budget: how a test stops a client that would go on calling for ever.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "EditorFixture.h"
#include "simulator/dispatch/VariantText.h"

namespace simulator {
namespace {

using automation::ToInt32;
using testing::EditorForTests;
using testing::ErrorOf;

// Bounds a client's calls in two ways. A call limit runs a callback for each call past it, and the
// callback may throw to break the client off; a call budget makes the calls themselves fail once
// it is spent. Either is lifted with nullopt.
TEST_F(EditorForTests, ACallLimitTellsOfEveryCallPastIt) {
  int past = 0;
  editor.SetCallLimit(3, [&] { ++past; });
  (void)app.Get("CurSC");  // a lookup and an Invoke
  (void)app.Get("CurSC");
  EXPECT_EQ(past, 1) << "the fourth call is past the limit of three";
  editor.SetCallLimit(0, [] { throw std::runtime_error("broken off"); });
  EXPECT_THROW((void)app.Get("CurSC"), std::runtime_error);
  editor.SetCallLimit(std::nullopt, {});
  EXPECT_EQ(ToInt32(app.Get("CurSC")), 0);
}

TEST_F(EditorForTests, CallBudgetStopsAHostileCount) {
  editor.Faults().Answer("NMultiSelected", {ParseVariant("i4:2147483647"), {}});
  // Keeps position 0 in range, so nothing but the budget can end the loop.
  editor.GetDocument().selection = {0};
  editor.SetCallBudget(100);
  EXPECT_FALSE(editor.CallBudgetUsedUp());
  const int32_t last = ToInt32(app.Get("NMultiSelected", 0)) - 1;
  int32_t p = 0;
  const std::string error = ErrorOf([&] {
    for (; p <= last; ++p) (void)app.Get("GetSelectedSC", 0);
  });
  EXPECT_EQ(error, "GetSelectedSC: The call budget of 100 calls is used up");
  // The NMultiSelected call used one of the 100, leaving 99 for the loop; name lookups do not
  // count here, unlike under the call limit.
  EXPECT_EQ(p, 99);
  EXPECT_TRUE(editor.CallBudgetUsedUp());
  EXPECT_EQ(CodeOf([&] { (void)app.Get("CurSC"); }), DISP_E_EXCEPTION) << "every later call fails too";
  editor.SetCallBudget(std::nullopt);
  EXPECT_FALSE(editor.CallBudgetUsedUp());
  EXPECT_EQ(ToInt32(app.Get("CurSC")), 0);
}

}  // namespace
}  // namespace simulator
