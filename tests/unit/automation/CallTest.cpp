// Late-bound calls as the server sees them, their results, and every way they fail.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/OleVariant.h"
#include "tests/support/ScriptedDispatch.h"
#include "tests/support/SystemText.h"

namespace {

using automation::AutomationError;
using automation::OleVariant;
using automation::Ref;
using testing_support::RaiseException;
using testing_support::ScriptedDispatch;
using testing_support::SeenArg;
using testing_support::SystemText;

constexpr VARTYPE kI4Ref = VT_BYREF | VT_I4;
constexpr VARTYPE kR8Ref = VT_BYREF | VT_R8;

// The caller's variables that by-reference arguments point at.
struct Variables {
  int32_t index = 7;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The number and null pointer match what ScriptedDispatch records for a VT_I4 argument without
// VT_BYREF.
SeenArg Value(LONG v) { return {VT_I4, v, nullptr}; }
// The number stays 0 because the server reads lVal only when the kind is exactly VT_I4; a
// by-reference argument is told by its address.
SeenArg RefTo(VARTYPE vt, const void* p) { return {vt, 0, p}; }

// One call and what the server must record for it. The expected arguments come from a function,
// not a list, because by-reference ones hold addresses inside the Variables object that the test
// makes afresh for each row.
struct CallRow {
  const char* label;
  const char* member;
  std::function<void(const OleVariant&, Variables&)> call;
  WORD flags;
  std::function<std::vector<SeenArg>(const Variables&)> args;  // as the server receives them
  std::vector<DISPID> namedArgs;
  bool resultPassed;
};

const std::vector<CallRow>& CallRows() {
  static const std::vector<CallRow> rows = {
      {"used result, no arguments",
       "Level",
       [](const OleVariant& t, Variables&) { (void)t.Get("Level"); },
       DISPATCH_METHOD | DISPATCH_PROPERTYGET,
       [](const Variables&) { return std::vector<SeenArg>{}; },
       {},
       true},
      {"used result, constant by value",
       "NMultiSelected",
       [](const OleVariant& t, Variables&) { (void)t.Get("NMultiSelected", 0); },
       DISPATCH_METHOD,
       [](const Variables&) { return std::vector{Value(0)}; },
       {},
       true},
      {"used result, variable by reference",
       "GetSector",
       [](const OleVariant& t, Variables& v) { (void)t.Get("GetSector", Ref(v.index)); },
       DISPATCH_METHOD,
       [](const Variables& v) { return std::vector{RefTo(kI4Ref, &v.index)}; },
       {},
       true},
      {"no result, integer and doubles by reference, last first",
       "GetVertex",
       [](const OleVariant& t, Variables& v) { t.Call("GetVertex", Ref(v.index), Ref(v.x), Ref(v.y), Ref(v.z)); },
       DISPATCH_METHOD,
       [](const Variables& v) {
         // COM passes arguments in reverse, so z comes first and index last.
         return std::vector{RefTo(kR8Ref, &v.z), RefTo(kR8Ref, &v.y), RefTo(kR8Ref, &v.x), RefTo(kI4Ref, &v.index)};
       },
       {},
       false},
      {"no result, expressions by value, last first",
       "InsertVertex",
       [](const OleVariant& t, Variables&) {
         const int32_t n = 10, j = 3;
         t.Call("InsertVertex", j, n - 1 - j);
       },
       DISPATCH_METHOD,
       [](const Variables&) {
         // With n = 10 and j = 3 the second argument is 10 - 1 - 3 = 6, and being last it comes
         // first here.
         return std::vector{Value(6), Value(3)};
       },
       {},
       false},
      {"no result, by reference and by value mixed",
       "SetCurSF",
       [](const OleVariant& t, Variables& v) { t.Call("SetCurSF", Ref(v.index), 2); },
       DISPATCH_METHOD,
       [](const Variables& v) {
         return std::vector{Value(2), RefTo(kI4Ref, &v.index)};
       },
       {},
       false},
      {"no result, no arguments",
       "Update",
       [](const OleVariant& t, Variables&) { t.Call("Update"); },
       DISPATCH_METHOD,
       [](const Variables&) { return std::vector<SeenArg>{}; },
       {},
       false},
      {"property write",
       "MapMode",
       [](const OleVariant& t, Variables&) { t.Put("MapMode", 1); },
       DISPATCH_PROPERTYPUT,
       [](const Variables&) { return std::vector{Value(1)}; },
       {DISPID_PROPERTYPUT},
       false},
  };
  return rows;
}

class CallTest : public ::testing::Test {
protected:
  // The members have no handlers, so Invoke answers S_OK for them. Tests that need an answer
  // define the name again, which keeps its DISPID.
  void SetUp() override {
    for (const char* name :
         {"Level", "NMultiSelected", "GetSector", "GetVertex", "InsertVertex", "SetCurSF", "Update", "MapMode"})
      server.Define(name);
  }
  // Runs after the test body's variants are destroyed, so just the test's own reference may
  // remain.
  void TearDown() override { EXPECT_EQ(server.References(), 1u) << "the call layer kept or lost a reference"; }

  ScriptedDispatch server;
};

TEST_F(CallTest, EachCallReachesTheServerAsSpecified) {
  for (const CallRow& row : CallRows()) {
    SCOPED_TRACE(row.label);
    // The rows share one server whose records pile up, so each row is judged by the difference.
    const std::size_t before = server.Calls().size();
    const int lookupsBefore = server.NameLookups();
    Variables variables;
    {
      // The inner block ends the target's life before the reference count is checked for this row.
      const OleVariant target(&server);
      row.call(target, variables);
    }
    ASSERT_EQ(server.Calls().size(), before + 1);
    const auto& seen = server.Calls().back();
    EXPECT_EQ(seen.member, server.IdOf(row.member));
    EXPECT_EQ(seen.flags, row.flags);
    // Compares kinds, numbers and addresses, so a by-reference argument must point at the caller's
    // own variable; a pointer to a copy would fail.
    EXPECT_EQ(seen.args, row.args(variables));
    EXPECT_EQ(seen.namedArgs, row.namedArgs);
    EXPECT_EQ(seen.resultPassed, row.resultPassed);
    EXPECT_EQ(server.NameLookups(), lookupsBefore + 1);
    EXPECT_EQ(server.References(), 1u);
  }
}

// Three calls must give three lookups: the call layer may not remember a DISPID from one call to
// the next.
TEST_F(CallTest, NameIsResolvedOnEveryCall) {
  const OleVariant target(&server);
  for (int i = 0; i < 3; ++i) target.Call("Update");
  EXPECT_EQ(server.NameLookups(), 3);
}

TEST_F(CallTest, ServerWritesReachTheCallersVariables) {
  // Replaces the empty handler from SetUp. Refusing any index but 7 proves that the value can be
  // read through the pointer, while the three writes below go straight into the caller's doubles.
  server.Define("GetVertex", [](DISPPARAMS& p, VARIANT*, EXCEPINFO*) {
    // rgvarg holds z, y, x, index.
    if (*p.rgvarg[3].plVal != 7) return E_INVALIDARG;
    *p.rgvarg[2].pdblVal = 1.5;
    *p.rgvarg[1].pdblVal = -2.25;
    *p.rgvarg[0].pdblVal = 1e300;
    return S_OK;
  });
  server.Define("Renumber", [](DISPPARAMS& p, VARIANT*, EXCEPINFO*) {
    *p.rgvarg[0].plVal = 9;
    return S_OK;
  });
  const OleVariant target(&server);
  Variables v;
  target.Call("GetVertex", Ref(v.index), Ref(v.x), Ref(v.y), Ref(v.z));
  EXPECT_EQ(v.index, 7) << "a by-reference integer the server leaves alone comes back unchanged";
  EXPECT_EQ(v.x, 1.5);
  EXPECT_EQ(v.y, -2.25);
  EXPECT_EQ(v.z, 1e300);

  target.Call("Renumber", Ref(v.index));
  EXPECT_EQ(v.index, 9);
}

// Follows the count of one object through a result: 1 at the start, 2 while held has it, still 2
// after held receives it again, 3 with the copy, and 1 once both are gone.
TEST_F(CallTest, ResultsAreOwnedByTheReturnedVariant) {
  ScriptedDispatch level;
  level.Define("NSectors", [](DISPPARAMS&, VARIANT* result, EXCEPINFO*) {
    result->vt = VT_I4;
    result->lVal = 42;
    return S_OK;
  });
  server.Define("Level", [&level](DISPPARAMS&, VARIANT* result, EXCEPINFO*) {
    // The reference taken here belongs to the result, and the variant that receives it must
    // release it.
    level.AddRef();
    result->vt = VT_DISPATCH;
    result->pdispVal = &level;
    return S_OK;
  });
  const OleVariant app(&server);
  {
    OleVariant held = app.Get("Level");
    EXPECT_EQ(held.Dispatch(), &level);
    EXPECT_EQ(level.References(), 2u);
    EXPECT_EQ(automation::ToInt32(held.Get("NSectors")), 42);

    // The new result brings the count to 3 until the reference held before is released; a variant
    // that forgot to release it would leave 3.
    held = app.Get("Level");  // receiving into a variant that holds an object releases the old one
    EXPECT_EQ(level.References(), 2u);
    OleVariant copy = held;
    EXPECT_EQ(level.References(), 3u);
  }
  EXPECT_EQ(level.References(), 1u);
}

// ---- Failures -------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE FillInLater(EXCEPINFO* exception) {
  // Reached through pfnDeferredFillIn once Invoke has returned DISP_E_EXCEPTION; before that the
  // description is still null.
  exception->bstrDescription = SysAllocString(OLESTR("Filled in later."));
  exception->scode = E_FAIL;
  return S_OK;
}

// What the member answers, and the text and code that the raised error must carry.
struct FailureRow {
  const char* label;
  ScriptedDispatch::Handler handler;  // the answer of member "Fails"
  std::string message;
  HRESULT code;
};

// Leaves the EXCEPINFO alone, so the caller has nothing but the code to find a text by.
ScriptedDispatch::Handler Returning(HRESULT hr) {
  return [hr](DISPPARAMS&, VARIANT*, EXCEPINFO*) { return hr; };
}

// Keeps the pointer, not a copy, so the description must outlive the handler; the rows pass
// literals. The scode is E_FAIL, yet the rows expect DISP_E_EXCEPTION: the error carries the code
// Invoke returned.
ScriptedDispatch::Handler Raising(const OLECHAR* description) {
  return [description](DISPPARAMS&, VARIANT*, EXCEPINFO* e) { return RaiseException(e, description, E_FAIL); };
}

TEST_F(CallTest, FailedInvokeRaisesTheFirstAvailableText) {
  // Where the message comes from, in order: the server's description with stops and white space
  // cut from its end, then the system's text, then the bare code in hex. Thus "v. 2.5 ..\t" loses
  // the tab, both dots and the blank but keeps its inner dots, and " . \r\n" is cut to nothing and
  // falls through.
  const std::vector<FailureRow> rows = {
      {"description with trailing full stop, blank and line end", Raising(OLESTR("Sector 12 not found. \r\n")),
       "Sector 12 not found", DISP_E_EXCEPTION},
      {"description trimmed of dots and tabs only at its end", Raising(OLESTR("v. 2.5 ..\t")), "v. 2.5",
       DISP_E_EXCEPTION},
      {"empty description falls through to the system text", Raising(OLESTR("")), SystemText(DISP_E_EXCEPTION),
       DISP_E_EXCEPTION},
      {"description of blanks and stops only falls through", Raising(OLESTR(" . \r\n")), SystemText(DISP_E_EXCEPTION),
       DISP_E_EXCEPTION},
      {"no description at all", Returning(DISP_E_EXCEPTION), SystemText(DISP_E_EXCEPTION), DISP_E_EXCEPTION},
      {"deferred fill-in is honoured",
       [](DISPPARAMS&, VARIANT*, EXCEPINFO* e) {
         e->pfnDeferredFillIn = &FillInLater;
         return DISP_E_EXCEPTION;
       },
       "Filled in later", DISP_E_EXCEPTION},
      {"member not found", Returning(DISP_E_MEMBERNOTFOUND), SystemText(DISP_E_MEMBERNOTFOUND), DISP_E_MEMBERNOTFOUND},
      {"type mismatch", Returning(DISP_E_TYPEMISMATCH), SystemText(DISP_E_TYPEMISMATCH), DISP_E_TYPEMISMATCH},
      {"wrong argument count", Returning(DISP_E_BADPARAMCOUNT), SystemText(DISP_E_BADPARAMCOUNT), DISP_E_BADPARAMCOUNT},
      {"unspecified failure", Returning(E_FAIL), SystemText(E_FAIL), E_FAIL},
      {"server gone", Returning(RPC_E_DISCONNECTED), SystemText(RPC_E_DISCONNECTED), RPC_E_DISCONNECTED},
      {"code without a system text", Returning(static_cast<HRESULT>(0x80041234)), "OLE error 80041234",
       static_cast<HRESULT>(0x80041234)},
      {"a success code other than S_OK still fails", Returning(S_FALSE), SystemText(S_FALSE), S_FALSE},
      {"failure after the server filled the result",
       [this](DISPPARAMS&, VARIANT* result, EXCEPINFO*) {
         // A result is passed for Get but not for Call or Put. The reference added here must be
         // released although the call fails, or the count below would be 3.
         if (result) {
           server.AddRef();
           result->vt = VT_DISPATCH;
           result->pdispVal = &server;
         }
         return E_FAIL;
       },
       SystemText(E_FAIL), E_FAIL},
  };
  const OleVariant target(&server);
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.label);
    // Defining the name again swaps the handler under the same DISPID, so one target serves all
    // rows.
    server.Define("Fails", row.handler);
    // The same failure is provoked through a read, a call and a property write, which must report
    // it alike.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { (void)target.Get("Fails"); }, [&] { target.Call("Fails", 1); }, [&] { target.Put("Fails", 1); }}) {
      try {
        call();
        ADD_FAILURE() << "no error raised";
      } catch (const AutomationError& error) {
        EXPECT_EQ(error.Message(), row.message);
        EXPECT_EQ(error.Code(), row.code);
      }
      EXPECT_EQ(server.References(), 2u);  // the test's own and target's
    }
  }
}

// A name the server does not know, in either of the codes servers give for it, names the member; a lookup
// that fails for another reason (the server has gone, say) is told by its code. No Invoke follows.
TEST_F(CallTest, AFailedNameLookupIsToldAndNoInvokeFollows) {
  // The first two rows must name the member in the message; the third must give the system's text,
  // since the name was not at fault.
  const struct {
    const char* label;
    const char* name;
    HRESULT lookupFailure;  // S_OK: the lookup fails only because the server has no such member
    std::string message;
    HRESULT code;
  } rows[] = {
      {"unknown name", "GetSecter", S_OK, "Method 'GetSecter' not supported by automation object", DISP_E_UNKNOWNNAME},
      {"member not found", "Update", DISP_E_MEMBERNOTFOUND, "Method 'Update' not supported by automation object",
       DISP_E_MEMBERNOTFOUND},
      {"server gone", "Update", RPC_E_DISCONNECTED, SystemText(RPC_E_DISCONNECTED), RPC_E_DISCONNECTED},
  };
  const OleVariant target(&server);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // The setting lasts until the next row changes it; S_OK leaves the lookup to the table of
    // names.
    server.FailNameLookups(row.lookupFailure);
    try {
      target.Call(row.name, 1);
      ADD_FAILURE() << "no error raised";
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.Message(), row.message);
      EXPECT_EQ(error.Code(), row.code);
    }
    // No row gets as far as Invoke, so the record stays empty over the whole loop and needs no
    // count taken before.
    EXPECT_TRUE(server.Calls().empty()) << "Invoke must not follow a failed name lookup";
  }
}

// Tries a variant of no kind, one of the dispatch kind with a null pointer, and one holding the
// number 5. All three must raise the tool's own error.
TEST_F(CallTest, TargetWithoutAnObjectFailsBeforeAnyCall) {
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 5;
  const std::vector<std::pair<const char*, OleVariant>> targets = {
      {"empty", OleVariant()},
      {"null dispatch", OleVariant(static_cast<IDispatch*>(nullptr))},
      {"integer", OleVariant::Adopt(number)},
  };
  for (const auto& row : targets) {
    SCOPED_TRACE(row.first);
    const OleVariant& target = row.second;
    EXPECT_THAT(
        [&] { target.Call("Update"); },
        ::testing::ThrowsMessage<AutomationError>(::testing::StrEq("Variant does not reference an automation object")));
    EXPECT_THROW((void)target.Get("Level"), AutomationError);
    EXPECT_THROW(target.Put("MapMode", 0), AutomationError);
  }
  // Not even a name was looked up, so the target is checked before the server is asked anything.
  EXPECT_EQ(server.NameLookups(), 0);
}

}  // namespace
