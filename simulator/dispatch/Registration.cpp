#include "simulator/dispatch/Registration.h"

#ifndef _WIN32
#include "platform/com/StandIn.h"
#endif

namespace simulator {

const comserver::ServerClass kEditorClass{kEditorProgId, kEditorClassId, "JED application (simulated editor)"};

#ifdef _WIN32

namespace {

constexpr const char* kInProcessOwner = "in-process editor";

// The class object lives in this process: the ProgID alone leads to it.
comserver::ProgIdTakeover TakeOverForThisProcess() {
  comserver::GiveBackInterruptedTakeover(kInProcessOwner);
  return comserver::ProgIdTakeover::Take(kEditorClass, "", kInProcessOwner);
}

}  // namespace

comserver::Creator ApplicationsOf(Editor& editor) {
  return [&editor](REFIID riid, void** object) { return editor.CreateApplication(riid, object); };
}

// Members are built in declaration order and destroyed in reverse, so the class object goes before
// the ProgID is given back. If registering the class throws, takeover_ is still destroyed.
InProcessServer::InProcessServer(Editor& editor)
    : takeover_(TakeOverForThisProcess()), class_(kEditorClassId, ApplicationsOf(editor), CLSCTX_INPROC_SERVER) {}

InProcessServer::~InProcessServer() = default;

#else

InProcessServer::InProcessServer(Editor& editor) {
  standin::RegisterServer(u"JED.App", kEditorClassId,
                          [&editor](REFIID riid, void** object) { return editor.CreateApplication(riid, object); });
}

InProcessServer::~InProcessServer() { standin::UnregisterServer(u"JED.App"); }

#endif

}  // namespace simulator
