/*
 * Runs a COM local server on one thread. The constructor checks the apartment and then pins an
 * IDispatch stub, which needs that apartment; Offer registers the class object, and Serve takes it
 * over for as long as messages are pumped.
 */
#include "comserver/win32/LocalServer.h"

#include "automation/AutomationError.h"
#include "automation/ComPtr.h"
#include "comserver/ComObject.h"
#include "rtl/Exception.h"
#include "win32/MessageLoop.h"

namespace comserver {

namespace {

// An automation object that knows no names: it only holds the stub that keeps IDispatch registered.
class Anchor final : public DispatchObject {
public:
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

}  // namespace

LocalServer::LocalServer() {
  if (FAILED(apartment_.Result()))
    throw automation::AutomationError("Cannot initialise COM: " + automation::ErrorText(apartment_.Result()),
                                      apartment_.Result());
  // The local pointer ends with this constructor; the table-strong marshal holds its own reference
  // and keeps the anchor alive.
  const automation::ComPtr<IDispatch> anchor(new Anchor);
  dispatchStub_ = std::make_unique<KeptStub>(anchor.Get(), IID_IDispatch);
}

void LocalServer::Offer(const CLSID& clsid, Creator create) {
  offered_ = std::make_unique<RegisteredClass>(clsid, std::move(create), CLSCTX_LOCAL_SERVER);
}

void LocalServer::Serve(HWND window, HANDLE stop, const std::string& program) {
  // Ownership moves to a local so that a return and a throw both revoke. offered_ is empty
  // afterwards, so serving clients again takes another Offer.
  const std::unique_ptr<RegisteredClass> offered = std::move(offered_);  // revoked on the way out
  if (!win32::RunMessageLoop(window, stop))
    throw rtl::Exception(program +
                         "'s message loop failed: " + automation::ErrorText(HRESULT_FROM_WIN32(GetLastError())));
}

}  // namespace comserver
