#pragma once
// A small automation object for tests: members are registered by name with a handler, every Invoke is
// recorded as the server saw it, and the reference count can be read.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/com.h"

namespace testing_support {

// One argument as the server received it: the kind, the by-value number, or the by-reference pointer.
struct SeenArg {
  VARTYPE vt = VT_EMPTY;
  LONG i4 = 0;
  const void* pointer = nullptr;

  bool operator==(const SeenArg&) const = default;
};

struct SeenCall {
  DISPID member = DISPID_UNKNOWN;
  WORD flags = 0;
  std::vector<SeenArg> args;  // in rgvarg order (last argument first)
  std::vector<DISPID> namedArgs;
  bool resultPassed = false;
};

class ScriptedDispatch final : public IDispatch {
public:
  // Answers one Invoke of the member; S_OK unless it fails.
  using Handler = std::function<HRESULT(DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception)>;

  ScriptedDispatch() = default;
  ScriptedDispatch(const ScriptedDispatch&) = delete;
  ScriptedDispatch& operator=(const ScriptedDispatch&) = delete;

  // Names compare exactly; the member's DISPID is its position in first-registration order, from 1.
  // Defining a name again replaces its handler.
  void Define(const std::string& name, Handler handler = {});
  DISPID IdOf(const std::string& name) const;
  // Defines a member that refuses an argument with `code` (DISP_E_TYPEMISMATCH, DISP_E_PARAMNOTFOUND),
  // naming it through puArgErr by its position in rgvarg.
  void DefineRefusal(const std::string& name, HRESULT code, UINT argument);
  // Makes every later name lookup fail with `code`, as a server that has gone away answers.
  void FailNameLookups(HRESULT code) { nameLookupFailure_ = code; }

  const std::vector<SeenCall>& Calls() const { return calls_; }
  int NameLookups() const { return nameLookups_; }
  // The references held by others; the test's own starts the count at 1 and is never released.
  ULONG References() const { return references_; }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
  STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

private:
  std::map<std::string, DISPID> ids_;
  std::map<DISPID, Handler> handlers_;
  std::map<DISPID, UINT> refusedArguments_;
  std::vector<SeenCall> calls_;
  int nameLookups_ = 0;
  HRESULT nameLookupFailure_ = S_OK;
  ULONG references_ = 1;
};

// Fills the EXCEPINFO as a server reporting DISP_E_EXCEPTION does.
HRESULT RaiseException(EXCEPINFO* exception, const OLECHAR* description, SCODE code);

}  // namespace testing_support
