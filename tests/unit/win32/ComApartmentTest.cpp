// The apartment guard leaves exactly the apartments it entered.

#include <gtest/gtest.h>

#include "win32/ComApartment.h"

#ifdef _WIN32
#include <thread>
#endif

namespace {

using win32::ComApartment;

TEST(ComApartment, LeavesEveryApartmentItEnteredNestedOrNot) {
  {
    const ComApartment outer;
    ASSERT_EQ(outer.Result(), S_OK);
    {
      const ComApartment inner;
      EXPECT_EQ(inner.Result(), S_FALSE) << "the thread is in the apartment already";
    }
    const ComApartment again;
    EXPECT_EQ(again.Result(), S_FALSE) << "the inner guard left only its own entry";
  }
  const ComApartment fresh;
  EXPECT_EQ(fresh.Result(), S_OK) << "the thread was out of the apartment once every guard had gone";
}

#ifdef _WIN32
// A thread in the multithreaded apartment cannot enter a single-threaded one; a guard that then left
// would take the thread out of the apartment it was in.
TEST(ComApartment, LeavesNothingWhenItCouldNotEnter) {
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      const ComApartment refused;
      EXPECT_EQ(refused.Result(), RPC_E_CHANGED_MODE);
    }
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "still in the multithreaded apartment";
    CoUninitialize();
    CoUninitialize();
  }).join();
}
#endif

}  // namespace
