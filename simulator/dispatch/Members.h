#pragma once
// What an automation object answers (internal to the simulator): its table of members, each a name, its
// parameters and a handler, and the call that a handler serves with the arguments it reads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automation/OleVariant.h"
#include "rtl/Exception.h"
#include "simulator/dispatch/Session.h"
#include "simulator/dispatch/VariantText.h"

namespace simulator::dispatch {

// A call that cannot be served as made; answered with DISP_E_EXCEPTION and this text.
class CallError : public rtl::Exception {
public:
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
  Args(std::vector<const VARIANTARG*> args, const Member& member, LCID lcid)
      : args_(std::move(args)), member_(member), lcid_(lcid) {}

  size_t Count() const { return args_.size(); }
  const VARIANTARG& At(size_t i) const { return *args_[i]; }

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
    if (a.vt != (VT_BYREF | VT_R8) || !a.pdblVal)
      throw CallError(Name(i) + " must be a double variable passed by reference (VT_BYREF|VT_R8)", DISP_E_TYPEMISMATCH);
    return *a.pdblVal;
  }

private:
  std::string Name(size_t i) const;
  automation::OleVariant Converted(size_t i, VARTYPE to, const char* what) const;

  std::vector<const VARIANTARG*> args_;
  const Member& member_;
  LCID lcid_;
};

struct Call {
  const std::shared_ptr<Session>& session;
  const ObjectId& self;
  const Args& args;
  automation::OleVariant result;

  Document& document() const { return session->document; }
  SurfaceRef surface() const { return {self.sector, self.surface}; }
  Level& level() const { return session->document.level; }
  void Return(int32_t value) { result = I4Variant(value); }
  void Return(ObjectId id) { result = automation::OleVariant(MakeObject(session, id)); }
  void Changed() const {
    if (session->onChange) session->onChange();
  }
};

struct Member {
  const char* name;
  std::vector<const char*> params;
  void (*handler)(Call&);
  bool property = false;  // read and written as a property (MapMode); the others are methods
};

// The members an object of the kind answers; their DISPIDs are their positions in the table, from 1.
const std::vector<Member>& MembersOf(ObjectKind kind);

}  // namespace simulator::dispatch
