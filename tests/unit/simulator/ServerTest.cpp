// Making the editor "JED.App" for a client in this process.

#include <gtest/gtest.h>

#include <tuple>

#include "Fixtures.h"
#include "automation/Attach.h"
#include "automation/AutomationError.h"
#include "simulator/dispatch/Registration.h"
#include "win32/ComApartment.h"
#ifdef _WIN32
#include "comserver/win32/SystemRegistry.h"
#endif

namespace simulator {
namespace {

using automation::OleVariant;
using automation::ToInt32;
using testing::ErrorOf;

// Attaches twice through COM to an editor that is offered under its program identifier only while
// the server object's scope lasts, and checks that both clients reach that same editor. The
// apartment is declared first, so it outlives the server and both references. Releasing is proved
// by the count of live objects, 2 inside the scope and 0 after it. On Windows, registry entries
// read before and after must also be equal.
TEST(InProcessServer, AttachingToTheProgIdGivesTheEditor) {
  const win32::ComApartment com;
  EXPECT_TRUE(SUCCEEDED(com.Result()));
  Editor editor(testing::TwoBoxes());
#ifdef _WIN32
  const auto entries = [] {
    using comserver::Hive;
    comserver::Registry& registry = comserver::SystemRegistry();
    return std::tuple(registry.ClassOf(kEditorProgId),
                      registry.Read(Hive::CurrentUser, std::string("Software\\Classes\\") + kEditorProgId),
                      registry.Read(Hive::ClassesRoot, kEditorProgId));
  };
  const auto before = entries();
#endif
  {
    const InProcessServer server(editor);
    OleVariant app = automation::AttachToServer(kEditorProgId);
    // The answer is the new sector's index: the two boxes are sectors 0 and 1, so it is 2 and the
    // count becomes 3.
    EXPECT_EQ(ToInt32(app.Get("Level").Get("AddSector")), 2);
    EXPECT_EQ(editor.GetLevel().SectorCount(), 3);
    OleVariant second = automation::AttachToServer(kEditorProgId);
    EXPECT_EQ(ToInt32(second.Get("CurSC")), 0);
    EXPECT_EQ(editor.LiveObjects(), 2) << "each activation makes its own application object";
  }
  EXPECT_EQ(editor.LiveObjects(), 0);
#ifdef _WIN32
  EXPECT_TRUE(entries() == before) << "the registry's \"JED.App\" is not given back";
#else
  // Windows would now look for the registered local server; the stand-ins have no such fallback.
  EXPECT_NE(ErrorOf([] { (void)automation::AttachToServer(kEditorProgId); }), "");
#endif
}

}  // namespace
}  // namespace simulator
