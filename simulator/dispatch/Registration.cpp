#include "simulator/dispatch/Registration.h"

#include <thread>

#include "automation/Attach.h"
#include "automation/AutomationError.h"
#include "rtl/SteadyClock.h"

#ifdef _WIN32
#include "simulator/dispatch/win32/ClassObject.h"
#else
#include "platform/com/StandIn.h"
#endif

namespace simulator {

const ServerClass kEditorClass{kEditorProgId, kEditorClassId, "JED application (simulated editor)"};

#ifdef _WIN32

namespace {

constexpr const char* kInProcessOwner = "in-process editor";

// The class object lives in this process: the ProgID alone leads to it.
ProgIdTakeover TakeOverForThisProcess() {
  GiveBackInterruptedTakeover(kInProcessOwner);
  return ProgIdTakeover::Take(kEditorClass, "", kInProcessOwner);
}

}  // namespace

InProcessServer::InProcessServer(Editor& editor)
    : takeover_(TakeOverForThisProcess()), cookie_(RegisterClassObject(editor, CLSCTX_INPROC_SERVER)) {}

InProcessServer::~InProcessServer() { CoRevokeClassObject(cookie_); }

#else

InProcessServer::InProcessServer(Editor& editor) {
  standin::RegisterServer(u"JED.App", kEditorClassId,
                          [&editor](REFIID riid, void** object) { return editor.CreateApplication(riid, object); });
}

InProcessServer::~InProcessServer() { standin::UnregisterServer(u"JED.App"); }

#endif

automation::OleVariant AttachWhenReachable(std::chrono::milliseconds patience, const char* progId) {
  const auto deadline = rtl::SteadyClock::now() + patience;
  for (;;) {
    try {
      return automation::AttachToServer(progId);
    } catch (const automation::AutomationError&) {
      if (rtl::SteadyClock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace simulator
