// The recorder's pass-through in process: the tool through it makes the calls and gets the answers it
// gets from the editor directly, the recording holds them as the editor's own log does, and objects are
// wrapped once each and numbered in the order calls name them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "automation/OleText.h"
#include "recorder/core/CallRecorder.h"
#include "recorder/core/RecordingFile.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/model/LevelFile.h"
#include "tests/support/ScriptedDispatch.h"
#include "tests/support/ToolModule.h"
#include "tests/unit/recorder/CallLogWords.h"
#include "tests/unit/recorder/ToolRun.h"

namespace recorder {
namespace {

using automation::OleVariant;

std::vector<std::string> LogLines(const simulator::CallLog& log) {
  std::vector<std::string> lines;
  for (const simulator::LoggedCall& call : log.Calls()) lines.push_back(call.Text());
  return lines;
}

class ThroughTheRecorder : public ::testing::Test {
protected:
  // One CREATE in a fresh window of the tool attached to `app`.
  void Create(OleVariant app, const Inputs& inputs) {
    module_.LetGo();
    PressCreate(module_.NewWindow(std::move(app)), inputs);
    EXPECT_TRUE(ui::headless::Boxes().empty()) << ui::headless::Boxes().front().text;
  }

  static simulator::Document Room() {
    simulator::Document room = simulator::LoadLevelFile(EDSIM_EXAMPLES "/room.json");
    for (int32_t s = 0; s < room.level.SectorCount(); ++s) room.selection.push_back(s);
    return room;
  }

  tooltest::ToolModule module_;
};

TEST_F(ThroughTheRecorder, TheToolMakesTheSameCallsAndBuildsTheSameAndTheRecordingHoldsThem) {
  const Inputs inputs{'Y', "1.5", true};
  simulator::Editor direct(Room()), recorded(Room());
  Create(direct.Application(), inputs);

  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "through-the-recorder.jsonl";
  Recording kept;
  {
    RecordingWriter writer(file);
    CallRecorder calls([&](const Call& call) {
      writer.Add(call);
      kept.calls.push_back(call);
    });
    Create(OleVariant(calls.Wrap(recorded.Application().Dispatch())), inputs);
    module_.LetGo();
    EXPECT_EQ(calls.Calls(), kept.calls.size());
    EXPECT_FALSE(calls.Failure());
  }

  EXPECT_EQ(simulator::FormatLevel(recorded.GetDocument()), simulator::FormatLevel(direct.GetDocument()));
  const std::vector<std::string> log = LogLines(recorded.Log());
  EXPECT_EQ(log, LogLines(direct.Log()));
  EXPECT_EQ(InCallLogWords(kept, log), log);
  EXPECT_EQ(ReadRecording(file).calls, kept.calls);
  EXPECT_EQ(recorded.LiveObjects(), 0) << "a wrapper kept an object of the editor";
}

// An editor that fills in the texts of its exception only when asked, as EXCEPINFO allows.
HRESULT STDMETHODCALLTYPE FillInPaperError(EXCEPINFO* exception) {
  testing_support::RaiseException(exception, OLESTR("The printer is out of paper"), E_FAIL);
  return S_OK;
}

// A server whose objects a test scripts: the same level object every time, a by-reference object written,
// exceptions, one of them filled in late.
class ScriptedEditor : public ::testing::Test {
protected:
  ScriptedEditor() : calls_([this](const Call& call) { recording_.calls.push_back(call); }) {
    level_.Define("NSectors", [](DISPPARAMS&, VARIANT* result, EXCEPINFO*) {
      result->vt = VT_I4;
      result->lVal = 6;
      return S_OK;
    });
    app_.Define("Level", [this](DISPPARAMS&, VARIANT* result, EXCEPINFO*) {
      level_.AddRef();
      result->vt = VT_DISPATCH;
      result->pdispVal = &level_;
      return S_OK;
    });
    app_.Define("FindLevel", [this](DISPPARAMS& params, VARIANT*, EXCEPINFO*) {
      level_.AddRef();
      *params.rgvarg[0].ppdispVal = &level_;
      return S_OK;
    });
    app_.Define("Save", [](DISPPARAMS&, VARIANT*, EXCEPINFO* exception) {
      return testing_support::RaiseException(exception, OLESTR("The disk is full"), E_FAIL);
    });
    app_.Define("Print", [](DISPPARAMS&, VARIANT*, EXCEPINFO* exception) {
      exception->pfnDeferredFillIn = &FillInPaperError;
      return DISP_E_EXCEPTION;
    });
  }

  testing_support::ScriptedDispatch app_, level_;
  Recording recording_;
  CallRecorder calls_;
};

TEST_F(ScriptedEditor, OneWrapperPerObjectNumberedAsCallsFirstNameIt) {
  // A client that attaches and lets go without a call leaves no number behind.
  calls_.Wrap(&app_);
  const OleVariant app(calls_.Wrap(&app_));
  const OleVariant first = app.Get("Level"), second = app.Get("Level");
  ASSERT_EQ(first.Dispatch(), second.Dispatch()) << "the same object of the editor, wrapped twice";
  EXPECT_NE(first.Dispatch(), static_cast<IDispatch*>(&level_));
  EXPECT_EQ(automation::ToInt32(first.Get("NSectors")), 6);

  IDispatch* found = nullptr;
  VARIANT byRef;
  byRef.vt = VT_BYREF | VT_DISPATCH;
  byRef.ppdispVal = &found;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR name = const_cast<LPOLESTR>(OLESTR("FindLevel"));
  ASSERT_EQ(app.Dispatch()->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  DISPPARAMS params{&byRef, nullptr, 1, 0};
  ASSERT_EQ(app.Dispatch()->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(found, first.Dispatch()) << "an object written through a by-reference argument is wrapped too";
  found->Release();

  ASSERT_EQ(recording_.calls.size(), 4u);
  EXPECT_EQ(recording_.calls[0].object, 1u);
  EXPECT_EQ(recording_.calls[0].result->object, 2u);
  EXPECT_EQ(recording_.calls[1].result->object, 2u);
  EXPECT_EQ(recording_.calls[2].object, 2u);
  EXPECT_EQ(recording_.calls[3].args.at(0).out->object, 2u);
}

TEST_F(ScriptedEditor, FailuresPassBackUnchangedAndAreRecorded) {
  const OleVariant app(calls_.Wrap(&app_));
  try {
    app.Call("Save");
    ADD_FAILURE() << "Save did not fail";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.Message(), "The disk is full");
  }
  EXPECT_THROW(app.Call("Colour"), automation::AutomationError);
  try {
    app.Call("Print");
    ADD_FAILURE() << "Print did not fail";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.Message(), "The printer is out of paper") << "the texts filled in for the recording reach the client";
  }
  calls_.Finish();

  ASSERT_EQ(recording_.calls.size(), 3u);
  const Call& save = recording_.calls[0];
  EXPECT_EQ(save.hresult, DISP_E_EXCEPTION);
  ASSERT_TRUE(save.exception);
  EXPECT_EQ(save.exception->description, "The disk is full");
  EXPECT_EQ(save.exception->scode, E_FAIL);
  const Call& colour = recording_.calls[1];
  EXPECT_EQ(colour.member, "Colour");
  EXPECT_TRUE(FAILED(colour.lookup));
  EXPECT_FALSE(colour.invoked);
  ASSERT_TRUE(recording_.calls[2].exception);
  EXPECT_EQ(recording_.calls[2].exception->description, "The printer is out of paper")
      << "texts the editor fills in late are recorded";
}

// What a client that reads puArgErr sees of a call of `member` with two arguments: the HRESULT and the
// index written (kUnwritten when none is).
constexpr UINT kUnwritten = 99;
std::pair<HRESULT, UINT> InvokeTwoArguments(IDispatch* object, const std::string& member) {
  automation::OleString name = automation::OleFromUtf8(member);
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return {E_UNEXPECTED, kUnwritten};
  VARIANTARG args[2];
  for (VARIANTARG& arg : args) {
    arg.vt = VT_I4;
    arg.lVal = 1;
  }
  DISPPARAMS params{args, nullptr, 2, 0};
  UINT argError = kUnwritten;
  const HRESULT hr = object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError);
  return {hr, argError};
}

// The argument the editor names as refused reaches the client as the editor named it, and is recorded
// with the two failures that name one; whatever an editor writes there with another is not recorded.
TEST_F(ScriptedEditor, ARefusedArgumentIsNamedToTheClientAndRecorded) {
  const struct {
    const char* member;
    HRESULT code;
    UINT argument;
    std::optional<UINT> recorded;
  } refusals[] = {
      {"Move", DISP_E_TYPEMISMATCH, 1, 1},
      {"Turn", DISP_E_PARAMNOTFOUND, 0, 0},
      {"Rest", E_FAIL, 1, std::nullopt},
  };
  const OleVariant app(calls_.Wrap(&app_));
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.member);
    app_.DefineRefusal(r.member, r.code, r.argument);
    EXPECT_EQ(InvokeTwoArguments(app.Dispatch(), r.member), std::make_pair(r.code, r.argument));
    ASSERT_FALSE(recording_.calls.empty());
    EXPECT_EQ(recording_.calls.back().member, r.member);
    EXPECT_EQ(recording_.calls.back().argError, r.recorded);
  }
  EXPECT_EQ(recording_.calls.size(), std::size(refusals));
}

// A lookup whose Invoke never comes is recorded when its object goes: a client that quits leaves its last
// lookup in the recording at once, not at the next client's first call.
TEST_F(ScriptedEditor, ALookupAloneIsRecordedWhenItsObjectGoes) {
  {
    const OleVariant level = OleVariant(calls_.Wrap(&app_)).Get("Level");
    LPOLESTR name = const_cast<LPOLESTR>(OLESTR("NSectors"));
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(level.Dispatch()->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(recording_.calls.size(), 1u) << "the lookup waits for its Invoke while its object lives";
  }
  ASSERT_EQ(recording_.calls.size(), 2u);
  EXPECT_EQ(recording_.calls[1].member, "NSectors");
  EXPECT_EQ(recording_.calls[1].object, 2u);
  EXPECT_FALSE(recording_.calls[1].invoked);
}

TEST_F(ScriptedEditor, WhatTheSinkThrowsIsKeptAndTheCallsStillPass) {
  CallRecorder failing([](const Call&) { throw RecordingError("the disk is full"); });
  const OleVariant app(failing.Wrap(&app_));
  EXPECT_NE(app.Get("Level").Dispatch(), nullptr);
  EXPECT_NE(app.Get("Level").Dispatch(), nullptr) << "a call after the sink failed";
  EXPECT_EQ(failing.Failure(), "the disk is full");
  EXPECT_EQ(failing.Calls(), 2u);
}

}  // namespace
}  // namespace recorder
