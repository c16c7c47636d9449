// Making the editor "JED.App" for a client in this process.

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "automation/Attach.h"
#include "automation/AutomationError.h"
#include "simulator/dispatch/Registration.h"
#include "win32/ComApartment.h"

namespace simulator {
namespace {

using automation::OleVariant;
using automation::ToInt32;
using testing::ErrorOf;

TEST(InProcessServer, AttachingToTheProgIdGivesTheEditor) {
  const win32::ComApartment com;
  EXPECT_TRUE(SUCCEEDED(com.Result()));
  Editor editor(testing::TwoBoxes());
  {
    const InProcessServer server(editor);
    OleVariant app = automation::AttachToServer(kEditorProgId);
    EXPECT_EQ(ToInt32(app.Get("Level").Get("AddSector")), 2);
    EXPECT_EQ(editor.GetLevel().SectorCount(), 3);
    OleVariant second = automation::AttachToServer(kEditorProgId);
    EXPECT_EQ(ToInt32(second.Get("CurSC")), 0);
    EXPECT_EQ(editor.LiveObjects(), 2) << "each activation makes its own application object";
  }
  EXPECT_EQ(editor.LiveObjects(), 0);
#ifndef _WIN32
  // Windows would now look for the registered local server; the stand-ins have no such fallback.
  EXPECT_NE(ErrorOf([] { (void)automation::AttachToServer(kEditorProgId); }), "");
#endif
}

}  // namespace
}  // namespace simulator
