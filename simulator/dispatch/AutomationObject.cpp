// The automation objects of the simulated editor: IDispatch written by hand over a table of members (see
// Members.h), with no type library. Names resolve to positions in the table, arguments arrive in the
// caller's order and convert as the handler reads them, and whatever a call throws is answered as the
// HRESULT and exception information a client of the real editor would get.

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/DispatchText.h"
#include "automation/OleText.h"
#include "comserver/ComObject.h"
#include "rtl/Names.h"
#include "rtl/NumberText.h"
#include "simulator/dispatch/Members.h"
#include "simulator/dispatch/Session.h"

namespace simulator {

namespace dispatch {

std::string Args::Name(size_t i) const {
  const std::string number = "argument " + std::to_string(i + 1);
  return i < member_.params.size() ? number + " (" + member_.params[i] + ")" : number;
}

automation::OleVariant Args::Converted(size_t i, VARTYPE to, const char* what) const {
  const VARIANTARG& a = At(i);
  VARIANT source = a;  // a view, never cleared: it owns nothing of its own
  if (a.vt & VT_BYREF) {
    if (!a.byref) throw CallError(Name(i) + " is a null reference", E_POINTER);
    source.vt = a.vt & ~VT_BYREF;
    switch (source.vt) {
      case VT_I2: source.iVal = *a.piVal; break;
      case VT_I4: source.lVal = *a.plVal; break;
      case VT_R4: source.fltVal = *a.pfltVal; break;
      case VT_R8: source.dblVal = *a.pdblVal; break;
      case VT_CY: source.cyVal = *a.pcyVal; break;
      case VT_DATE: source.date = *a.pdate; break;
      case VT_BSTR: source.bstrVal = *a.pbstrVal; break;
      case VT_BOOL: source.boolVal = *a.pboolVal; break;
      case VT_UI1: source.bVal = *a.pbVal; break;
      case VT_VARIANT: source = *a.pvarVal; break;
      default: throw CallError(Name(i) + " is of a kind that does not convert to " + what, DISP_E_TYPEMISMATCH);
    }
  }
  automation::OleVariant converted;
  const HRESULT hr = VariantChangeTypeEx(converted.Receive(), &source, lcid_, 0, to);
  if (FAILED(hr) || converted.Type() != to)
    throw CallError(Name(i) + " does not convert to " + what + " (" + automation::ErrorText(hr) + ")",
                    FAILED(hr) ? hr : DISP_E_TYPEMISMATCH);
  return converted;
}

}  // namespace dispatch

namespace {

using automation::ComPtr;
using automation::OleVariant;
using dispatch::Args;
using dispatch::Call;
using dispatch::CallError;
using dispatch::Member;
using dispatch::MembersOf;

// A call refused with this code and no description, as the real editor's IDispatch refuses it.
struct Refusal {
  HRESULT code;
};

// A fault the test's plan stages for this call.
struct PlannedFault {
  Fault fault;
};

const Member* MemberById(ObjectKind kind, DISPID id) {
  const auto& members = MembersOf(kind);
  return id >= 1 && static_cast<size_t>(id) <= members.size() ? &members[static_cast<size_t>(id - 1)] : nullptr;
}

void FillException(EXCEPINFO* info, const std::string& description, HRESULT scode) {
  if (!info) return;
  *info = EXCEPINFO{};
  info->bstrSource = SysAllocString(OLESTR("JED.App"));
  info->bstrDescription = SysAllocString(automation::OleFromUtf8(description).c_str());
  info->scode = scode;
}

HRESULT Fail(LoggedCall& entry, EXCEPINFO* exception, const std::string& description, HRESULT scode) {
  FillException(exception, description, scode);
  entry.description = description;
  return DISP_E_EXCEPTION;
}

// Called from a catch block: the HRESULT that the exception being handled answers. Errors of the call, of
// the level and of the run answer DISP_E_EXCEPTION with a description (in the exception information and
// the log), named after the member where there is one; refusals and staged faults answer their own code.
// An exception of any other type goes on to the caller.
HRESULT FailureOf(const Member* member, LoggedCall& entry, EXCEPINFO* exception) {
  const auto named = [member](const std::string& message) {
    return member ? std::string(member->name) + ": " + message : message;
  };
  try {
    throw;
  } catch (const CallError& e) {
    return Fail(entry, exception, named(e.Message()), e.Code());
  } catch (const Refusal& e) {
    return e.code;
  } catch (const PlannedFault& e) {
    if (e.fault.code == DISP_E_EXCEPTION) return Fail(entry, exception, e.fault.description, E_FAIL);
    return e.fault.code;
  } catch (const rtl::Exception& e) {
    return Fail(entry, exception, named(e.Message()), DISP_E_BADINDEX);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    return Fail(entry, exception, e.what(), E_UNEXPECTED);
  }
}

}  // namespace

class AutomationObject final : public comserver::DispatchObject {
public:
  AutomationObject(std::shared_ptr<Session> session, ObjectId id) : session_(std::move(session)), id_(id) {
    session_->live.emplace(this, this);
  }

  const ObjectId& Id() const { return id_; }

  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    session_->CountCall();
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !names[0] || count == 0) return E_INVALIDARG;
    if (!ids) return E_POINTER;
    const std::string name = automation::Utf8FromOle(names[0]);
    LoggedCall entry;
    entry.step = LoggedCall::Step::Lookup;
    entry.object = id_;
    entry.member = name;
    ids[0] = DISPID_UNKNOWN;
    const std::optional<HRESULT> planned = session_->faults.ConsultLookup(name);
    const auto& members = MembersOf(id_.kind);
    for (size_t i = 0; i < members.size() && !planned; ++i)
      if (rtl::SameName(members[i].name, name)) {
        ids[0] = static_cast<DISPID>(i + 1);
        entry.member = members[i].name;
      }
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;  // no member takes named arguments
    const HRESULT hr = planned ? *planned : ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    entry.outcome = hr;
    session_->log.Add(std::move(entry));
    return hr;
  }

  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    session_->CountCall();
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!params || (params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs && !params->rgdispidNamedArgs))
      return E_INVALIDARG;
    const Member* member = MemberById(id_.kind, id);
    LoggedCall entry;
    entry.object = id_;
    entry.member = member ? member->name : "#" + std::to_string(id);
    entry.flags = flags;
    entry.propertyPut = params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    entry.resultWanted = result != nullptr;
    // rgvarg holds the arguments last first, after the named ones.
    std::vector<const VARIANTARG*> ordered;
    for (UINT i = params->cArgs; i-- > params->cNamedArgs;) ordered.push_back(&params->rgvarg[i]);
    for (UINT i = params->cNamedArgs; i-- > 0;) ordered.push_back(&params->rgvarg[i]);
    for (const VARIANTARG* a : ordered) {
      std::string text = automation::DescribeVariant(*a);
      const bool byRef = (a->vt & VT_BYREF) != 0;
      entry.args.push_back({static_cast<VARTYPE>(a->vt & ~VT_BYREF), byRef, byRef ? text.substr(1) : text});
    }

    OleVariant answer;
    HRESULT hr = S_OK;
    try {
      answer = Serve(member, flags, *params, entry.propertyPut, std::move(ordered), lcid);
    } catch (...) {
      hr = FailureOf(member, entry, exception);
    }
    if (argError) *argError = 0;
    entry.outcome = hr;
    if (hr == S_OK && result) {
      entry.resultObject = answer.Type() == VT_DISPATCH ? IdOf(*session_, answer.Dispatch()) : std::nullopt;
      entry.result = entry.resultObject ? entry.resultObject->Text() : automation::DescribeVariant(answer.Value());
      // VariantCopy only reads its source, whatever the constness of its declaration.
      VariantCopy(result, const_cast<VARIANT*>(&answer.Value()));
    }
    session_->log.Add(std::move(entry));
    return hr;
  }

private:
  ~AutomationObject() override {
    session_->live.erase(this);
    if (session_->live.empty() && session_->onLastRelease) session_->onLastRelease();
  }

  OleVariant Serve(const Member* member, WORD flags, const DISPPARAMS& params, bool propertyPut,
                   std::vector<const VARIANTARG*> ordered, LCID lcid) {
    Session& s = *session_;
    if (s.budgetLeft) {
      if (*s.budgetLeft == 0)
        throw CallError("The call budget of " + std::to_string(s.budget) + " calls is used up", E_ABORT);
      --*s.budgetLeft;
    }
    if (const auto* action = s.faults.Consult(member ? member->name : "")) {
      if (const auto* fault = std::get_if<Fault>(action)) throw PlannedFault{*fault};
      const Reply& reply = std::get<Reply>(*action);
      size_t nextDouble = 0, nextInteger = 0;
      for (const VARIANTARG* a : ordered) {
        if (a->vt == (VT_BYREF | VT_R8) && a->pdblVal && nextDouble < reply.outputs.size())
          *a->pdblVal = reply.outputs[nextDouble++];
        if (a->vt == (VT_BYREF | VT_I4) && a->plVal && nextInteger < reply.integers.size())
          *a->plVal = reply.integers[nextInteger++];
      }
      return reply.result;
    }
    if (!member) throw Refusal{DISP_E_MEMBERNOTFOUND};

    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (put) {
      if (!member->property) throw Refusal{DISP_E_MEMBERNOTFOUND};
      if (!propertyPut) throw Refusal{DISP_E_PARAMNOTFOUND};
    } else {
      if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) throw Refusal{DISP_E_MEMBERNOTFOUND};
      if (params.cNamedArgs) throw Refusal{DISP_E_NONAMEDARGS};
    }
    // A property reads with no arguments and is written with its one value; a method takes its list.
    const size_t expected = member->property ? (put ? 1 : 0) : member->params.size();
    if (ordered.size() != expected)
      throw CallError(
          "takes " + rtl::Counted(expected, "argument", "arguments") + ", not " + std::to_string(ordered.size()),
          DISP_E_BADPARAMCOUNT);
    const Args args(std::move(ordered), *member, lcid);
    Call call{session_, id_, args, {}};
    member->handler(call);
    return InDialect(*member, std::move(call.result), lcid);
  }

  // The model's answer in the kind the dialect gives the member's results, if any.
  OleVariant InDialect(const Member& member, OleVariant answer, LCID lcid) const {
    for (const auto& [name, kind] : session_->dialect.resultKinds) {
      if (!rtl::SameName(member.name, name) || answer.Type() == VT_EMPTY) continue;
      OleVariant converted;
      // VariantChangeTypeEx only reads its source, whatever the constness of its declaration.
      const HRESULT hr = VariantChangeTypeEx(converted.Receive(), const_cast<VARIANT*>(&answer.Value()), lcid, 0, kind);
      if (FAILED(hr))
        throw CallError("the answer " + automation::DescribeVariant(answer.Value()) + " does not convert to " +
                            NameOfKind(kind) + " (" + automation::ErrorText(hr) + ")",
                        hr);
      return converted;
    }
    return answer;
  }

  std::shared_ptr<Session> session_;
  ObjectId id_;
};

ComPtr<IDispatch> MakeObject(const std::shared_ptr<Session>& session, ObjectId id) {
  return ComPtr<IDispatch>(new AutomationObject(session, id));
}

std::optional<ObjectId> IdOf(const Session& session, const IDispatch* object) {
  const auto found = session.live.find(object);
  if (found == session.live.end()) return std::nullopt;
  return found->second->Id();
}

std::map<std::string, uint64_t> ReferencesByObject(const Session& session) {
  std::map<std::string, uint64_t> held;
  for (const auto& [pointer, object] : session.live) held[object->Id().Text()] += object->References();
  return held;
}

}  // namespace simulator
