// The owners of COM interface pointers and BSTRs, on the one owning template.

#include <gtest/gtest.h>

#include <utility>

#include "automation/ComPtr.h"
#include "automation/OleText.h"
#include "tests/support/ScriptedDispatch.h"

namespace {

using automation::AddRefTo;
using automation::Bstr;
using automation::ComPtr;
using testing_support::ScriptedDispatch;

TEST(ComPtrTest, ComPtrHoldsExactlyOneReferencePerOwner) {
  ScriptedDispatch a, b;
  {
    ComPtr<IDispatch> first = AddRefTo<IDispatch>(&a);
    EXPECT_EQ(a.References(), 2u);
    ComPtr<IDispatch> copy = first;
    EXPECT_EQ(a.References(), 3u);
    const ComPtr<IDispatch>& same = copy;
    copy = same;  // self-assignment keeps the reference
    EXPECT_EQ(a.References(), 3u);

    ComPtr<IDispatch> moved = std::move(copy);
    EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): moved-from owners are empty
    EXPECT_EQ(a.References(), 3u);

    moved = AddRefTo<IDispatch>(&b);  // the old reference goes, the new one stays
    EXPECT_EQ(a.References(), 2u);
    EXPECT_EQ(b.References(), 2u);

    IDispatch** out = moved.Put();  // an out-parameter frees what was held first
    EXPECT_EQ(b.References(), 1u);
    EXPECT_EQ(*out, nullptr);

    IDispatch* released = first.Release();
    EXPECT_FALSE(first);
    EXPECT_EQ(a.References(), 2u);
    ComPtr<IDispatch> readopted(released);
  }
  EXPECT_EQ(a.References(), 1u);
  EXPECT_EQ(b.References(), 1u);
}

TEST(ComPtrTest, BstrIsFreedOnceWhateverPathItTakes) {
  Bstr text(SysAllocString(OLESTR("one")));
  Bstr other = std::move(text);
  EXPECT_FALSE(text);  // NOLINT(bugprone-use-after-move)
  other = Bstr(SysAllocString(OLESTR("two")));
  EXPECT_EQ(automation::Utf8FromBstr(other.Get()), "two");
  *other.Put() = SysAllocString(OLESTR("three"));
  EXPECT_EQ(automation::Utf8FromBstr(other.Get()), "three");
  other.Reset();
  EXPECT_FALSE(other);
  // Leaks and double frees show under the sanitizers.
}

}  // namespace
