// The replayer: calls made as recorded get the recorded answers; the first that differs, and every call
// after it, gets an error naming its position and both calls; and the verdict says how the replay went.

#include <gtest/gtest.h>

#include <functional>

#include "automation/AutomationError.h"
#include "automation/ComPtr.h"
#include "automation/OleText.h"
#include "recorder/core/CallRecorder.h"
#include "recorder/core/Replayer.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/model/Boxes.h"
#include "tests/unit/recorder/Values.h"

namespace recorder {
namespace {

using automation::OleVariant;
using automation::Ref;

// What a client saw of a run of calls: the answers in order, errors by their text.
std::vector<std::string> Seen(const OleVariant& app,
                              const std::vector<std::function<std::string(const OleVariant&)>>& steps) {
  std::vector<std::string> seen;
  for (const auto& step : steps) {
    try {
      seen.push_back(step(app));
    } catch (const automation::AutomationError& e) {
      seen.push_back("error: " + e.Message());
    }
  }
  return seen;
}

std::string Vertex(const OleVariant& app, int32_t index) {
  double x = 7.0, y = 7.0, z = 7.0;
  app.Get("Level").Get("GetSector", 0).Call("GetVertex", index, Ref(x), Ref(y), Ref(z));
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
}

// A client that binds once: it looks Version up, then MapMode, each without its Invoke, and calls Version
// by the DISPID it kept; the version, or the error as Seen gives it.
std::string VersionByKeptDispid(const OleVariant& app) {
  DISPID version = DISPID_UNKNOWN, mapMode = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(OLESTR("Version")), const_cast<LPOLESTR>(OLESTR("MapMode"))};
  if (FAILED(app.Dispatch()->GetIDsOfNames(IID_NULL, &names[0], 1, 0, &version)) ||
      FAILED(app.Dispatch()->GetIDsOfNames(IID_NULL, &names[1], 1, 0, &mapMode)))
    return "a lookup failed";
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  OleVariant result;
  EXCEPINFO exception{};
  const HRESULT hr =
      app.Dispatch()->Invoke(version, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.Receive(), &exception, nullptr);
  const automation::Bstr source(exception.bstrSource), description(exception.bstrDescription);
  if (FAILED(hr)) return "error: " + automation::Utf8FromBstr(exception.bstrDescription);
  return std::to_string(automation::ToDouble(result));
}

// The steps of the recording below, twelve calls: the tool's kinds of call, two the editor fails, and two
// lookups alone and an Invoke without one.
std::vector<std::function<std::string(const OleVariant&)>> Steps(int32_t vertex) {
  return {
      [](const OleVariant& app) { return std::to_string(automation::ToDouble(app.Get("Version"))); },
      [vertex](const OleVariant& app) { return Vertex(app, vertex); },
      [](const OleVariant& app) {
        app.Put("MapMode", 1);
        return std::to_string(automation::ToInt32(app.Get("MapMode")));
      },
      [](const OleVariant& app) {
        return std::to_string(automation::ToInt32(app.Get("Level").Get("GetSector", 5).Get("NVertices")));
      },
      [](const OleVariant& app) { return std::to_string(automation::ToInt32(app.Get("Colour"))); },
      VersionByKeptDispid,
  };
}

class Replay : public ::testing::Test {
protected:
  Replay() {
    CoInitialize(nullptr);
    simulator::Editor editor;
    simulator::AddBox(editor.GetLevel(), {0, 0, 0}, {1, 2, 3});
    CallRecorder calls([this](const Call& call) { recording_.calls.push_back(call); });
    recorded_ = Seen(OleVariant(calls.Wrap(editor.Application().Dispatch())), Steps(1));
  }
  ~Replay() override { CoUninitialize(); }

  static OleVariant Client(Replayer& replayer) {
    IDispatch* app = nullptr;
    EXPECT_EQ(replayer.CreateApplication(IID_IDispatch, reinterpret_cast<void**>(&app)), S_OK);
    return OleVariant(automation::ComPtr<IDispatch>(app));
  }

  Recording recording_;
  std::vector<std::string> recorded_;
};

TEST_F(Replay, CallsAsRecordedGetTheRecordedAnswers) {
  ASSERT_EQ(recorded_.size(), 6u);
  EXPECT_EQ(recorded_[1], "1.000000 0.000000 0.000000");
  EXPECT_EQ(recorded_[3].rfind("error: GetSector: ", 0), 0u) << recorded_[3];
  EXPECT_EQ(recorded_[4], "error: Method 'Colour' not supported by automation object");
  EXPECT_EQ(recorded_[5], recorded_[0]);

  Replayer replayer(recording_);
  EXPECT_EQ(Seen(Client(replayer), Steps(1)), recorded_);
  EXPECT_TRUE(replayer.AllMatched());
  EXPECT_EQ(replayer.Verdict(), "replay: 12 of 12 calls matched");
}

// Where the editor refused an argument, the client is told which one as the recording has it, the first
// (0) as well as another.
TEST_F(Replay, ARefusedArgumentIsNamedAsRecorded) {
  const struct {
    HRESULT code;
    UINT argument;
  } refusals[] = {{DISP_E_TYPEMISMATCH, 0}, {DISP_E_PARAMNOTFOUND, 1}};
  Recording refused;
  for (const auto& r : refusals) {
    Call call = Invoked(1, "GetVertex", 7);
    call.args = {{I4(0), false, {}}, {R8(0.5), false, {}}};
    call.hresult = r.code;
    call.argError = r.argument;
    refused.calls.push_back(call);
  }
  Replayer replayer(refused);
  const OleVariant app = Client(replayer);
  for (const auto& r : refusals) {
    LPOLESTR name = const_cast<LPOLESTR>(OLESTR("GetVertex"));
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(app.Dispatch()->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    VARIANTARG args[2];
    args[0].vt = VT_R8;  // the last argument first
    args[0].dblVal = 0.5;
    args[1].vt = VT_I4;
    args[1].lVal = 0;
    DISPPARAMS params{args, nullptr, 2, 0};
    UINT argError = 99;
    EXPECT_EQ(app.Dispatch()->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError), r.code);
    EXPECT_EQ(argError, r.argument);
  }
  EXPECT_TRUE(replayer.AllMatched()) << replayer.Verdict();
}

TEST_F(Replay, TheFirstCallThatDiffersAndEveryCallAfterItAreRefusedSayingHow) {
  Replayer replayer(recording_);
  const std::vector<std::string> seen = Seen(Client(replayer), Steps(2));
  const std::string difference =
      "call 4 differs from the recording (argument 1): it expected M #3.GetVertex(1, &7.0, &7.0, &7.0), and came "
      "M #3.GetVertex(2, &7.0, &7.0, &7.0)";
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], recorded_[0]);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], "error: " + difference) << "step " << i;
  EXPECT_EQ(replayer.FirstDifference(), difference);
  EXPECT_FALSE(replayer.AllMatched());
  EXPECT_EQ(replayer.Verdict(), "replay: " + difference + "; 3 of 12 calls matched before it");
}

TEST_F(Replay, CallsTheRecordingLacksOrExpectsAreNamed) {
  {
    Replayer replayer(recording_);
    const OleVariant app = Client(replayer);
    Seen(app, {Steps(1)[0]});
    EXPECT_EQ(replayer.Verdict(),
              "replay: the recording expected call 2, MG #1.Level, and it never came; 1 of 12 calls matched");
  }
  {
    Replayer replayer(recording_);
    const OleVariant app = Client(replayer);
    Seen(app, Steps(1));
    EXPECT_EQ(Seen(app, {Steps(1)[0]}),
              std::vector<std::string>{"error: call 13 is not in the recording, which ends after 12 calls: came "
                                       "lookup #1.Version"});
  }
}

}  // namespace
}  // namespace recorder
