#pragma once
// A recording: the conversation between a client and the editor, one call after another, as the
// recorder saw it pass. A call is a name lookup (GetIDsOfNames) and the Invoke that follows it on the
// same object; either may stand alone (a lookup that failed, or was not followed by its Invoke; an
// Invoke made with a DISPID the client kept from an earlier lookup).
//
// Objects are numbered from 1 in the order they first take part in a call, as its target or in a value,
// so that a client attaching without calling anything leaves no trace. docs/recording-format.md
// describes the file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"

namespace recorder {

// One variant's value. The kind is a VARTYPE without VT_BYREF; kinds outside the list below are kept by
// their number alone (`other`) and cannot be given back.
struct Value {
  VARTYPE kind = VT_EMPTY;
  int64_t integer = 0;             // VT_I2, VT_I4, VT_UI1, VT_BOOL (the raw VARIANT_BOOL), VT_ERROR, VT_CY
  double real = 0.0;               // VT_R8, VT_DATE
  float single = 0.0f;             // VT_R4
  std::string text;                // VT_BSTR, as UTF-8
  std::optional<uint32_t> object;  // VT_DISPATCH: the object's number; none for a null pointer
  bool other = false;              // a kind the recording does not hold the value of

  // Doubles and singles compare by their bits: -0.0 is not 0.0, and a NaN equals the same NaN.
  friend bool operator==(const Value& a, const Value& b);
};

struct Arg {
  Value in;                  // as it arrived
  bool byRef = false;        // VT_BYREF: the callee may write the caller's variable
  std::optional<Value> out;  // by reference: what the variable held when the call returned
  friend bool operator==(const Arg&, const Arg&) = default;
};

struct Exception {
  std::string source;
  std::string description;
  HRESULT scode = S_OK;
  WORD code = 0;  // wCode
  friend bool operator==(const Exception&, const Exception&) = default;
};

struct Call {
  uint32_t object = 0;
  std::string member;  // as the client spelt it; for an Invoke without a lookup, as it was last looked up
  // The lookup: whether one came just before (or alone), and its answer.
  bool lookedUp = true;
  HRESULT lookup = S_OK;
  DISPID dispid = DISPID_UNKNOWN;
  // The Invoke, when one came.
  bool invoked = false;
  WORD flags = 0;
  std::vector<DISPID> named;  // rgdispidNamedArgs, as given
  std::vector<Arg> args;      // the reverse of rgvarg: the caller's order, named arguments last
  bool resultWanted = false;  // a result variant was passed (across processes, always)
  std::optional<Value> result;
  HRESULT hresult = S_OK;
  std::optional<Exception> exception;  // filled by the editor with DISP_E_EXCEPTION
  std::optional<UINT> argError;        // what the editor wrote to puArgErr, when it failed an argument
  uint64_t editorMicroseconds = 0;     // the time the editor took, lookup and Invoke together

  friend bool operator==(const Call&, const Call&) = default;
};

struct Recording {
  std::vector<Call> calls;
};

// The kind's name as the editor's call log writes it: "i4", "r8", "str", "dispatch", ...; "vt 0x0014"
// for a kind outside the list.
std::string KindName(VARTYPE kind);
// The kind a name stands for (either form); none for a name that is neither.
std::optional<VARTYPE> KindFromName(const std::string& name);

}  // namespace recorder
