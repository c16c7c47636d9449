/*
 * Forwards the IDispatch calls of a client to the editor's objects and turns them into Call
 * records for a sink. A successful GetIDsOfNames leaves its Call pending in the shared State; an
 * Invoke on the same Wrapper with the same DISPID takes it over through Begin, and other activity
 * completes it as a lookup alone. State also holds the lock, the number counter and the maps that
 * find a Wrapper by its object or by its own address. Wrappers and the CallRecorder share it, so
 * wrappers go on forwarding after the recorder has ended.
 */
#include "recorder/core/CallRecorder.h"

#include <chrono>
#include <exception>
#include <map>
#include <mutex>
#include <unordered_map>

#include "automation/OleText.h"
#include "comserver/ComObject.h"
#include "recorder/core/Variants.h"
#include "rtl/SteadyClock.h"

namespace recorder {

namespace {

using automation::ComPtr;
using Clock = rtl::SteadyClock;

uint64_t MicrosecondsSince(Clock::time_point start) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// The identity COM gives an object: its IUnknown.
ComPtr<IUnknown> IdentityOf(IDispatch* object) {
  IUnknown* identity = nullptr;
  // Without an IUnknown the object's own pointer serves as its identity.
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity)
    return automation::AddRefTo<IUnknown>(object);
  return ComPtr<IUnknown>(identity);
}

class Wrapper;

}  // namespace

struct CallRecorder::State {
  // Held by every call from its start to its end, and by whatever reads or changes what follows. Recursive,
  // since a call may release wrappers, and a wrapper's end takes it too.
  std::recursive_mutex mutex;
  Sink sink;
  uint32_t nextNumber = 1;
  // Neither map holds a reference: a Wrapper enters itself when made and takes itself out when it
  // ends. Its identity_ keeps the key's object alive, so the address cannot come to mean another
  // object meanwhile.
  std::unordered_map<IUnknown*, Wrapper*> byIdentity;
  // Tells wrappers from the editor's own objects when an IDispatch pointer comes in.
  std::unordered_map<const IDispatch*, Wrapper*> wrappers;
  // A lookup that succeeded, waiting for its Invoke.
  struct Pending {
    // Cannot dangle, since a Wrapper that ends while its lookup waits flushes it.
    const Wrapper* wrapper;
    Call call;
  };
  std::optional<Pending> pending;
  size_t calls = 0;
  std::optional<std::string> failure;

  // The call is counted before the sink runs, so one whose sink threw counts too. Only the first
  // failure text is kept.
  void Complete(const Call& call) {
    if (!sink) return;  // the recording has ended
    ++calls;
    try {
      sink(call);
    } catch (const std::exception& e) {
      if (!failure) failure = e.what();
    }
  }
  void FlushPending() {
    // The exchange empties pending before the sink is told, so the same lookup cannot be told
    // twice.
    if (pending) Complete(std::exchange(pending, std::nullopt)->call);
  }
  std::optional<uint32_t> NumberOf(IDispatch* object);
  ComPtr<IDispatch> Wrap(const std::shared_ptr<State>& self, IDispatch* editorObject);
};

namespace {

class Wrapper final : public comserver::ComObject<IDispatch, IID_IDispatch> {
public:
  Wrapper(std::shared_ptr<CallRecorder::State> state, ComPtr<IDispatch> editor, ComPtr<IUnknown> identity)
      : state_(std::move(state)), editor_(std::move(editor)), identity_(std::move(identity)) {
    // State::Wrap has already looked for this identity and holds the lock, so the entry is new.
    state_->byIdentity.emplace(identity_.Get(), this);
    state_->wrappers.emplace(this, this);
  }

  // Numbered when it first takes part in a call, so that an object no call names takes no number.
  uint32_t Number() {
    if (!number_) number_ = state_->nextNumber++;
    return *number_;
  }

  // Type information is passed on without the lock and without a record.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return editor_->GetTypeInfoCount(count); }
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return editor_->GetTypeInfo(index, lcid, info);
  }

  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    const std::lock_guard lock(state_->mutex);
    // An earlier lookup still waiting has lost its Invoke. It is told first, so the sink receives
    // calls in the order they began.
    state_->FlushPending();
    const auto start = Clock::now();
    const HRESULT hr = editor_->GetIDsOfNames(riid, names, count, lcid, ids);
    // Leaves before Number(), so such a call uses up no object number.
    if (!names || !names[0] || count == 0) return hr;  // nothing a call could be told by
    Call call;
    call.object = Number();
    // Only the first name, the member's, is recorded; any further ones name its parameters.
    call.member = automation::Utf8FromOle(names[0]);
    call.editorMicroseconds = MicrosecondsSince(start);
    if (FAILED(hr) || !ids) {
      // A success without a place for the DISPID is recorded as E_POINTER, since no Invoke can
      // follow from it; the client still gets hr.
      call.lookup = FAILED(hr) ? hr : E_POINTER;
      state_->Complete(call);
      return hr;
    }
    call.dispid = ids[0];
    // Kept for a later Invoke that reuses the DISPID without a new lookup.
    names_[call.dispid] = call.member;
    state_->pending = {this, std::move(call)};
    return hr;
  }

  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    const std::lock_guard lock(state_->mutex);
    // Reads the arguments before the editor may overwrite them, forwards the call, swaps returned
    // objects for wrappers and reads the answers last. The order matters: numberOf knows wrappers
    // only, so an object read before the swap would be recorded without a number.
    Call call = Begin(id);
    call.invoked = true;
    call.flags = flags;
    call.resultWanted = result != nullptr;
    const auto numberOf = [this](IDispatch* object) { return state_->NumberOf(object); };
    // A malformed DISPPARAMS still goes to the editor, but its arguments are neither read nor
    // recorded.
    const bool readable = params && (params->cArgs == 0 || params->rgvarg) &&
                          (params->cNamedArgs == 0 || params->rgdispidNamedArgs) && params->cNamedArgs <= params->cArgs;
    if (readable) {
      call.named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
      // rgvarg holds the arguments last first. Counting down records them as written: for f(a, b,
      // c) index 2 is a and index 0 is c.
      for (UINT i = params->cArgs; i-- > 0;) {
        const VARIANTARG& arg = params->rgvarg[i];
        call.args.push_back({ValueOf(arg, numberOf), (arg.vt & VT_BYREF) != 0, std::nullopt});
      }
    }

    const auto start = Clock::now();
    const HRESULT hr = editor_->Invoke(id, riid, lcid, flags, params, result, exception, argError);
    // Added to the time of the lookup, if Begin took one over.
    call.editorMicroseconds += MicrosecondsSince(start);

    if (result && result->vt == VT_DISPATCH) WrapInPlace(result->pdispVal);
    if (readable) {
      for (UINT i = 0; i < params->cArgs; ++i) {
        const VARIANTARG& arg = params->rgvarg[i];
        if (arg.vt == (VT_BYREF | VT_DISPATCH) && arg.ppdispVal) WrapInPlace(*arg.ppdispVal);
        // The reverse of the order above: with three arguments rgvarg[0] belongs to args[2].
        Arg& recorded = call.args[params->cArgs - 1 - i];
        if (recorded.byRef) recorded.out = ValueOf(arg, numberOf);
      }
    }
    if (result) call.result = ValueOf(*result, numberOf);
    call.hresult = hr;
    if (hr == DISP_E_EXCEPTION && exception) {
      // Filled now rather than by the client, so that the recording holds the texts.
      if (exception->pfnDeferredFillIn) {
        exception->pfnDeferredFillIn(exception);
        // Cleared so that the client does not run the fill-in a second time over texts already
        // there.
        exception->pfnDeferredFillIn = nullptr;
      }
      call.exception =
          Exception{automation::Utf8FromBstr(exception->bstrSource),
                    automation::Utf8FromBstr(exception->bstrDescription), exception->scode, exception->wCode};
    }
    // Automation sets the argument index for these two errors only; for others the variable may
    // hold anything.
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && argError) call.argError = *argError;
    state_->Complete(call);
    return hr;
  }

private:
  ~Wrapper() override {
    // Released at the end of this body, before the members go. state_ thus still holds the mutex
    // while it is unlocked.
    const std::lock_guard lock(state_->mutex);
    state_->byIdentity.erase(identity_.Get());
    state_->wrappers.erase(this);
    // No Invoke can follow any more, and a later Wrapper could be given the same address.
    if (state_->pending && state_->pending->wrapper == this) state_->FlushPending();
  }

  // The call an Invoke completes: the lookup just made for it, or one of its own.
  Call Begin(DISPID id) {
    auto& pending = state_->pending;
    // Both the wrapper and the DISPID must match. Otherwise the waiting lookup is told on its own
    // and this Invoke becomes a call without one.
    if (pending && pending->wrapper == this && pending->call.dispid == id)
      return std::exchange(pending, std::nullopt)->call;
    state_->FlushPending();
    Call call;
    call.object = Number();
    const auto name = names_.find(id);
    // A DISPID never looked up here is named by its number, so 7 becomes "#7".
    call.member = name != names_.end() ? name->second : "#" + std::to_string(id);
    call.lookedUp = false;
    call.dispid = id;
    return call;
  }

  // Puts a wrapper in place of an object of the editor that the client is about to receive.
  void WrapInPlace(IDispatch*& object) {
    // A wrapper may already stand here, for instance one the client passed by reference and the
    // editor left in place; it must not be wrapped again.
    if (!object || state_->wrappers.count(object)) return;
    IDispatch* editorObject = object;
    // The client's slot takes over the wrapper's reference. The editor's reference, which the
    // client would have owned, is dropped only after the wrapper has its own.
    object = state_->Wrap(state_, editorObject).Release();
    editorObject->Release();
  }

  std::shared_ptr<CallRecorder::State> state_;
  ComPtr<IDispatch> editor_;
  ComPtr<IUnknown> identity_;
  std::optional<uint32_t> number_;
  std::map<DISPID, std::string> names_;  // the member each DISPID was last looked up as
};

}  // namespace

std::optional<uint32_t> CallRecorder::State::NumberOf(IDispatch* object) {
  const auto found = wrappers.find(object);
  // Not one of our wrappers, so the recording has no number for it.
  if (found == wrappers.end()) return std::nullopt;
  return found->second->Number();
}

ComPtr<IDispatch> CallRecorder::State::Wrap(const std::shared_ptr<State>& self, IDispatch* editorObject) {
  // Three cases: the pointer is already a wrapper, its object has one under the same identity, or
  // a new one is made. The caller must hold the lock.
  if (const auto ours = wrappers.find(editorObject); ours != wrappers.end())
    return automation::AddRefTo<IDispatch>(ours->second);
  ComPtr<IUnknown> identity = IdentityOf(editorObject);
  if (const auto known = byIdentity.find(identity.Get()); known != byIdentity.end())
    return automation::AddRefTo<IDispatch>(known->second);
  return ComPtr<IDispatch>(new Wrapper(self, automation::AddRefTo(editorObject), std::move(identity)));
}

CallRecorder::CallRecorder(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

CallRecorder::~CallRecorder() {
  const std::lock_guard lock(state_->mutex);
  // The last waiting lookup is told while the sink is still there. Wrappers that live on find the
  // sink empty, and Complete then ignores their calls.
  state_->FlushPending();
  state_->sink = nullptr;
}

ComPtr<IDispatch> CallRecorder::Wrap(IDispatch* editorObject) {
  // The object must not be null, as it is asked for its IUnknown.
  const std::lock_guard lock(state_->mutex);
  return state_->Wrap(state_, editorObject);
}

void CallRecorder::Finish() {
  const std::lock_guard lock(state_->mutex);
  state_->FlushPending();
}

size_t CallRecorder::Calls() const {
  const std::lock_guard lock(state_->mutex);
  return state_->calls;
}

std::optional<std::string> CallRecorder::Failure() const {
  const std::lock_guard lock(state_->mutex);
  return state_->failure;
}

}  // namespace recorder
