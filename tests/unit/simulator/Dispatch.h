#pragma once
// Raw IDispatch calls, for what the automation client never sends: other argument kinds, other flags,
// named arguments, outputs by value.

#include <algorithm>
#include <string>
#include <vector>

#include "automation/ComPtr.h"
#include "automation/OleText.h"
#include "automation/OleVariant.h"

namespace simulator::testing {

struct Outcome {
  HRESULT hr = S_OK;
  std::string description;  // of a DISP_E_EXCEPTION
  automation::OleVariant result;
};

struct RawCall {
  WORD flags = DISPATCH_METHOD;
  bool wantResult = true;
  bool propertyPut = false;    // pass the last argument as the named DISPID_PROPERTYPUT
  bool otherNamedArg = false;  // pass the last argument under a made-up name
};

// Calls `name` with `args` in the caller's order (the first first). The variants are views: whatever
// they point at stays owned by the caller.
inline Outcome Invoke(IDispatch* object, const char* name, std::vector<VARIANTARG> args, RawCall how = {}) {
  auto wide = automation::OleFromUtf8(name);
  LPOLESTR names[] = {wide.data()};
  DISPID id = DISPID_UNKNOWN;
  Outcome out;
  out.hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(out.hr)) return out;
  std::reverse(args.begin(), args.end());
  DISPID named = how.propertyPut ? DISPID_PROPERTYPUT : 7;
  const bool withName = how.propertyPut || how.otherNamedArg;
  DISPPARAMS params{args.data(), withName ? &named : nullptr, static_cast<UINT>(args.size()), withName ? 1u : 0u};
  EXCEPINFO info{};
  out.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, how.flags, &params,
                          how.wantResult ? out.result.Receive() : nullptr, &info, nullptr);
  const automation::Bstr source(info.bstrSource), description(info.bstrDescription), help(info.bstrHelpFile);
  out.description = automation::Utf8FromBstr(description.Get());
  return out;
}

inline VARIANTARG View(const automation::OleVariant& value) { return value.Value(); }

// An argument by reference to the caller's variable of that kind.
inline VARIANTARG RefTo(VARTYPE kind, void* variable) {
  VARIANTARG a;
  VariantInit(&a);
  a.vt = VT_BYREF | kind;
  a.byref = variable;
  return a;
}

inline VARIANTARG RefTo(LONG& variable) { return RefTo(VT_I4, &variable); }
inline VARIANTARG RefTo(double& variable) { return RefTo(VT_R8, &variable); }

}  // namespace simulator::testing
