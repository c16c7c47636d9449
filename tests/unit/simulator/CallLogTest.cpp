// The call log: every lookup and Invoke a client makes, as a test reads it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dispatch.h"
#include "EditorFixture.h"
#include "simulator/dispatch/VariantText.h"

namespace simulator {
namespace {

using automation::OleVariant;
using automation::Ref;
using testing::EditorForTests;
using testing::ErrorOf;

// Checks what the editor writes down for each client call. A member call leaves two entries, the
// name lookup and then the Invoke, and the same entries can be read as a script, as a list of
// Invokes or field by field. Lookups count in the positions given to Calls, so the Invokes stand
// at the odd ones here.
TEST_F(EditorForTests, LogReadsAsAScript) {
  const OleVariant level = app.Get("Level");
  int32_t s = 1;
  const OleVariant sector = level.Get("GetSector", Ref(s));
  double x = 0, y = 0.5, z = -0.0;
  sector.Call("GetVertex", 6, Ref(x), Ref(y), Ref(z));
  // The variables still hold vertex 6, and the log shows arguments as they came in, so this call's
  // line reads 2.0, 1.0, 1.0 and not the corner it fetches.
  sector.Call("GetVertex", 7, Ref(x), Ref(y), Ref(z));
  app.Put("MapMode", 1);
  EXPECT_NE(ErrorOf([&] { (void)level.Get("GetSector", 9); }), "");
  EXPECT_NE(ErrorOf([&] { (void)app.Get("Colour"); }), "");

  EXPECT_EQ(editor.Log().Text(),
            "lookup app.Level\n"
            "MG app.Level -> level\n"
            "lookup level.GetSector\n"
            "M level.GetSector(&1) -> sector[1]\n"
            "lookup sector[1].GetVertex\n"
            "M sector[1].GetVertex(6, &0.0, &0.5, &-0.0)\n"
            "lookup sector[1].GetVertex\n"
            "M sector[1].GetVertex(7, &2.0, &1.0, &1.0)\n"
            "lookup app.MapMode\n"
            "P app.MapMode = 1\n"
            "lookup level.GetSector\n"
            "M level.GetSector(9) -> error 0x80020009\n"
            "lookup app.Colour -> unknown\n");
  // Counted from 0 over lookups and Invokes together, this is the twelfth line of the script, the
  // refused GetSector.
  const LoggedCall& failed = editor.Log().Calls()[11];
  EXPECT_EQ(failed.description, "GetSector: sector index 9 is out of range (the level has 2 sectors)");
  const LoggedCall& put = editor.Log().Calls()[9];
  EXPECT_TRUE(put.propertyPut);
  EXPECT_FALSE(put.resultWanted);
  ASSERT_EQ(put.args.size(), 1u);
  EXPECT_EQ(put.args[0].kind, VT_I4);
  EXPECT_FALSE(put.args[0].byRef);
}

TEST_F(EditorForTests, LogShowsEveryKindAndWhetherAResultWasPassed) {
  // These variables own the text that the views below only point at, so they must live until the
  // call is over.
  const OleVariant cy = ParseVariant("cy:0.85"), text = ParseVariant("str:say \"hi\""), empty,
                   yes = ParseVariant("bool:true");
  const OleVariant i2 = ParseVariant("i2:-3"), r4 = ParseVariant("r4:0.5"), null = ParseVariant("null");
  // SetCurSF refuses these seven arguments, but the log still records each of them with its kind.
  testing::Invoke(app.Dispatch(), "SetCurSF",
                  {testing::View(cy), testing::View(text), testing::View(empty), testing::View(yes), testing::View(i2),
                   testing::View(r4), testing::View(null)},
                  {DISPATCH_METHOD, false});
  testing::Invoke(app.Dispatch(), "CurSC", {}, {DISPATCH_METHOD | DISPATCH_PROPERTYGET, true});
  EXPECT_EQ(editor.Log().Invokes(),
            (std::vector<std::string>{
                "M app.SetCurSF(cy 0.85, \"say \\\"hi\\\"\", empty, true, i2 -3, r4 0.5, null) -> error 0x80020009",
                "MG app.CurSC -> 0"}));
  // Invokes leaves the lookups out but Calls does not, so the two Invokes are entries 1 and 3.
  EXPECT_FALSE(editor.Log().Calls()[1].resultWanted);
  EXPECT_TRUE(editor.Log().Calls()[3].resultWanted);
}

TEST_F(EditorForTests, LogCanBeSwitchedOff) {
  editor.Log().Enable(false);
  (void)app.Get("CurSC");
  EXPECT_TRUE(editor.Log().Calls().empty());
}

}  // namespace
}  // namespace simulator
