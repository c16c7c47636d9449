/*
 * Replays a recording against another application and words where its answers differ. AnswersOf
 * puts a fresh CallRecorder in front of that application, so its answers come back as Calls of the
 * same form as the recorded ones. Editor makes each call, mapping the recording's object numbers
 * and member names to the objects and DISPIDs it obtained itself, which is why calls must be
 * replayed in order. Compare then pairs recorded calls and answers by index, AnswerDifference
 * words each pair, and Report joins the lines.
 */
#include "recorder/core/Comparison.h"

#include <map>
#include <utility>

#include "automation/ComPtr.h"
#include "automation/OleText.h"
#include "recorder/core/CallRecorder.h"
#include "recorder/core/CallText.h"
#include "recorder/core/Variants.h"
#include "rtl/NumberText.h"

namespace recorder {

namespace {

using automation::ComPtr;

// The arguments of one call as the recording holds them, made into a DISPPARAMS: by-reference ones point
// at variables of their own, which the callee may write.
class CallArguments {
public:
  // Both vectors get their full size at once and never grow, because passed_ points into values_
  // and params_ into passed_.
  CallArguments(const Call& call, const ObjectFor& objectFor)
      : named_(call.named), values_(call.args.size()), passed_(call.args.size()) {
    const size_t n = call.args.size();
    for (size_t i = 0; i < n; ++i) {
      VARIANT& value = values_[i];
      VariantInit(&value);
      Store(call.args[i].in, value, objectFor);
      // With three arguments, args[0] goes to passed_[2] and args[2] to passed_[0].
      VARIANTARG& passed = passed_[n - 1 - i];  // rgvarg holds the arguments last first
      if (call.args[i].byRef) {
        VariantInit(&passed);
        passed.vt = static_cast<VARTYPE>(VT_BYREF | value.vt);
        // values_ keeps ownership of what the callee reads and writes through this pointer.
        passed.byref = &value.lVal;  // every member of the union starts there
      } else {
        // Ownership moves to passed_ and an empty variant stays behind, so the destructor does not
        // release the same string or object twice.
        passed = std::exchange(value, VARIANT{});
      }
    }
    params_.rgvarg = passed_.empty() ? nullptr : passed_.data();
    params_.cArgs = static_cast<UINT>(passed_.size());
    params_.rgdispidNamedArgs = named_.empty() ? nullptr : named_.data();
    params_.cNamedArgs = static_cast<UINT>(named_.size());
  }
  ~CallArguments() {
    // Covers the by-reference variables, including whatever the callee wrote into them.
    for (VARIANT& value : values_) VariantClear(&value);
    for (VARIANTARG& passed : passed_)
      if (!(passed.vt & VT_BYREF)) VariantClear(&passed);
  }
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  DISPPARAMS* Params() { return &params_; }

private:
  std::vector<DISPID> named_;
  std::vector<VARIANT> values_;
  std::vector<VARIANTARG> passed_;
  DISPPARAMS params_{};
};

// The application under replay: the recorder that watches it, and what it has handed out so far,
// filed under the recording's names.
struct Editor {
  CallRecorder recorder;
  std::map<uint32_t, ComPtr<IDispatch>> objects;  // by the recording's numbers
  // Keyed by object number and member. The DISPIDs are this application's own, as the recorded
  // ones need not hold for it.
  std::map<std::pair<uint32_t, std::string>, DISPID> dispids;

  ComPtr<IDispatch> ObjectFor(uint32_t number) const {
    const auto found = objects.find(number);
    return found == objects.end() ? ComPtr<IDispatch>() : found->second;
  }

  // Makes the call; whether it could be made.
  bool Make(const Call& call) {
    // False means the call could not be put at all. A call that was made and failed still returns
    // true, since its failure is an answer.
    const auto target = objects.find(call.object);
    if (target == objects.end()) return false;
    IDispatch* object = target->second.Get();
    const std::pair<uint32_t, std::string> key{call.object, call.member};
    if (call.lookedUp) {
      automation::OleString name = automation::OleFromUtf8(call.member);
      LPOLESTR names[] = {name.data()};
      DISPID dispid = DISPID_UNKNOWN;
      // Without a DISPID no Invoke can follow, even if the recording has one. The recorder has
      // noted the failed lookup, and that is the answer.
      if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid))) return true;
      dispids[key] = dispid;
    }
    const auto dispid = dispids.find(key);
    if (!call.invoked) return true;
    // An Invoke recorded without a lookup depends on an earlier replayed lookup of the same member
    // on the same object.
    if (dispid == dispids.end()) return false;
    CallArguments arguments(call, [this](uint32_t number) { return ObjectFor(number); });
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argError = 0;
    // A result variant only where the client passed one, as the recording says.
    object->Invoke(dispid->second, IID_NULL, LOCALE_USER_DEFAULT, call.flags, arguments.Params(),
                   call.resultWanted ? &result : nullptr, &exception, &argError);
    // If the recording says the call answered #4, the object received here is filed as 4 for later
    // calls. Where this application gave none, calls that need that number may find no target.
    if (call.result && call.result->kind == VT_DISPATCH && call.result->object && result.vt == VT_DISPATCH &&
        result.pdispVal)
      objects[*call.result->object] = automation::AddRefTo(result.pdispVal);
    // Only after the object was filed with a reference of its own, as this releases the one in the
    // result.
    VariantClear(&result);
    // The caller of Invoke owns the exception's strings.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return true;
  }
};

std::string KindWords(VARTYPE kind) {
  switch (kind) {
    case VT_I2:
    case VT_I4:
    // The integer kinds share their words; the value text put after them tells an i2 from an i4.
    case VT_UI1: return "a whole number";
    case VT_R8: return "a double";
    case VT_R4: return "a single";
    case VT_CY: return "a currency value";
    case VT_DATE: return "a date";
    case VT_BSTR: return "text";
    case VT_BOOL: return "a truth value";
    case VT_DISPATCH: return "an object";
    case VT_EMPTY: return "nothing";
    case VT_NULL: return "null";
    case VT_ERROR: return "an error value";
    default: return "a value of kind " + KindName(kind);
  }
}

// What a member's result is, for the sentences.
std::string ResultWords(const Call& call) {
  // Naming the result makes the sentence readable. GetVertex with a single argument answers an
  // index; its form with four is worded by OutDifferences.
  const std::string& m = call.member;
  if (m == "NVertices" || m == "NSurfaces" || m == "NMultiSelected") return "the count";
  if (m == "Version") return "the version";
  if (m == "MapMode") return "the map mode";
  if (m == "AddSector" || m == "AddSurface" || m == "AddVertex" || m == "GetSelectedSC" || m == "CurSC" ||
      (m == "GetVertex" && call.args.size() == 1))
    return "the index";
  return "the result";
}

// True if either step failed; the Invoke code counts only when an Invoke was made.
bool Failed(const Call& call) { return FAILED(call.lookup) || (call.invoked && FAILED(call.hresult)); }

// What an editor did with a call it failed, after its name: "failed it (error 0x80020009, JED.App: …)".
std::string FailureWords(const Call& call) {
  // The lookup comes first, since a call that failed there has no Invoke error to report.
  if (FAILED(call.lookup))
    return "does not know the name (error " + rtl::HexText(static_cast<uint32_t>(call.lookup)) + ")";
  std::string text = "error " + rtl::HexText(static_cast<uint32_t>(call.hresult));
  if (call.exception) text += ", " + call.exception->source + ": " + call.exception->description;
  return "failed it (" + text + ")";
}

// What an editor answered to a call it did not fail, after its name.
std::string AnsweredWords(const Call& call) {
  if (!call.invoked) return "knows the name";
  if (!call.result || call.result->kind == VT_EMPTY) return "answered";
  return "answered " + ValueText(*call.result);
}

// A missing result is compared as a default Value, so leaving the result out on one side alone is
// no special case.
std::optional<std::string> ResultDifference(const Call& recorded, const Call& other) {
  const Value none;
  const Value& a = recorded.result.value_or(none);
  const Value& b = other.result.value_or(none);
  const std::string what = ResultWords(recorded);
  if (a.kind != b.kind)
    return "the editor answered " + what + " as " + KindWords(a.kind) + " (" + ValueText(a) + "), edsim as " +
           KindWords(b.kind) + " (" + ValueText(b) + ")";
  if (a.kind == VT_DISPATCH) {
    // Only whether there is an object counts. The numbers come from two separate recordings and
    // need not agree.
    if (a.object.has_value() == b.object.has_value()) return std::nullopt;
    return std::string("the editor answered ") + (a.object ? "an object" : "no object") + ", edsim " +
           (b.object ? "an object" : "no object");
  }
  if (a == b) return std::nullopt;
  return "the editor answered " + what + " " + ValueText(a) + ", edsim " + ValueText(b);
}

// Needs at least three arguments from `first` on; the callers check the size. An argument without
// an outgoing value shows the one it went in with.
std::string Triple(const std::vector<Arg>& args, size_t first) {
  std::string text = "(";
  for (size_t i = first; i < first + 3; ++i)
    text += (i > first ? ", " : "") + ValueText(args[i].out.value_or(args[i].in));
  return text + ")";
}

// The incoming values are left out, as both sides were given the recorded ones.
bool SameOut(const Arg& a, const Arg& b) { return a.byRef == b.byRef && a.out == b.out; }

// What the by-reference arguments came back holding: a normal and a vertex's position as one each.
std::vector<std::string> OutDifferences(const Call& recorded, const Call& other) {
  std::vector<std::string> found;
  const std::vector<Arg>&a = recorded.args, &b = other.args;
  // Arguments are compared in pairs, so lists of different length are not compared at all.
  if (a.size() != b.size()) return found;
  const auto point = [&](size_t first, const std::string& what) {
    for (size_t i = first; i < first + 3; ++i)
      if (!SameOut(a[i], b[i])) {
        found.push_back(what + ": the editor answered " + Triple(a, first) + ", edsim " + Triple(b, first));
        // One differing coordinate is enough, because the sentence shows all three.
        return;
      }
  };
  if (recorded.member == "GetNormal" && a.size() == 3) {
    point(0, "the normal");
  } else if (recorded.member == "GetVertex" && a.size() == 4) {
    // Argument 0 is the vertex index and 1 to 3 are its position. Other argument counts fall to
    // the general case below.
    point(1, "the position of vertex " + ValueText(a[0].in));
    if (!SameOut(a[0], b[0])) found.push_back("argument 1 came back otherwise");
  } else {
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].byRef && !SameOut(a[i], b[i]))
        found.push_back("argument " + std::to_string(i + 1) + " came back as " + ValueText(a[i].out.value_or(a[i].in)) +
                        " from the editor, " + ValueText(b[i].out.value_or(b[i].in)) + " from edsim");
  }
  return found;
}

}  // namespace

std::vector<std::optional<Call>> AnswersOf(const Recording& recording, IDispatch* application) {
  std::vector<Call> told;
  // The sink writes into told, which is declared first so that it outlives the recorder, whose
  // destructor may still tell a waiting lookup.
  Editor editor{CallRecorder([&told](const Call& call) { told.push_back(call); }), {}, {}};
  // The application is taken to be object 1 of the recording; other objects are filed as calls
  // return them.
  editor.objects[1] = editor.recorder.Wrap(application);
  std::vector<std::optional<Call>> answers;
  answers.reserve(recording.calls.size());
  for (const Call& call : recording.calls) {
    // Emptied for each call, so that an answer cannot be taken from the one before.
    told.clear();
    const bool made = editor.Make(call);
    // Completes a lookup without an Invoke, which would otherwise be told only during the next
    // call.
    editor.recorder.Finish();
    // One entry per recorded call, empty where it could not be made, so that indexes keep matching
    // the recording.
    answers.push_back(made && !told.empty() ? std::optional<Call>(told.back()) : std::nullopt);
  }
  return answers;
}

std::optional<std::string> AnswerDifference(const Call& recorded, const std::optional<Call>& other) {
  if (!other)
    return "edsim could not be asked: it handed out no object where the editor handed out #" +
           std::to_string(recorded.object) + " (an earlier answer differed)";
  std::vector<std::string> found;
  // Four cases: one side failed and the other did not (two ways round), both failed, or both
  // succeeded. Two successful lookups without an Invoke count as equal.
  const bool editorFailed = Failed(recorded), edsimFailed = Failed(*other);
  if (editorFailed && !edsimFailed) {
    found.push_back("the editor " + FailureWords(recorded) + "; edsim " + AnsweredWords(*other));
  } else if (!editorFailed && edsimFailed) {
    found.push_back("edsim " + FailureWords(*other) + "; the editor " + AnsweredWords(recorded));
  } else if (editorFailed) {
    // Comparing the sentences compares the step that failed, the error code and the exception's
    // source and description together.
    if (FailureWords(recorded) != FailureWords(*other))
      found.push_back("the editor " + FailureWords(recorded) + ", edsim " + FailureWords(*other));
  } else if (recorded.invoked) {
    if (const std::optional<std::string> result = ResultDifference(recorded, *other)) found.push_back(*result);
    for (const std::string& out : OutDifferences(recorded, *other)) found.push_back(out);
  }
  if (found.empty()) return std::nullopt;
  std::string text = found[0];
  for (size_t i = 1; i < found.size(); ++i) text += "; " + found[i];
  return text;
}

Comparison Compare(const Recording& recording, const std::vector<std::optional<Call>>& answers) {
  Comparison comparison;
  comparison.calls = recording.calls.size();
  for (size_t i = 0; i < recording.calls.size(); ++i) {
    const Call& call = recording.calls[i];
    const std::optional<Call> none;
    // An answer list that is too short counts as calls that could not be asked. Each differing
    // call yields one line, numbered from 1.
    if (const std::optional<std::string> difference = AnswerDifference(call, i < answers.size() ? answers[i] : none))
      comparison.differences.push_back("call " + std::to_string(i + 1) + ", " + CallText(call) + ": " + *difference);
  }
  return comparison;
}

std::string Comparison::Report() const {
  std::string text;
  for (const std::string& line : differences) text += line + "\n";
  // One difference in three calls ends the report with "compare: 1 of 3 calls answered otherwise
  // by edsim".
  const std::string total = std::to_string(calls) + (calls == 1 ? " call" : " calls");
  if (differences.empty()) return text + "compare: edsim answered all " + total + " as the editor did\n";
  return text + "compare: " + std::to_string(differences.size()) + " of " + total + " answered otherwise by edsim\n";
}

}  // namespace recorder
