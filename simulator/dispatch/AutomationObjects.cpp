// The automation objects of the simulated editor: IDispatch written by hand over a table from member
// name to DISPID and handler, with no type library.

#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/OleText.h"
#include "simulator/dispatch/ComObject.h"
#include "simulator/dispatch/Session.h"
#include "simulator/dispatch/VariantText.h"
#include "simulator/model/NumberText.h"

namespace simulator {

namespace {

using automation::ComPtr;
using automation::OleVariant;

// A call that cannot be served as made; answered with DISP_E_EXCEPTION and this text.
class CallError : public rtl::Exception {
public:
  // The code ends up as the scode of the exception information; the call itself returns
  // DISP_E_EXCEPTION.
  CallError(std::string message, HRESULT code) : rtl::Exception(std::move(message)), code_(code) {}
  HRESULT Code() const { return code_; }

private:
  HRESULT code_;
};

struct Member;

// The arguments of one call in the caller's order (the first argument first); a property write's value
// comes last.
class Args {
public:
  // The pointers refer to the caller's own argument array and nothing is copied, so an Args must
  // not outlive the Invoke it was built for.
  Args(std::vector<const VARIANTARG*> args, const Member& member, LCID lcid)
      : args_(std::move(args)), member_(member), lcid_(lcid) {}

  size_t Count() const { return args_.size(); }
  const VARIANTARG& At(size_t i) const { return *args_[i]; }

  // A plain VT_I4 is read directly; anything else, a long passed by reference included, goes
  // through Converted. A double of 3.0 therefore reads as 3.
  int32_t Int(size_t i) const {
    const VARIANTARG& a = At(i);
    if (a.vt == VT_I4) return a.lVal;
    return Converted(i, VT_I4, "a whole number").Value().lVal;
  }

  double Double(size_t i) const {
    const VARIANTARG& a = At(i);
    if (a.vt == VT_R8) return a.dblVal;
    return Converted(i, VT_R8, "a number").Value().dblVal;
  }

  // A double variable of the caller's that the editor writes.
  double& Output(size_t i) const {
    const VARIANTARG& a = At(i);
    // The type must match exactly, because a converted copy would receive the write in place of
    // the caller's variable.
    if (a.vt != (VT_BYREF | VT_R8) || !a.pdblVal)
      throw CallError(Name(i) + " must be a double variable passed by reference (VT_BYREF|VT_R8)", DISP_E_TYPEMISMATCH);
    return *a.pdblVal;
  }

private:
  std::string Name(size_t i) const;

  // Follows one level of reference into a shallow copy, then lets OLE convert that copy under the
  // caller's locale. The caller's argument is left unchanged.
  OleVariant Converted(size_t i, VARTYPE to, const char* what) const {
    const VARIANTARG& a = At(i);
    VARIANT source = a;  // a view, never cleared: it owns nothing of its own
    if (a.vt & VT_BYREF) {
      // The typed pointers below share a union with byref, so this one null test covers each of
      // them.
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
        // Replaces the type along with the value, so the conversion works on what the referenced
        // variant holds.
        case VT_VARIANT: source = *a.pvarVal; break;
        default: throw CallError(Name(i) + " is of a kind that does not convert to " + what, DISP_E_TYPEMISMATCH);
      }
    }
    OleVariant converted;
    const HRESULT hr = VariantChangeTypeEx(converted.Receive(), &source, lcid_, 0, to);
    // A conversion that succeeds but yields another type has no failure code of its own, so it is
    // reported as a type mismatch.
    if (FAILED(hr) || converted.Type() != to)
      throw CallError(Name(i) + " does not convert to " + what + " (" + automation::ErrorText(hr) + ")",
                      FAILED(hr) ? hr : DISP_E_TYPEMISMATCH);
    return converted;
  }

  std::vector<const VARIANTARG*> args_;
  const Member& member_;
  LCID lcid_;
};

// What a handler gets for one call. The references point at locals of Serve and at the object
// being called, so a handler must not keep them; whatever it leaves in result becomes the answer.
struct Call {
  const std::shared_ptr<Session>& session;
  const ObjectId& self;
  const Args& args;
  OleVariant result;

  Document& document() const { return session->document; }
  SurfaceRef surface() const { return {self.sector, self.surface}; }
  Level& level() const { return session->document.level; }
  void Return(int32_t value) { result = I4Variant(value); }
  // Makes a new object each time, so two GetSector(0) calls return different pointers that carry
  // the same id.
  void Return(ObjectId id) { result = OleVariant(MakeObject(session, id)); }
  // Handlers call this after their edit, so an edit that throws sends no notification.
  void Changed() const {
    if (session->onChange) session->onChange();
  }
};

// One row of a member table. For a method, the length of params is also the exact argument count
// Serve demands, and the names appear in error texts. A property uses one handler for both reading
// and writing.
struct Member {
  const char* name;
  std::vector<const char*> params;
  void (*handler)(Call&);
  bool property = false;  // read and written as a property (MapMode); the others are methods
};

// Numbers count from 1 for the reader: index 0 of GetVertex on a sector reads "argument 1
// (index)". An index past the parameter list gets the number alone.
std::string Args::Name(size_t i) const {
  const std::string number = "argument " + std::to_string(i + 1);
  return i < member_.params.size() ? number + " (" + member_.params[i] + ")" : number;
}

// The editor's own keyboard command for "adjoin the current surface", in the map mode that has it.
constexpr int32_t kAdjoinKey = 65;  // 'A'
constexpr int32_t kAdjoinMapMode = 1;

void RequireSectorSelection(const Call& call) {
  const int32_t kind = call.args.Int(0);
  if (kind != 0) throw CallError("only the sector selection (0) is kept, not " + std::to_string(kind), DISP_E_BADINDEX);
}

// The order of rows fixes the DISPIDs: Version is 1, NMultiSelected 2, and so on to MapMode at 8.
// Inserting a row in the middle renumbers those after it, which breaks a client that keeps ids;
// add new rows at the end.
const std::vector<Member> kApplication = {
    {"Version", {}, [](Call& c) { c.result = c.session->version; }},
    {"NMultiSelected",
     {"kind"},
     [](Call& c) {
       RequireSectorSelection(c);
       c.Return(static_cast<int32_t>(c.document().selection.size()));
     }},
    {"GetSelectedSC",
     {"position"},
     [](Call& c) {
       const int32_t i = c.args.Int(0);
       const auto& selection = c.document().selection;
       // The sign is tested before the cast, since a negative position would turn into a huge
       // unsigned one. With two sectors selected, positions 0 and 1 pass.
       if (i < 0 || static_cast<size_t>(i) >= selection.size())
         throw CallError("selection position " + std::to_string(i) + " is out of range (" +
                             Counted(selection.size(), "sector is", "sectors are") + " selected)",
                         DISP_E_BADINDEX);
       c.Return(selection[static_cast<size_t>(i)]);
     }},
    {"CurSC", {}, [](Call& c) { c.Return(c.document().currentSector); }},
    {"Level", {}, [](Call& c) { c.Return(ObjectId{ObjectKind::Level}); }},
    {"SetCurSF",
     {"sector", "surface"},
     [](Call& c) {
       const SurfaceRef ref{c.args.Int(0), c.args.Int(1)};
       c.level().GetSurface(ref);  // refuses a surface that does not exist
       // Both fields are set after the check above, so a refused call leaves the previous current
       // surface in place.
       c.document().currentSector = ref.sector;
       c.document().currentSurface = ref.surface;
       c.Changed();
     }},
    {"SendKey",
     {"shift", "key"},
     [](Call& c) {
       const int32_t shift = c.args.Int(0), key = c.args.Int(1);
       const Document& d = c.document();
       // Any other key, shift state or map mode, or having no current surface, makes the call
       // succeed without doing anything.
       if (shift == 0 && key == kAdjoinKey && c.session->mapMode == kAdjoinMapMode && d.currentSector >= 0 &&
           d.currentSurface >= 0) {
         c.level().Adjoin({d.currentSector, d.currentSurface});
         c.Changed();
       }
     }},
    {"MapMode",
     {"mode"},
     [](Call& c) {
       // Serve has already matched the count to the direction: one argument is a write, none is a
       // read.
       if (c.args.Count() == 1) {
         c.session->mapMode = c.args.Int(0);
         c.Changed();
       } else {
         c.Return(c.session->mapMode);
       }
     },
     true},
};

const std::vector<Member> kLevel = {
    {"GetSector",
     {"index"},
     [](Call& c) {
       const int32_t s = c.args.Int(0);
       c.level().GetSector(s);  // refuses a sector that does not exist
       c.Return(ObjectId{ObjectKind::Sector, s});
     }},
    {"AddSector",
     {},
     [](Call& c) {
       // The client receives the new sector's number, not an object, and gets the object through
       // GetSector.
       c.Return(c.level().AddSector());
       c.Changed();
     }},
};

const std::vector<Member> kSector = {
    {"NVertices",
     {},
     [](Call& c) { c.Return(static_cast<int32_t>(c.level().GetSector(c.self.sector).vertices.size())); }},
    {"NSurfaces",
     {},
     [](Call& c) { c.Return(static_cast<int32_t>(c.level().GetSector(c.self.sector).surfaces.size())); }},
    {"GetSurface",
     {"index"},
     [](Call& c) {
       const SurfaceRef ref{c.self.sector, c.args.Int(0)};
       c.level().GetSurface(ref);  // refuses a surface that does not exist
       c.Return(ObjectId{ObjectKind::Surface, ref.sector, ref.surface});
     }},
    {"GetVertex",
     {"index", "x", "y", "z"},
     [](Call& c) {
       const int32_t v = c.args.Int(0);
       // The three output variables are checked before the vertex is looked up and before anything
       // is written, so a failed call leaves them as they were.
       double &x = c.args.Output(1), &y = c.args.Output(2), &z = c.args.Output(3);
       const Vec3& p = c.level().GetVertex(c.self.sector, v);
       x = p.x;
       y = p.y;
       z = p.z;
     }},
    {"AddVertex",
     {"x", "y", "z"},
     [](Call& c) {
       // Braces evaluate left to right, so if several coordinates are bad the error names the
       // first of them.
       c.Return(c.level().AddVertex(c.self.sector, {c.args.Double(0), c.args.Double(1), c.args.Double(2)}));
       c.Changed();
     }},
    {"AddSurface",
     {},
     [](Call& c) {
       c.Return(c.level().AddSurface(c.self.sector));
       c.Changed();
     }},
    {"Update",
     {},
     [](Call& c) {
       c.level().UpdateSector(c.self.sector);
       c.Changed();
     }},
};

const std::vector<Member> kSurface = {
    {"NVertices",
     {},
     [](Call& c) { c.Return(static_cast<int32_t>(c.level().GetSurface(c.surface()).vertices.size())); }},
    {"GetVertex", {"position"}, [](Call& c) { c.Return(c.level().SurfaceVertex(c.surface(), c.args.Int(0))); }},
    {"GetNormal",
     {"x", "y", "z"},
     [](Call& c) {
       // As in the sector's GetVertex, the outputs are checked first, so a bad third argument does
       // not leave the first two written.
       double &x = c.args.Output(0), &y = c.args.Output(1), &z = c.args.Output(2);
       const Vec3 n = c.level().Normal(c.surface());
       x = n.x;
       y = n.y;
       z = n.z;
     }},
    {"InsertVertex",
     {"position", "vertex"},
     [](Call& c) {
       c.level().InsertVertex(c.surface(), c.args.Int(0), c.args.Int(1));
       c.Changed();
     }},
    {"Update",
     {},
     [](Call& c) {
       c.level().UpdateSurface(c.surface());
       c.Changed();
     }},
};

const std::vector<Member>& MembersOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Application: return kApplication;
    case ObjectKind::Level: return kLevel;
    case ObjectKind::Sector: return kSector;
    case ObjectKind::Surface: return kSurface;
  }
  return kApplication;
}

// DISPIDs are positions in the object's table, from 1.
const Member* MemberById(ObjectKind kind, DISPID id) {
  // DISPID 1 is members[0]. Zero and negative ids, DISPID_UNKNOWN among them, give null, as do ids
  // past the end of the table.
  const auto& members = MembersOf(kind);
  return id >= 1 && static_cast<size_t>(id) <= members.size() ? &members[static_cast<size_t>(id - 1)] : nullptr;
}

// Callers of Invoke may pass no exception structure. By COM convention the strings allocated here
// belong to the caller, who frees them.
void FillException(EXCEPINFO* info, const std::string& description, HRESULT scode) {
  if (!info) return;
  *info = EXCEPINFO{};
  info->bstrSource = SysAllocString(OLESTR("JED.App"));
  info->bstrDescription = SysAllocString(automation::OleFromUtf8(description).c_str());
  info->scode = scode;
}

}  // namespace

// One COM object standing for an id. It holds no level data: calls act on the shared session, so
// separate objects with the same id see the same state. GetIDsOfNames turns a name into a table
// position, Invoke unpacks and logs the call, and Serve carries it out, reporting failure by
// throwing.
class AutomationObject final : public DispatchObject {
public:
  AutomationObject(std::shared_ptr<Session> session, ObjectId id) : session_(std::move(session)), id_(id) {
    // The parameter has been moved from, so the member is used. The map holds a plain pointer that
    // keeps nothing alive; the destructor takes it out again.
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
    // A staged answer skips the search, which leaves ids[0] at DISPID_UNKNOWN.
    for (size_t i = 0; i < members.size() && !planned; ++i)
      if (SameName(members[i].name, name)) {
        ids[0] = static_cast<DISPID>(i + 1);
        entry.member = members[i].name;
      }
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;  // no member takes named arguments
    // Extra names fail the lookup even when the member was found. Asking an application for CurSC
    // plus one argument name sets ids[0] to 4 and ids[1] to DISPID_UNKNOWN, and returns
    // DISP_E_UNKNOWNNAME.
    const HRESULT hr = planned ? *planned : ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    entry.outcome = hr;
    session_->log.Add(std::move(entry));
    return hr;
  }

  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    // Counted before validation, so a malformed call that returns early adds to the count though
    // it gets no log entry.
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
    // For three positional arguments, i runs 2, 1, 0, which restores the order x, y, z from an
    // array holding z, y, x. Comparing before decrementing keeps the unsigned index from wrapping
    // inside the loop.
    for (UINT i = params->cArgs; i-- > params->cNamedArgs;) ordered.push_back(&params->rgvarg[i]);
    for (UINT i = params->cNamedArgs; i-- > 0;) ordered.push_back(&params->rgvarg[i]);
    // Described before Serve runs, so the log shows by-reference variables as they came in, not as
    // the call left them.
    for (const VARIANTARG* a : ordered) {
      std::string text = DescribeVariant(*a);
      const bool byRef = (a->vt & VT_BYREF) != 0;
      entry.args.push_back({static_cast<VARTYPE>(a->vt & ~VT_BYREF), byRef, byRef ? text.substr(1) : text});
    }

    OleVariant answer;
    HRESULT hr = S_OK;
    // Exceptions are turned into HRESULTs here, since a COM client cannot catch them. CallError
    // derives from rtl::Exception, so its handler must come first, or its own code would be
    // replaced by DISP_E_BADINDEX.
    try {
      answer = Serve(member, flags, *params, entry.propertyPut, std::move(ordered), lcid);
    } catch (const CallError& e) {
      hr = Fail(entry, exception, (member ? std::string(member->name) + ": " : "") + e.Message(), e.Code());
    } catch (const Refusal& e) {
      hr = e.code;
    } catch (const PlannedFault& e) {
      hr = e.fault.code;
      // Fail returns the code hr already holds, so it is called for its effects alone. A staged
      // exception keeps its description as given, without the member name in front.
      if (hr == DISP_E_EXCEPTION) Fail(entry, exception, e.fault.description, E_FAIL);
    } catch (const rtl::Exception& e) {
      hr = Fail(entry, exception, (member ? std::string(member->name) + ": " : "") + e.Message(), DISP_E_BADINDEX);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    } catch (const std::exception& e) {
      hr = Fail(entry, exception, e.what(), E_UNEXPECTED);
    }
    if (argError) *argError = 0;
    entry.outcome = hr;
    // A failed call leaves the caller's result untouched. An object of this session is logged by
    // its id; another value, a foreign object included, is logged by its description.
    if (hr == S_OK && result) {
      entry.resultObject = answer.Type() == VT_DISPATCH ? IdOf(*session_, answer.Dispatch()) : std::nullopt;
      entry.result = entry.resultObject ? entry.resultObject->Text() : DescribeVariant(answer.Value());
      // VariantCopy only reads its source, whatever the constness of its declaration.
      VariantCopy(result, const_cast<VARIANT*>(&answer.Value()));
    }
    session_->log.Add(std::move(entry));
    return hr;
  }

private:
  // Answered with the bare code: no exception information is filled and the log entry gets no
  // description.
  struct Refusal {
    HRESULT code;
  };
  struct PlannedFault {
    Fault fault;
  };

  ~AutomationObject() override {
    // Removed before the test, so the last object to go finds the map empty. session_ is still
    // held while the callback runs, because members are destroyed after this body.
    session_->live.erase(this);
    if (session_->live.empty() && session_->onLastRelease) session_->onLastRelease();
  }

  static HRESULT Fail(LoggedCall& entry, EXCEPINFO* exception, const std::string& description, HRESULT scode) {
    FillException(exception, description, scode);
    entry.description = description;
    return DISP_E_EXCEPTION;
  }

  // The order of the checks matters: the budget first, then the staged plan, then whether the
  // member exists, the flags, the argument count, and finally the handler.
  OleVariant Serve(const Member* member, WORD flags, const DISPPARAMS& params, bool propertyPut,
                   std::vector<const VARIANTARG*> ordered, LCID lcid) {
    Session& s = *session_;
    // No value means no limit. With 2 left, two calls go through and the third throws; calls that
    // are later refused or answered by the plan use up the budget too.
    if (s.budgetLeft) {
      if (*s.budgetLeft == 0)
        throw CallError("The call budget of " + std::to_string(s.budget) + " calls is used up", E_ABORT);
      --*s.budgetLeft;
    }
    // Consulted before the member and flags are checked, so the plan can answer a call that would
    // otherwise be refused. An unknown DISPID is looked up under an empty name.
    if (const auto* action = s.faults.Consult(member ? member->name : "")) {
      if (const auto* fault = std::get_if<Fault>(action)) throw PlannedFault{*fault};
      const Reply& reply = std::get<Reply>(*action);
      size_t nextDouble = 0, nextInteger = 0;
      // Staged values go to matching variables in argument order, doubles and integers counted
      // separately. With outputs of 1.0 and 2.0 and three double variables, the third stays
      // unchanged.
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
      // A write has to name its value with DISPID_PROPERTYPUT, the convention of IDispatch
      // clients.
      if (!propertyPut) throw Refusal{DISP_E_PARAMNOTFOUND};
    } else {
      // Either flag will do for a method or a property read, as some clients send both together.
      if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) throw Refusal{DISP_E_MEMBERNOTFOUND};
      if (params.cNamedArgs) throw Refusal{DISP_E_NONAMEDARGS};
    }
    // A property reads with no arguments and is written with its one value; a method takes its list.
    const size_t expected = member->property ? (put ? 1 : 0) : member->params.size();
    // The count must match exactly; there are no optional arguments. Writing MapMode takes 1,
    // reading it 0, and SendKey 2.
    if (ordered.size() != expected)
      throw CallError("takes " + Counted(expected, "argument", "arguments") + ", not " + std::to_string(ordered.size()),
                      DISP_E_BADPARAMCOUNT);
    const Args args(std::move(ordered), *member, lcid);
    Call call{session_, id_, args, {}};
    member->handler(call);
    return std::move(call.result);
  }

  std::shared_ptr<Session> session_;
  ObjectId id_;
};

// The object shares ownership of the session, so the session lasts at least as long as its
// longest-held object.
ComPtr<IDispatch> MakeObject(const std::shared_ptr<Session>& session, ObjectId id) {
  return ComPtr<IDispatch>(new AutomationObject(session, id));
}

// The pointer is compared and not followed, so one from elsewhere can be asked about.
std::optional<ObjectId> IdOf(const Session& session, const IDispatch* object) {
  const auto found = session.live.find(object);
  if (found == session.live.end()) return std::nullopt;
  return found->second->Id();
}

// Several objects can carry one id, so their counts are added: two objects for the same sector
// with 1 and 2 references appear as a single entry of 3.
std::map<std::string, uint64_t> ReferencesByObject(const Session& session) {
  std::map<std::string, uint64_t> held;
  for (const auto& [pointer, object] : session.live) held[object->Id().Text()] += object->References();
  return held;
}

}  // namespace simulator
