#include "comserver/win32/LocalServer.h"

#include "automation/AutomationError.h"
#include "rtl/Exception.h"
#include "win32/MessageLoop.h"

namespace comserver {

LocalServer::LocalServer() {
  if (FAILED(apartment_.Result()))
    throw automation::AutomationError("Cannot initialise COM: " + automation::ErrorText(apartment_.Result()),
                                      apartment_.Result());
}

void LocalServer::Offer(const CLSID& clsid, Creator create) {
  offered_ = std::make_unique<RegisteredClass>(clsid, std::move(create), CLSCTX_LOCAL_SERVER);
}

void LocalServer::Serve(HWND window, HANDLE stop, const std::string& program) {
  const std::unique_ptr<RegisteredClass> offered = std::move(offered_);  // revoked on the way out
  if (!win32::RunMessageLoop(window, stop))
    throw rtl::Exception(program +
                         "'s message loop failed: " + automation::ErrorText(HRESULT_FROM_WIN32(GetLastError())));
}

}  // namespace comserver
