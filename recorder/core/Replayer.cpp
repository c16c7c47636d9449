/*
 * Serves a recording back by moving one cursor through its calls. The Replayer and its
 * ReplayObjects share a State that holds the recording, the position reached and the first
 * difference. A client's GetIDsOfNames is matched against the expected call and, on success,
 * leaves the cursor there; the Invoke that follows is matched in Answer, which writes the recorded
 * outputs and then moves the cursor on. Objects named in recorded values reach the client through
 * ObjectFor. Once a difference is set, the cursor stays where it is and Invoke reports that
 * difference.
 */
#include "recorder/core/Replayer.h"

#include <map>
#include <set>
#include <unordered_map>

#include "automation/OleText.h"
#include "comserver/ComObject.h"
#include "recorder/core/CallText.h"
#include "recorder/core/Matching.h"
#include "recorder/core/Variants.h"

namespace recorder {

namespace {

using automation::ComPtr;

// What a lookup answers once the replay has differed, so that the Invoke that follows can say why.
constexpr DISPID kRefusedDispid = 0x7FFF0000;
constexpr const char* kSource = "jedrec replay";

class ReplayObject;

// The objects a recording hands out in its values; the others were the clients' application objects.
std::set<uint32_t> ActivatedObjects(const Recording& recording) {
  std::set<uint32_t> handedOut, activated;
  const auto note = [&](const std::optional<Value>& value) {
    if (value && value->kind == VT_DISPATCH && value->object) handedOut.insert(*value->object);
  };
  for (const Call& call : recording.calls) {
    // Tested before this call's own values are noted, so the order of the recording decides: if
    // call 1 on object 1 returns object 2, and call 2 is on object 2, the set is {1}.
    if (!handedOut.count(call.object)) activated.insert(call.object);
    for (const Arg& arg : call.args) {
      note(arg.in);
      note(arg.out);
    }
    note(call.result);
  }
  return activated;
}

}  // namespace

// Each ReplayObject holds a shared_ptr to this, so an object released after the Replayer is gone
// can still erase itself from live.
struct Replayer::State {
  Recording recording;
  std::set<uint32_t> activated;
  // Numbers already taken by application objects; a number stays taken after its object is
  // released.
  std::set<uint32_t> bound;
  size_t next = 0;              // the call expected next
  bool lookupAnswered = false;  // its lookup came and was answered; its Invoke is awaited
  std::optional<std::string> difference;
  // Plain pointers without a reference: an object enters itself when it has a number and erases
  // itself in its destructor, so an entry does not outlast its object.
  std::unordered_map<uint32_t, ReplayObject*> live;

  const Call* Expected() const { return next < recording.calls.size() ? &recording.calls[next] : nullptr; }
  void Advance() {
    ++next;
    lookupAnswered = false;
  }
  // Leaves next in place, so Matched still counts just the calls before the difference: with next
  // at 4 the text says call 5. Past the end of the recording the reason is not used.
  void Differ(const Call& came, const std::string& reason) {
    const std::string position = "call " + std::to_string(next + 1);
    if (const Call* expected = Expected()) {
      difference = position + " differs from the recording (" + reason + "): it expected " + CallText(*expected) +
                   ", and came " + CallText(came);
    } else {
      difference = position + " is not in the recording, which ends after " + std::to_string(recording.calls.size()) +
                   " calls: came " + CallText(came);
    }
  }
  ComPtr<IDispatch> ObjectFor(const std::shared_ptr<State>& self, uint32_t number);
};

namespace {

class ReplayObject final : public comserver::DispatchObject {
public:
  ReplayObject(std::shared_ptr<Replayer::State> state, std::optional<uint32_t> number)
      : state_(std::move(state)), number_(number) {
    if (number_) state_->live[*number_] = this;
  }

  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !names[0] || count == 0) return E_INVALIDARG;
    if (!ids) return E_POINTER;
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    ids[0] = kRefusedDispid;
    Replayer::State& s = *state_;
    if (s.difference) return S_OK;
    Call came;
    came.member = automation::Utf8FromOle(names[0]);
    // With a lookup pending, next still points at that lookup's call. If an Invoke was recorded
    // there, a second lookup is a difference. If not, the cursor has to move before Number and
    // Expected run below, or they would look at the call already answered.
    if (s.lookupAnswered) {
      if (s.Expected()->invoked) {
        came.object = Number();
        s.Differ(came, "a lookup in place of the Invoke");
        return S_OK;
      }
      s.Advance();  // a lookup the recorded client made without its Invoke
    }
    came.object = Number();
    const Call* expected = s.Expected();
    // With no call left, "" makes an optional that holds an empty string, not an empty optional,
    // so the branch below returns before expected is dereferenced.
    const std::optional<std::string> reason = expected ? Difference(*expected, came) : "";
    if (reason) {
      s.Differ(came, *reason);
      return S_OK;
    }
    // A recorded failure is complete without an Invoke, so the cursor moves at once; a success
    // keeps its place and waits with lookupAnswered set.
    if (FAILED(expected->lookup)) {
      ids[0] = DISPID_UNKNOWN;
      s.Advance();
      return expected->lookup;
    }
    ids[0] = expected->dispid;
    names_[expected->dispid] = expected->member;
    s.lookupAnswered = true;
    return S_OK;
  }

  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                      UINT* argError) override {
    if (!params || (params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs && !params->rgdispidNamedArgs))
      return E_INVALIDARG;
    Replayer::State& s = *state_;
    // Answer returns nothing only after Differ has run, so the difference is set whenever the code
    // below reads it.
    if (!s.difference)
      if (const std::optional<HRESULT> answered = Answer(id, flags, *params, result, exception, argError))
        return *answered;
    if (exception) {
      *exception = EXCEPINFO{};
      exception->bstrSource = SysAllocString(automation::OleFromUtf8(kSource).c_str());
      exception->bstrDescription = SysAllocString(automation::OleFromUtf8(*s.difference).c_str());
      exception->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
  }

  std::optional<uint32_t> BoundNumber() const { return number_; }

private:
  ~ReplayObject() override {
    if (number_) state_->live.erase(*number_);
  }

  // An application object stands for the recording's next one at its first call; 0 when the call
  // expected is not on such an object.
  uint32_t Number() {
    if (number_) return *number_;
    const Call* expected = state_->Expected();
    // An unbound object cannot take a number that an earlier value handed out or that another
    // application object has taken; it stays unbound and is compared as 0.
    if (!expected || !state_->activated.count(expected->object) || state_->bound.count(expected->object)) return 0;
    number_ = expected->object;
    state_->bound.insert(*number_);
    state_->live[*number_] = this;
    return *number_;
  }

  // Answers the Invoke as recorded when it is the call expected, with the recorded HRESULT; otherwise
  // records the difference and answers nothing.
  std::optional<HRESULT> Answer(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
                                UINT* argError) {
    Replayer::State& s = *state_;
    Call came;
    came.invoked = true;
    came.dispid = id;
    came.flags = flags;
    came.named.assign(params.rgdispidNamedArgs, params.rgdispidNamedArgs + params.cNamedArgs);
    // rgvarg holds the arguments last first, so walking it backwards gives the recording's order:
    // of three arguments, rgvarg[2] is the first and becomes args[0].
    for (UINT i = params.cArgs; i-- > 0;) {
      const VARIANTARG& arg = params.rgvarg[i];
      came.args.push_back({ValueOf(arg, [&](IDispatch* p) { return NumberOf(p); }), (arg.vt & VT_BYREF) != 0, {}});
    }
    // Has to precede the next two lines: Advance clears lookupAnswered, so this Invoke counts as
    // made without a lookup, and Number must see the new expected call.
    if (s.lookupAnswered && !s.Expected()->invoked) s.Advance();  // that lookup stood alone
    came.lookedUp = s.lookupAnswered;
    came.object = Number();
    const auto name = names_.find(id);
    // A DISPID that this object never answered for a name is shown by its number: 12 gives "#12".
    came.member = name != names_.end() ? name->second : "#" + std::to_string(id);
    const Call* expected = s.Expected();
    if (const std::optional<std::string> reason = expected ? Difference(*expected, came) : "") {
      s.Differ(came, *reason);
      return std::nullopt;
    }
    try {
      const auto objectFor = [this](uint32_t number) { return state_->ObjectFor(state_, number); };
      for (UINT i = 0; i < params.cArgs; ++i) {
        // The same reversal as above: with three arguments, rgvarg[0] takes its value from
        // args[2]. An argument without a recorded out value leaves the caller's variable
        // untouched.
        const Arg& recorded = expected->args[params.cArgs - 1 - i];
        if (recorded.byRef && recorded.out) StoreThrough(*recorded.out, params.rgvarg[i], objectFor);
      }
      if (result) {
        // Initialised without clearing, since an Invoke result is an output whose earlier contents
        // mean nothing; it stays VT_EMPTY when no result was recorded.
        VariantInit(result);
        if (expected->result) Store(*expected->result, *result, objectFor);
      }
    } catch (const ValueError& e) {
      // A value that cannot be given back becomes a difference at this call, as next has not moved
      // yet.
      s.Differ(came, e.Message());
      return std::nullopt;
    }
    if (exception && expected->exception) {
      const Exception& e = *expected->exception;
      *exception = EXCEPINFO{};
      exception->wCode = e.code;
      exception->bstrSource = SysAllocString(automation::OleFromUtf8(e.source).c_str());
      exception->bstrDescription = SysAllocString(automation::OleFromUtf8(e.description).c_str());
      exception->scode = e.scode;
    }
    if (argError && expected->argError) *argError = *expected->argError;
    // Just the index moves, so expected still points at the answered call for the return.
    s.Advance();
    return expected->hresult;
  }

  std::optional<uint32_t> NumberOf(IDispatch* object) const {
    // Compares pointers as IDispatch, the type the client passes. An application object that has
    // had no call yet is not in live and gets no number.
    for (const auto& [number, live] : state_->live)
      if (static_cast<IDispatch*>(live) == object) return number;
    return std::nullopt;
  }

  std::shared_ptr<Replayer::State> state_;
  std::optional<uint32_t> number_;
  std::map<DISPID, std::string> names_;  // as this object's lookups were answered
};

}  // namespace

ComPtr<IDispatch> Replayer::State::ObjectFor(const std::shared_ptr<State>& self, uint32_t number) {
  // An object still alive under this number is handed out again, so the client sees one identity
  // for it; otherwise the new object enters itself in live as it is constructed.
  if (const auto found = live.find(number); found != live.end()) return automation::AddRefTo<IDispatch>(found->second);
  return ComPtr<IDispatch>(new ReplayObject(self, number));
}

Replayer::Replayer(Recording recording) : state_(std::make_shared<State>()) {
  // Must come before the move, which takes the calls out of recording.
  state_->activated = ActivatedObjects(recording);
  state_->recording = std::move(recording);
}

Replayer::~Replayer() = default;

HRESULT Replayer::CreateApplication(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Created without a number; Number gives it one at its first matching call.
  const ComPtr<IDispatch> application(new ReplayObject(state_, std::nullopt));
  return application->QueryInterface(riid, object);
}

size_t Replayer::Matched() const {
  const State& s = *state_;
  // A lookup recorded without an Invoke is passed only when another call comes, so it is added
  // here: with 5 calls and such a lookup last, next stays at 4 and this returns 5.
  return s.next + (s.lookupAnswered && !s.Expected()->invoked ? 1 : 0);
}

size_t Replayer::Expected() const { return state_->recording.calls.size(); }

bool Replayer::AllMatched() const { return !state_->difference && Matched() == Expected(); }

const std::optional<std::string>& Replayer::FirstDifference() const { return state_->difference; }

std::string Replayer::Verdict() const {
  const std::string matched = std::to_string(Matched()) + " of " + std::to_string(Expected()) + " calls matched";
  if (state_->difference) return "replay: " + *state_->difference + "; " + matched + " before it";
  if (AllMatched()) return "replay: " + matched;
  // With no difference and not all matched, Matched() is below the number of calls, so the index
  // is in range.
  const Call& missing = state_->recording.calls[Matched()];
  return "replay: the recording expected call " + std::to_string(Matched() + 1) + ", " + CallText(missing) +
         ", and it never came; " + matched;
}

}  // namespace recorder
