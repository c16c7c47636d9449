// The editor's members as a client sees them, through the automation client the tool uses.

#include <gtest/gtest.h>

#include <map>

#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Dispatch.h"
#include "Fixtures.h"
#include "automation/AutomationError.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/VariantText.h"

namespace simulator {
namespace {

using automation::OleVariant;
using automation::Ref;
using automation::ToInt32;
using testing::ErrorOf;
using testing::kLeftFace;
using testing::kRightFace;

// Drives the editor through its automation interface and checks the answers against the model
// behind it. Each fixture test starts from a level of two boxes and walks from the application
// object to the level, its sectors and their surfaces, then reads the result both through
// automation and straight from the editor's document, level or log. Ordinary calls go through
// OleVariant, while argument kinds, flags and result codes that it does not send or show go
// through the raw testing::Invoke. The fixture also checks after each test that the editor counts
// no live object, so a test must release whatever it takes.
class EditorAutomation : public ::testing::Test {
protected:
  // Sector 1 is selected ahead of sector 0, so a position in the selection differs from the sector
  // index found there: position 0 answers 1, position 1 answers 0.
  EditorAutomation() {
    editor.GetDocument().selection = {1, 0};
    editor.GetDocument().currentSector = 1;
    editor.GetDocument().currentSurface = 2;
  }
  // The members are still alive while this body runs, so app has to be cleared by hand before the
  // count; its own reference would otherwise leave one live object. The variants local to a test
  // body are gone by then.
  ~EditorAutomation() override {
    app.Clear();
    EXPECT_EQ(editor.LiveObjects(), 0) << "every object handed out was released";
  }

  // Walks down from the application each time, so two calls for one sector give two objects, each
  // counted by the editor while it is held.
  OleVariant Sector(int32_t s) { return app.Get("Level").Get("GetSector", s); }

  // Must stay declared before app, whose initializer calls it; members are also destroyed in
  // reverse order, so app goes first.
  Editor editor{testing::TwoBoxes()};
  OleVariant app = editor.Application();
};

TEST_F(EditorAutomation, ApplicationMembersAnswerFromTheState) {
  EXPECT_EQ(app.Get("Version").Type(), VT_R8);
  EXPECT_EQ(app.Get("Version").Value().dblVal, 0.9);
  // The argument names the kind of selection, not a position: 0 asks for selected sectors, and the
  // two set up by the fixture are counted.
  EXPECT_EQ(ToInt32(app.Get("NMultiSelected", 0)), 2);
  EXPECT_EQ(ToInt32(app.Get("GetSelectedSC", 0)), 1);
  EXPECT_EQ(ToInt32(app.Get("GetSelectedSC", 1)), 0);
  EXPECT_EQ(ToInt32(app.Get("CurSC")), 1);
  EXPECT_EQ(app.Get("Level").Type(), VT_DISPATCH);

  EXPECT_EQ(ToInt32(app.Get("MapMode")), 0);
  app.Put("MapMode", 1);
  EXPECT_EQ(ToInt32(app.Get("MapMode")), 1);
  EXPECT_EQ(editor.MapMode(), 1);

  // Passes the sector index as a reference and the surface index as a plain value, so the one call
  // covers both forms of input.
  int32_t sector = 0;
  app.Call("SetCurSF", Ref(sector), 4);
  EXPECT_EQ(editor.GetDocument().currentSector, 0);
  EXPECT_EQ(editor.GetDocument().currentSurface, 4);
  EXPECT_EQ(sector, 0) << "a by-reference index comes back unchanged";

  // The version is kept as a whole variant, so its kind changes along with its value. A currency
  // counts ten-thousandths: 0.85 is held as 8500.
  editor.SetVersion(ParseVariant("cy:0.85"));
  EXPECT_EQ(app.Get("Version").Type(), VT_CY);
  EXPECT_EQ(app.Get("Version").Value().cyVal.int64, 8500);
}

// The two boxes are sectors 0 and 1, so the new ones get 2 and 3 and the level ends with four.
TEST_F(EditorAutomation, LevelAddsEmptySectorsUnderTheNextIndex) {
  const OleVariant level = app.Get("Level");
  EXPECT_EQ(ToInt32(level.Get("AddSector")), 2);
  EXPECT_EQ(ToInt32(level.Get("AddSector")), 3);
  int32_t s = 3;
  const OleVariant added = level.Get("GetSector", Ref(s));
  EXPECT_EQ(ToInt32(added.Get("NVertices")), 0);
  EXPECT_EQ(ToInt32(added.Get("NSurfaces")), 0);
  EXPECT_EQ(editor.GetLevel().SectorCount(), 4);
}

TEST_F(EditorAutomation, SectorMembersReadAndBuildTheModel) {
  const OleVariant sector = Sector(1);
  EXPECT_EQ(ToInt32(sector.Get("NVertices")), 8);
  EXPECT_EQ(ToInt32(sector.Get("NSurfaces")), 6);

  double x = 0, y = 0, z = 0;
  // Vertex 6 of box 1 is its corner at x = 2, y = 1, z = 1; the zeros set above are overwritten
  // through the references.
  sector.Call("GetVertex", 6, Ref(x), Ref(y), Ref(z));
  EXPECT_EQ((Vec3{x, y, z}), (Vec3{2, 1, 1}));

  // The same variables now serve as inputs. 1e300 does not fit in a float, so a coordinate
  // narrowed on its way to the level would fail the comparison below.
  x = 0.25, y = -1.5, z = 1e300;
  // A box has vertices 0 to 7, so the added one answers 8; in the same way its surfaces 0 to 5
  // make the next one 6.
  EXPECT_EQ(ToInt32(sector.Get("AddVertex", Ref(x), Ref(y), Ref(z))), 8);
  EXPECT_EQ(editor.GetLevel().GetVertex(1, 8), (Vec3{0.25, -1.5, 1e300}));
  EXPECT_EQ(ToInt32(sector.Get("AddSurface")), 6);
  EXPECT_EQ(ToInt32(sector.Get("NSurfaces")), 7);
  EXPECT_EQ(ToInt32(sector.Get("GetSurface", 6).Get("NVertices")), 0);
}

TEST_F(EditorAutomation, SurfaceMembersReadAndBuildTheModel) {
  const OleVariant surface = Sector(0).Get("GetSurface", kRightFace);
  EXPECT_EQ(ToInt32(surface.Get("NVertices")), 4);
  // These are indexes into the sector's vertex list, in the order the surface goes round its
  // corners.
  const int32_t expected[] = {1, 5, 6, 2};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(ToInt32(surface.Get("GetVertex", i)), expected[i]);
  // Starts from values that the normal does not contain, so an output left unwritten shows up in
  // the comparison.
  double nx = 7, ny = 7, nz = 7;
  surface.Call("GetNormal", Ref(nx), Ref(ny), Ref(nz));
  EXPECT_EQ((Vec3{nx, ny, nz}), (Vec3{-1, 0, 0})) << "the right face faces into its box";

  const OleVariant sector = Sector(1);
  // AddSurface answers an index, not an object, so the new surface has to be fetched with
  // GetSurface before vertices can be put into it.
  const OleVariant made = sector.Get("GetSurface", ToInt32(sector.Get("AddSurface")));
  // Inserting at a position moves what stands there and after it along by one: the list goes from
  // 7 to 3, 7 and then to 3, 5, 7.
  made.Call("InsertVertex", 0, 7);
  made.Call("InsertVertex", 0, 3);
  made.Call("InsertVertex", 1, 5);
  EXPECT_EQ(editor.GetLevel().GetSurface({1, 6}).vertices, (std::vector<int32_t>{3, 5, 7}));
  made.Call("Update");
  sector.Call("Update");
}

TEST_F(EditorAutomation, ADialectAnswersAsAnotherEditorMight) {
  // A dialect sets the kind in which named members answer and the length of the normals. The name
  // here is in lower case while the calls below use NVertices, and the one entry covers sectors
  // and surfaces alike.
  editor.SetDialect({{{"nvertices", VT_BSTR}, {"AddSector", VT_R8}}, 2.0});
  const OleVariant count = Sector(0).Get("NVertices");
  ASSERT_EQ(count.Type(), VT_BSTR) << "member names compare without regard to case";
  // The count arrives as the text 8, and ToInt32 turns it back into a number.
  EXPECT_EQ(ToInt32(count), 8);
  EXPECT_EQ(Sector(0).Get("GetSurface", kRightFace).Get("NVertices").Type(), VT_BSTR) << "a surface's count too";
  EXPECT_EQ(Sector(0).Get("NSurfaces").Type(), VT_I4) << "other members answer as ever";
  double nx = 7, ny = 7, nz = 7;
  Sector(0).Get("GetSurface", kRightFace).Call("GetNormal", Ref(nx), Ref(ny), Ref(nz));
  // The right face's normal of -1, 0, 0 is stretched by the dialect's length of 2.
  EXPECT_EQ((Vec3{nx, ny, nz}), (Vec3{-2, 0, 0}));
  EXPECT_EQ(app.Get("Level").Get("AddSector").Type(), VT_R8);
  // An answer that does not convert fails the call, saying so.
  editor.SetDialect({{{"Level", VT_I4}}, 1.0});
  // Level answers with an object, which has no form as a 32-bit integer. The new dialect replaced
  // the earlier one whole.
  EXPECT_NE(ErrorOf([&] { (void)app.Get("Level"); }).find("does not convert to i4"), std::string::npos);
}

TEST_F(EditorAutomation, SendKeyAdjoinsTheCurrentSurfaceInMapModeOne) {
  // Reads the level afresh at each call, since the key presses in between may change the adjoin.
  const auto adjoined = [&] { return editor.GetLevel().GetSurface({1, kLeftFace}).adjoin; };
  // The adjoining case has to stay last: an adjoin stays in the level from one round to the next,
  // so a case expecting none would fail after it, and the checks below the loop need it in place.
  const struct {
    const char* label;
    int32_t mapMode, shift, key;
    bool adjoins;
  } cases[] = {
      {"map mode 0", 0, 0, 65, false},
      {"map mode 2", 2, 0, 65, false},
      {"another key", 1, 0, 66, false},
      {"with shift", 1, 1, 65, false},
      {"the adjoin key in map mode 1", 1, 0, 65, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    app.Put("MapMode", c.mapMode);
    app.Call("SetCurSF", 1, kLeftFace);
    app.Call("SendKey", c.shift, c.key);
    EXPECT_EQ(adjoined().has_value(), c.adjoins);
  }
  // One key press links both sides: the surface that was current points at its partner, and the
  // partner points back.
  EXPECT_EQ(adjoined(), (SurfaceRef{0, kRightFace}));
  EXPECT_EQ(editor.GetLevel().GetSurface({0, kRightFace}).adjoin, (SurfaceRef{1, kLeftFace}));

  app.Call("SetCurSF", 1, 0);  // the bottom face: no partner; nothing changes, no error
  app.Call("SendKey", 0, 65);
  EXPECT_FALSE(editor.GetLevel().GetSurface({1, 0}).adjoin);
}

// A sector made through automation, as the tool makes one, adjoins the face it was built against.
TEST_F(EditorAutomation, ASectorBuiltByCallsAdjoinsAfterItsUpdates) {
  const OleVariant level = app.Get("Level");
  // The index comes from the editor and is 2 here, after the two boxes; it is passed on by
  // reference wherever the sector is named.
  int32_t s = ToInt32(level.Get("AddSector"));
  const OleVariant sector = level.Get("GetSector", Ref(s));
  // Box 1's right face at x = 2, its corners in the opposite order.
  for (Vec3 p : {Vec3{2, 0, 0}, Vec3{2, 1, 0}, Vec3{2, 1, 1}, Vec3{2, 0, 1}})
    sector.Call("AddVertex", Ref(p.x), Ref(p.y), Ref(p.z));
  const OleVariant face = sector.Get("GetSurface", ToInt32(sector.Get("AddSurface")));
  // Position j is the end of the list in each round, so this appends vertices 0, 1, 2 and 3 in the
  // order they were added above.
  for (int32_t j = 0; j < 4; ++j) face.Call("InsertVertex", j, j);
  face.Call("Update");
  // The adjoin key has an effect only in map mode 1 and acts on the current surface, so both are
  // set before the key is sent.
  app.Put("MapMode", 1);
  app.Call("SetCurSF", Ref(s), 0);
  app.Call("SendKey", 0, 65);
  EXPECT_EQ(editor.GetLevel().GetSurface({s, 0}).adjoin, (SurfaceRef{1, kRightFace}));
}

// Each message starts with the member's name, then gives the offending value and the limit it
// broke, except for the unknown name, which never reaches a member. The texts are compared whole,
// so a change of wording in the editor has to be made here too.
TEST_F(EditorAutomation, WrongCallsAnswerWithADescription) {
  const OleVariant sector = Sector(0);
  const OleVariant surface = sector.Get("GetSurface", 0);
  double x = 0;
  // The index cases use the first value past the end or a negative one: a level of two sectors has
  // indexes 0 and 1, so 2 is refused. Arguments are numbered from 1 in the messages, which makes
  // y, the second of GetNormal, argument 2.
  const struct {
    const char* label;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"sector index", [&] { (void)app.Get("Level").Get("GetSector", 2); },
       "GetSector: sector index 2 is out of range (the level has 2 sectors)"},
      {"surface index", [&] { (void)sector.Get("GetSurface", -1); },
       "GetSurface: surface index -1 is out of range (sector 0 has 6 surfaces)"},
      {"vertex index", [&] { sector.Call("GetVertex", 8, Ref(x), Ref(x), Ref(x)); },
       "GetVertex: vertex index 8 is out of range (sector 0 has 8 vertices)"},
      {"surface position", [&] { (void)surface.Get("GetVertex", 4); },
       "GetVertex: position 4 is out of range (surface 0 of sector 0 has 4 vertices)"},
      {"insert position", [&] { surface.Call("InsertVertex", 9, 0); },
       "InsertVertex: position 9 is out of range (surface 0 of sector 0 has 4 vertices)"},
      {"selection position", [&] { (void)app.Get("GetSelectedSC", 2); },
       "GetSelectedSC: selection position 2 is out of range (2 sectors are selected)"},
      {"current surface", [&] { app.Call("SetCurSF", 1, 6); },
       "SetCurSF: surface index 6 is out of range (sector 1 has 6 surfaces)"},
      {"selection kind", [&] { (void)app.Get("NMultiSelected", 1); },
       "NMultiSelected: only the sector selection (0) is kept, not 1"},
      {"too few arguments", [&] { sector.Call("GetVertex", 0, Ref(x), Ref(x)); },
       "GetVertex: takes 4 arguments, not 3"},
      {"too many arguments", [&] { (void)app.Get("CurSC", 0); }, "CurSC: takes 0 arguments, not 1"},
      {"output by value", [&] { surface.Call("GetNormal", Ref(x), 0, Ref(x)); },
       "GetNormal: argument 2 (y) must be a double variable passed by reference (VT_BYREF|VT_R8)"},
      {"unknown member", [&] { (void)app.Get("Colour"); }, "Method 'Colour' not supported by automation object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorOf(c.call), c.message);
  }
  // The refused calls left the model as it was: still two sectors, and no vertex added by the
  // insertion at position 9.
  EXPECT_EQ(editor.GetLevel().SectorCount(), 2);
  EXPECT_EQ(editor.GetLevel().GetSurface({0, 0}).vertices.size(), 4u);
}

TEST_F(EditorAutomation, NamesResolveWithoutRegardToCase) {
  EXPECT_EQ(ToInt32(app.Get("cursc")), 1);
  EXPECT_EQ(ToInt32(app.Get("LEVEL").Get("addsector")), 2);
  // The log holds the member's own spelling, not the one the client used, so a test can search it
  // for one form of the name.
  EXPECT_EQ(editor.Log().Calls().back().member, "AddSector");
}

// Arguments of every kind that converts are accepted, by value or by reference.
TEST_F(EditorAutomation, ArgumentsConvertFromOtherKinds) {
  const OleVariant level = app.Get("Level");
  // RefTo stores the addresses of these two variables, so they have to outlive the table and every
  // call made from it.
  LONG byRef = 1;
  double realByRef = 0.6;
  const struct {
    const char* label;
    OleVariant value;                 // passed by value...
    std::optional<VARIANTARG> byRef;  // ...unless this reference is given
    HRESULT hr;
    std::string description;  // up to the platform's text for the conversion's failure
  } cases[] = {
      {"i4", ParseVariant("i4:1"), {}, S_OK, ""},
      {"i4 by reference", {}, testing::RefTo(byRef), S_OK, ""},
      {"r8 rounds to the nearest", ParseVariant("r8:0.6"), {}, S_OK, ""},
      {"r8 by reference", {}, testing::RefTo(realByRef), S_OK, ""},
      {"i2", ParseVariant("i2:1"), {}, S_OK, ""},
      {"text", ParseVariant("str:1"), {}, S_OK, ""},
      {"text that is no number",
       ParseVariant("str:one"),
       {},
       DISP_E_EXCEPTION,
       "GetSector: argument 1 (index) does not convert to a whole number ("},
      {"too large",
       ParseVariant("r8:1e10"),
       {},
       DISP_E_EXCEPTION,
       "GetSector: argument 1 (index) does not convert to a whole number ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A view shares whatever the variant points at, such as the text of a string, and the table
    // keeps that alive during the call.
    const testing::Outcome out =
        testing::Invoke(level.Dispatch(), "GetSector", {c.byRef.value_or(testing::View(c.value))});
    EXPECT_EQ(out.hr, c.hr);
    // Compares only as many characters as the row gives. For the rows that succeed that is none;
    // for the failures it stops at the opening bracket, after which the platform's own text
    // follows.
    EXPECT_EQ(out.description.substr(0, c.description.size()), c.description);
    if (out.hr == S_OK) {
      EXPECT_EQ(ToInt32(out.result.Get("NVertices")), 8);
    }
  }
  EXPECT_EQ(byRef, 1);
  // Coordinates convert as well.
  const OleVariant sector = Sector(0);
  // An integer, a text and a single-precision number, all becoming doubles. The fraction in the r4
  // is a power of two, so it widens without a rounding error.
  const OleVariant x = ParseVariant("i4:3"), y = ParseVariant("str:2.5"), z = ParseVariant("r4:0.5");
  // Has to succeed before the test goes on, because vertex 8 exists only once this call has added
  // it to the box's eight.
  ASSERT_EQ(testing::Invoke(sector.Dispatch(), "AddVertex", {testing::View(x), testing::View(y), testing::View(z)}).hr,
            S_OK);
  EXPECT_EQ(editor.GetLevel().GetVertex(0, 8), (Vec3{3, 2.5, 0.5}));
}

// These codes come from the IDispatch contract itself: the flags, the named arguments and the
// interface id are judged apart from what a member does.
TEST_F(EditorAutomation, DispatchProtocolErrors) {
  const OleVariant one = ParseVariant("i4:1");
  // The values in how follow RawCall's order: flags, whether a result is wanted, whether the last
  // argument is named as the value of a put, and whether it goes under another name.
  const struct {
    const char* label;
    const char* member;
    std::vector<VARIANTARG> args;
    testing::RawCall how;
    HRESULT hr;
  } cases[] = {
      {"put to a method", "CurSC", {testing::View(one)}, {DISPATCH_PROPERTYPUT, false, true}, DISP_E_MEMBERNOTFOUND},
      {"put without the named argument",
       "MapMode",
       {testing::View(one)},
       {DISPATCH_PROPERTYPUT, false, false},
       DISP_E_PARAMNOTFOUND},
      {"no call flags", "CurSC", {}, {0, true}, DISP_E_MEMBERNOTFOUND},
      {"named argument to a method",
       "GetSelectedSC",
       {testing::View(one)},
       {DISPATCH_METHOD, true, false, true},
       DISP_E_NONAMEDARGS},
      {"unknown name", "Colour", {}, {}, DISP_E_UNKNOWNNAME},
      {"property get", "CurSC", {}, {DISPATCH_PROPERTYGET}, S_OK},
      {"method without a result", "CurSC", {}, {DISPATCH_METHOD, false}, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // For the unknown name, testing::Invoke returns the code of the failed lookup and never gets
    // as far as IDispatch::Invoke.
    EXPECT_EQ(testing::Invoke(app.Dispatch(), c.member, c.args, c.how).hr, c.hr);
  }
  // The put without its named argument was refused, so the map mode keeps its starting value.
  EXPECT_EQ(editor.MapMode(), 0);

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // Called directly, because testing::Invoke takes its id from a lookup and could not send one
  // that belongs to no member.
  EXPECT_EQ(app.Dispatch()->Invoke(999, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // The interface id is reserved in IDispatch::Invoke and has to be IID_NULL; another one is
  // refused.
  EXPECT_EQ(app.Dispatch()->Invoke(1, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

// What a call throws reaches its client as the real editor would answer it; what is no error of the
// editor's (the harness breaking off a run) goes on to the caller.
TEST_F(EditorAutomation, WhatACallThrowsIsAnsweredAsAnError) {
  // Has no base class, so a handler for std::exception does not catch it and it stands for
  // something that is not an error of the editor's.
  struct Thrown {};
  const struct {
    const char* label;
    std::function<void()> raise;
    HRESULT hr;
    std::string description;  // in the exception information and the log
  } cases[] = {
      {"an error of the level", [] { throw LevelError("no such sector"); }, DISP_E_EXCEPTION, "CurSC: no such sector"},
      {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, ""},
      {"any other standard exception", [] { throw std::runtime_error("disk full"); }, DISP_E_EXCEPTION, "disk full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The hook runs while the editor is handling the call, so what it throws takes the same way
    // out as an error from a member. The return only satisfies the declared type, as each raise
    // throws first. The hook refers to this round's c, so every round installs its own before
    // calling.
    editor.Faults().AnswerWith([&](std::string_view) -> std::optional<Action> {
      c.raise();
      return std::nullopt;
    });
    const testing::Outcome out = testing::Invoke(app.Dispatch(), "CurSC", {});
    EXPECT_EQ(out.hr, c.hr);
    // Only the level's error gets the member's name put in front; another standard exception
    // passes on its text alone, and running out of memory has a code of its own and no text.
    EXPECT_EQ(out.description, c.description);
    EXPECT_EQ(editor.Log().Calls().back().outcome, c.hr);
    EXPECT_EQ(editor.Log().Calls().back().description, c.description);
  }
  editor.Faults().AnswerWith([](std::string_view) -> std::optional<Action> { throw Thrown{}; });
  EXPECT_THROW(testing::Invoke(app.Dispatch(), "CurSC", {}), Thrown);
}

// Two counts are compared: LiveObjects counts objects, while ReferencesByObject adds up the
// references of all objects that share a name.
TEST_F(EditorAutomation, LiveObjectsCountEveryReferenceUntilReleased) {
  using Held = std::map<std::string, uint64_t>;
  EXPECT_EQ(editor.LiveObjects(), 1);
  EXPECT_EQ(editor.ReferencesByObject(), (Held{{"app", 1}}));
  {
    const OleVariant level = app.Get("Level");
    const OleVariant sector = level.Get("GetSector", 0);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is held for its reference
    const OleVariant copy = sector;  // one more reference to the same object
    const OleVariant surface = sector.Get("GetSurface", 0);
    const OleVariant again = level.Get("GetSector", 0);  // another object for the same sector
    // The application, the level, two objects for sector 0 and one surface make five. The copy
    // adds a reference but no object.
    EXPECT_EQ(editor.LiveObjects(), 5);
    // Sector 0 has three references under one name: two on the first object, from sector and copy,
    // and one on the second, from again.
    EXPECT_EQ(editor.ReferencesByObject(), (Held{{"app", 1}, {"level", 1}, {"sector[0]", 3}, {"surface[0:0]", 1}}));
    EXPECT_NE(ErrorOf([&] { (void)level.Get("GetSector", 5); }), "");
    EXPECT_EQ(editor.LiveObjects(), 5) << "a failed call makes no object";
    // Has to be paired with the Release below; no variant owns this reference, so the object would
    // otherwise stay alive past the end of the test.
    sector.Dispatch()->AddRef();
    EXPECT_EQ(editor.ReferencesByObject().at("sector[0]"), 4u) << "a reference taken by hand counts too";
    sector.Dispatch()->Release();
  }
  EXPECT_EQ(editor.LiveObjects(), 1);
  EXPECT_EQ(editor.ReferencesByObject(), (Held{{"app", 1}}));
}

TEST(EditorListeners, HearOfChangesAndOfTheLastRelease) {
  Editor editor(testing::TwoBoxes());
  int changes = 0, lastReleases = 0;
  editor.OnChange([&] { ++changes; });
  editor.OnLastRelease([&] { ++lastReleases; });
  {
    // Held in an inner block so that its release, and with it the last-release notice, comes
    // before the final check.
    const OleVariant app = editor.Application();
    const OleVariant sector = app.Get("Level").Get("GetSector", 0);
    (void)sector.Get("NVertices");
    (void)app.Get("MapMode");
    EXPECT_EQ(changes, 0) << "reading changes nothing";
    app.Put("MapMode", 1);
    sector.Call("Update");
    app.Call("SetCurSF", 1, 0);
    // The put, the Update and the SetCurSF count once each.
    EXPECT_EQ(changes, 3);
    // The level object from the chained call above is already released, yet this stays 0: the
    // notice waits until no object at all is held.
    EXPECT_EQ(lastReleases, 0);
  }
  EXPECT_EQ(lastReleases, 1);
}

// A client may hold an object longer than the editor that made it, so the sector must still be
// able to reach its data once the Editor has been destroyed.
TEST(EditorLifetime, ObjectsOutliveTheirEditorSafely) {
  OleVariant sector;
  {
    Editor editor(testing::TwoBoxes());
    // The application and level objects are temporaries released at the end of this statement,
    // which leaves the sector as the only one held.
    sector = editor.Application().Get("Level").Get("GetSector", 1);
  }
  EXPECT_EQ(ToInt32(sector.Get("NSurfaces")), 6);
}

}  // namespace
}  // namespace simulator
