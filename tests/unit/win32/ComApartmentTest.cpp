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

// Asked for the multithreaded apartment, the guard enters that one and leaves it again.
TEST(ComApartment, EntersTheModelAskedFor) {
  std::thread([] {
    {
      const ComApartment multithreaded(COINIT_MULTITHREADED);
      ASSERT_EQ(multithreaded.Result(), S_OK);
      APTTYPE type{};
      APTTYPEQUALIFIER qualifier{};
      ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
      EXPECT_EQ(type, APTTYPE_MTA);
      EXPECT_EQ(ComApartment().Result(), RPC_E_CHANGED_MODE) << "a single-threaded one is refused there";
    }
    const ComApartment single;
    EXPECT_EQ(single.Result(), S_OK) << "the thread left the multithreaded apartment with its guard";
  }).join();
}
#endif

}  // namespace
