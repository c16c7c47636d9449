#pragma once
// The owning variant and the late-bound calls made through it. An automation reference is an OleVariant
// that holds an IDispatch; members are called by name:
//
//   OleVariant level = EditorApp.Get("Level");                    // result used, no arguments
//   int32_t count = ToInt32(EditorApp.Get("NMultiSelected", 0));  // result used, argument by value
//   CurrentSector.Call("GetVertex", Ref(v), Ref(x), Ref(y), Ref(z));  // no result taken
//   EditorApp.Put("MapMode", 1);                                  // property write
//
// Arguments: an int32_t by value (VT_I4), Ref(int32_t&) (VT_BYREF|VT_I4) and Ref(double&)
// (VT_BYREF|VT_R8), the last two pointing at the caller's variables. Doubles go by reference only, and
// other integer types are refused, so that no value is narrowed on its way to the server.
//
// Not supported: named arguments other than the property-put one, arguments of other kinds, and
// result-less property reads.

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "automation/AutomationError.h"
#include "automation/ComPtr.h"
#include "platform/com.h"

namespace automation {

// One argument of a late-bound call, as the server receives it. Holds no resources.
class Arg {
public:
  Arg(int32_t value) noexcept;  // NOLINT(google-explicit-constructor): call sites read as plain values
  template <typename T>
  Arg(T) = delete;  // no implicit narrowing or widening: pass an int32_t, or a Ref

  const VARIANTARG& Variant() const noexcept { return variant_; }

private:
  friend Arg Ref(int32_t& variable) noexcept;
  friend Arg Ref(double& variable) noexcept;
  Arg() noexcept;

  VARIANTARG variant_;
};

// By reference: the server reads and may write the caller's variable.
Arg Ref(int32_t& variable) noexcept;
Arg Ref(double& variable) noexcept;

class OleVariant {
public:
  OleVariant() noexcept;  // empty (VT_EMPTY)
  // Holds `dispatch` with a reference of its own (a null pointer gives an empty variant).
  explicit OleVariant(IDispatch* dispatch) noexcept;
  // Holds the reference `dispatch` owns.
  explicit OleVariant(ComPtr<IDispatch> dispatch) noexcept;
  // Takes over `source`, leaving it empty.
  static OleVariant Adopt(VARIANT& source) noexcept;

  OleVariant(const OleVariant& other);  // VariantCopy
  OleVariant(OleVariant&& other) noexcept;
  OleVariant& operator=(const OleVariant& other);
  OleVariant& operator=(OleVariant&& other) noexcept;
  ~OleVariant();

  void Clear() noexcept;
  // Clears, then hands out the variant for a callee to fill (an out-parameter that cannot leak).
  VARIANT* Receive() noexcept;

  const VARIANT& Value() const noexcept { return variant_; }
  VARTYPE Type() const noexcept { return variant_.vt; }
  bool IsEmpty() const noexcept { return variant_.vt == VT_EMPTY; }
  // The IDispatch held (directly or by reference), or null.
  IDispatch* Dispatch() const noexcept;

  // Calls the member and returns its result: DISPATCH_METHOD|DISPATCH_PROPERTYGET without arguments,
  // DISPATCH_METHOD with them.
  template <typename... Args>
  [[nodiscard]] OleVariant Get(const char* name, const Args&... args) const {
    const std::array<Arg, sizeof...(Args)> list{Arg(args)...};
    OleVariant result;
    Invoke(name, sizeof...(Args) == 0 ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD, list, false,
           result.Receive());
    return result;
  }

  // Calls the member without taking a result (DISPATCH_METHOD).
  template <typename... Args>
  void Call(const char* name, const Args&... args) const {
    const std::array<Arg, sizeof...(Args)> list{Arg(args)...};
    Invoke(name, DISPATCH_METHOD, list, false, nullptr);
  }

  // Writes the property (DISPATCH_PROPERTYPUT with the named argument DISPID_PROPERTYPUT).
  void Put(const char* name, const Arg& value) const;

private:
  // The one late-bound entry point; `args` in the caller's order. Throws AutomationError.
  void Invoke(const char* name, WORD flags, std::span<const Arg> args, bool propertyPut, VARIANT* result) const;

  VARIANT variant_;
};

// The value as a 32-bit integer, by the platform's conversion (VariantChangeTypeEx to VT_I4 in the
// user's locale): fractions to the nearest, ties to even. Throws rtl::VariantError "Invalid variant type
// conversion" when the value does not convert or does not fit.
int32_t ToInt32(const OleVariant& value);
// The same conversion for a number the tool computed.
int32_t ToInt32(double value);

// The value as a double, by the same conversion (VT_R8). Throws rtl::VariantError "Invalid variant type
// conversion" when it does not convert.
double ToDouble(const OleVariant& value);

}  // namespace automation
