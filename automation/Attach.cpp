/*
 * Turns a programmatic identifier into a live object in two COM steps, each failure thrown as an
 * AutomationError carrying that step's HRESULT.
 */
#include "automation/Attach.h"

#include "automation/OleText.h"

namespace automation {

OleVariant AttachToServer(const char* progId) {
  const OleString oleProgId = OleFromUtf8(progId);
  CLSID clsid;
  const HRESULT found = CLSIDFromProgID(oleProgId.c_str(), &clsid);
  if (FAILED(found)) throw AutomationError(ErrorText(found), found);

  ComPtr<IDispatch> dispatch;
  const HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                           reinterpret_cast<void**>(dispatch.Put()));
  if (FAILED(created)) throw AutomationError(ErrorText(created), created);
  // A success code with a null pointer would otherwise give an empty variant, which fails only at
  // its first call.
  if (!dispatch) throw AutomationError(ErrorText(E_NOINTERFACE), E_NOINTERFACE);
  return OleVariant(std::move(dispatch));
}

}  // namespace automation
