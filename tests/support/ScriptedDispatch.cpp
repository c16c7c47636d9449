/*
 * Answers late-bound calls from tables that a test fills in beforehand. Defining a member ties its
 * name to a DISPID and that DISPID to a handler; a caller then looks the name up through
 * GetIDsOfNames and hands the number to Invoke, which records the call and runs the handler. The
 * reference count is kept for inspection and never frees the object, so the object must outlive
 * its holders.
 */
#include "tests/support/ScriptedDispatch.h"

#include "automation/OleText.h"

namespace testing_support {

void ScriptedDispatch::Define(const std::string& name, Handler handler) {
  // The number is worked out before the insertion: the first name gets 0 + 1 = 1, the second 2. A
  // name already present keeps its number, and the next line then replaces the handler alone.
  const auto [entry, added] = ids_.try_emplace(name, static_cast<DISPID>(ids_.size()) + 1);
  handlers_[entry->second] = std::move(handler);
}

void ScriptedDispatch::DefineRefusal(const std::string& name, HRESULT code, UINT argument) {
  Define(name, [code](DISPPARAMS&, VARIANT*, EXCEPINFO*) { return code; });
  refusedArguments_[IdOf(name)] = argument;
}

DISPID ScriptedDispatch::IdOf(const std::string& name) const { return ids_.at(name); }

STDMETHODIMP ScriptedDispatch::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ScriptedDispatch::AddRef() { return ++references_; }
STDMETHODIMP_(ULONG) ScriptedDispatch::Release() { return --references_; }

STDMETHODIMP ScriptedDispatch::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP ScriptedDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP ScriptedDispatch::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  ++nameLookups_;
  if (FAILED(nameLookupFailure_)) return nameLookupFailure_;
  if (cNames != 1) return E_INVALIDARG;
  const auto found = ids_.find(automation::Utf8FromOle(rgszNames[0]));
  if (found == ids_.end()) {
    rgDispId[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  rgDispId[0] = found->second;
  return S_OK;
}

STDMETHODIMP ScriptedDispatch::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  // The call is recorded before the handler is looked up, so one that is then refused or fails
  // still shows in Calls().
  SeenCall call{dispIdMember, wFlags, {}, {}, pVarResult != nullptr};
  for (UINT i = 0; i < pDispParams->cArgs; ++i) {
    const VARIANTARG& arg = pDispParams->rgvarg[i];
    call.args.push_back({arg.vt, arg.vt == VT_I4 ? arg.lVal : 0, (arg.vt & VT_BYREF) ? arg.byref : nullptr});
  }
  for (UINT i = 0; i < pDispParams->cNamedArgs; ++i) call.namedArgs.push_back(pDispParams->rgdispidNamedArgs[i]);
  calls_.push_back(call);

  const auto handler = handlers_.find(dispIdMember);
  if (handler == handlers_.end()) return DISP_E_MEMBERNOTFOUND;
  if (const auto refused = refusedArguments_.find(dispIdMember); refused != refusedArguments_.end() && puArgErr)
    *puArgErr = refused->second;
  // A member defined without a handler succeeds and leaves the result as the caller set it.
  return handler->second ? handler->second(*pDispParams, pVarResult, pExcepInfo) : S_OK;
}

HRESULT RaiseException(EXCEPINFO* exception, const OLECHAR* description, SCODE code) {
  exception->bstrSource = SysAllocString(OLESTR("ScriptedDispatch"));
  exception->bstrDescription = SysAllocString(description);
  exception->scode = code;
  return DISP_E_EXCEPTION;
}

}  // namespace testing_support
