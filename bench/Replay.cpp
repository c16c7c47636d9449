/*
 * Turns a call log into a script of numbered objects and plays that script on an IDispatch.
 * ScriptOf goes forward through the log to join each lookup to its Invoke and to give every
 * answered object a slot, then backward to find the last call on each object. Replayer keeps the
 * live objects in those slots and a cursor into the script, so a run can be made in portions. A
 * log that cannot be replayed, a failed lookup or a different outcome raises ReplayError.
 */
#include "bench/Replay.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <system_error>

#include "rtl/NumberText.h"

namespace bench {

namespace {

using simulator::LoggedCall;

bool NamesObject(const std::string& text) {
  return text == "app" || text == "level" || text.starts_with("sector[") || text.starts_with("surface[");
}

template <typename Number>
Number Parse(const std::string& text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be consumed, so "12x" is refused, as is a number too large for the type.
  if (error != std::errc{} || end != text.data() + text.size())
    throw ReplayError("the log holds an argument that does not read back: " + text);
  return value;
}

ReplayArg ArgOf(const simulator::LoggedArg& logged) {
  ReplayArg arg;
  arg.kind = logged.kind;
  arg.byRef = logged.byRef;
  if (logged.kind == VT_I4) arg.integer = Parse<int32_t>(logged.value);
  else if (logged.kind == VT_R8) arg.real = Parse<double>(logged.value);
  else throw ReplayError("the log holds an argument of a kind the replay does not make: " + logged.Text());
  return arg;
}

}  // namespace

ReplayScript ScriptOf(const simulator::CallLog& log) {
  ReplayScript script;
  std::map<std::string, size_t> objects{{"app", 0}};
  const LoggedCall* lookup = nullptr;
  for (const LoggedCall& call : log.Calls()) {
    if (call.step == LoggedCall::Step::Lookup) {
      lookup = &call;
      continue;
    }
    // The lookup must match in both object and member, and it is cleared once used, so that one
    // lookup never serves two Invokes.
    if (!lookup || lookup->object != call.object || lookup->member != call.member)
      throw ReplayError("no lookup just before " + call.Text());
    lookup = nullptr;
    const auto target = objects.find(call.object.Text());
    if (target == objects.end()) throw ReplayError("no earlier call answered the object of " + call.Text());

    ReplayCall r;
    r.target = target->second;
    r.member = automation::OleFromUtf8(call.member);
    r.flags = call.flags;
    r.propertyPut = call.propertyPut;
    r.resultWanted = call.resultWanted;
    r.outcome = call.outcome;
    for (const simulator::LoggedArg& arg : call.args) r.args.push_back(ArgOf(arg));
    if (call.outcome == S_OK && call.resultWanted && NamesObject(call.result)) {
      // The size before insertion is the next free number: the first "level" gets 1, "sector[0]"
      // then gets 2, and a later "level" finds 1 again.
      const auto [slot, added] = objects.try_emplace(call.result, objects.size());
      r.resultObject = slot->second;
    }
    script.calls.push_back(std::move(r));
  }
  script.objects = objects.size();
  std::vector<bool> usedLater(script.objects, false);
  // Walks backward, so usedLater tells whether a later call needs the object now in the slot. If
  // the log has app answer level, a call on level, app answer level again and another call on
  // level, both calls on level are the last on their object, because the second answer resets the
  // slot.
  for (auto call = script.calls.rbegin(); call != script.calls.rend(); ++call) {
    if (call->resultObject) usedLater[*call->resultObject] = false;  // an earlier object of that name is done with
    call->lastOnTarget = !usedLater[call->target];
    usedLater[call->target] = true;
  }
  return script;
}

Replayer::Replayer(ReplayScript& script, const automation::OleVariant& app)
    : script_(script), objects_(script.objects) {
  // Slot 0 always exists, since "app" is numbered before any call. The script is held by reference
  // and must outlive the replayer.
  objects_[0] = app;
}

size_t Replayer::Make(size_t count) {
  const size_t made = std::min(count, Left());
  // next_ moves on only after a call has succeeded, so after a throw it still points at the call
  // that failed.
  for (const size_t end = next_ + made; next_ < end; ++next_) {
    ReplayCall& call = script_.calls[next_];
    IDispatch* target = objects_[call.target].Dispatch();
    LPOLESTR name = call.member.data();
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(target->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)))
      throw ReplayError("the lookup of " + automation::Utf8FromOle(call.member) + " failed");

    const size_t arguments = call.args.size();
    reversed_.assign(arguments, VARIANTARG{});
    for (size_t i = 0; i < arguments; ++i) {
      ReplayArg& arg = call.args[i];
      // IDispatch takes arguments last first: of three, the caller's first goes to index 2. The
      // variants hold only numbers or pointers into the script, so they need no clearing.
      VARIANTARG& v = reversed_[arguments - 1 - i];
      v.vt = arg.kind | (arg.byRef ? VT_BYREF : 0);
      if (arg.kind == VT_I4 && arg.byRef) v.plVal = reinterpret_cast<decltype(v.plVal)>(&arg.integer);
      else if (arg.kind == VT_I4) v.lVal = arg.integer;
      else if (arg.byRef) v.pdblVal = &arg.real;
      else v.dblVal = arg.real;
    }
    // By IDispatch convention a property put names its new value with this id. The value is the
    // caller's last argument, so it sits at index 0, where the single named argument belongs.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed_.data(), call.propertyPut ? &named : nullptr, static_cast<UINT>(arguments),
                      call.propertyPut ? 1u : 0u};
    automation::OleVariant result;
    const HRESULT outcome = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, call.flags, &params,
                                           call.resultWanted ? result.Receive() : nullptr, nullptr, nullptr);
    // The exact HRESULT is compared, so a call that failed in the log has to fail in the same way
    // here.
    if (outcome != call.outcome)
      throw ReplayError("call " + std::to_string(next_ + 1) + ", " + automation::Utf8FromOle(call.member) +
                        ", answered " + rtl::HexText(static_cast<uint32_t>(outcome)) + " instead of " +
                        rtl::HexText(static_cast<uint32_t>(call.outcome)));
    // Cleared before the result is stored: when a call answers an object into its own target's
    // slot, the other order would drop the new object.
    if (call.lastOnTarget) objects_[call.target].Clear();
    if (call.resultObject) objects_[*call.resultObject] = std::move(result);
  }
  return made;
}

void Replay(ReplayScript& script, const automation::OleVariant& app) {
  Replayer(script, app).Make(script.calls.size());
}

}  // namespace bench
