#pragma once
// What the simulated editor saw of its clients: every GetIDsOfNames and Invoke, with the object it was
// made on, the member, the flags, each argument as it arrived and what the editor answered.
//
// Each entry has a compact text, so that a test can hold a run against an expected script:
//
//   lookup app.Level                                   a name resolved (GetIDsOfNames)
//   lookup app.Colour -> unknown                       a name the object lacks
//   lookup app.Level -> error 0x80010108               a lookup that failed for another reason
//   MG app.Level -> level                              DISPATCH_METHOD|DISPATCH_PROPERTYGET, result passed
//   M level.GetSector(&3) -> sector[3]                 an argument by reference (VT_BYREF|VT_I4 holding 3)
//   M sector[3].GetVertex(0, &0.0, &0.0, &0.0)         no result variant passed
//   M surface[3:1].NVertices -> error 0x80020009       a failed call (surface 1 of sector 3)
//   P app.MapMode = 1                                  DISPATCH_PROPERTYPUT with the DISPID_PROPERTYPUT argument
//
// Flags and values read as automation/DispatchText.h writes them: flags are letters (M method, G property
// get, P property put, R property put by reference); an I4 is a whole number, an R8 always has a point or
// an exponent, other kinds carry their name (i2 3, cy 0.85, "text"). A by-reference argument is "&" and
// the value it held when the call arrived (before the editor wrote to it).
//
// In process the log sees whether the caller passed a result variant; across processes the IDispatch
// proxy always passes one, so there every call shows a result.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"

namespace simulator {

enum class ObjectKind { Application, Level, Sector, Surface };

struct ObjectId {
  ObjectKind kind = ObjectKind::Application;
  int32_t sector = -1;       // Sector and Surface
  int32_t surface = -1;      // Surface
  std::string Text() const;  // "app", "level", "sector[3]", "surface[3:1]"
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

struct LoggedArg {
  VARTYPE kind = VT_EMPTY;  // without VT_BYREF
  bool byRef = false;
  std::string value;  // as in the entry's text, without the "&"
  std::string Text() const;
};

struct LoggedCall {
  enum class Step { Lookup, Invoke };
  Step step = Step::Invoke;
  ObjectId object;
  std::string member;           // as the table spells it; as the caller spelt it when unknown
  WORD flags = 0;               // Invoke only
  std::vector<LoggedArg> args;  // in the caller's order: the first argument first (the reverse of rgvarg)
  bool propertyPut = false;     // the named argument DISPID_PROPERTYPUT came with the call
  bool resultWanted = false;    // a result variant was passed
  HRESULT outcome = S_OK;
  std::string description;               // of a failure answered with DISP_E_EXCEPTION
  std::string result;                    // text of the value answered, when a result variant was passed
  std::optional<ObjectId> resultObject;  // the editor's object answered, when the result was one
  std::string Text() const;
};

class CallLog {
public:
  void Add(LoggedCall call) {
    if (enabled_) calls_.push_back(std::move(call));
  }
  // Off, the log records nothing (benchmarks); on by default.
  void Enable(bool on) { enabled_ = on; }
  void Clear() { calls_.clear(); }

  const std::vector<LoggedCall>& Calls() const { return calls_; }
  // The Invoke entries only, each as its text.
  std::vector<std::string> Invokes() const;
  // Every entry's text, one a line.
  std::string Text() const;

private:
  bool enabled_ = true;
  std::vector<LoggedCall> calls_;
};

}  // namespace simulator
