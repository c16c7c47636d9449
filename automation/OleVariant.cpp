#include "automation/OleVariant.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "automation/OleText.h"
#include "rtl/Errors.h"

namespace automation {

// ---- Arguments --------------------------------------------------------------------------------------

Arg::Arg() noexcept { VariantInit(&variant_); }

Arg::Arg(int32_t value) noexcept : Arg() {
  variant_.vt = VT_I4;
  variant_.lVal = value;
}

Arg Ref(int32_t& variable) noexcept {
  Arg arg;
  arg.variant_.vt = VT_BYREF | VT_I4;
  arg.variant_.plVal = reinterpret_cast<LONG*>(&variable);  // LONG is 32 bits on every target
  return arg;
}

Arg Ref(double& variable) noexcept {
  Arg arg;
  arg.variant_.vt = VT_BYREF | VT_R8;
  arg.variant_.pdblVal = &variable;
  return arg;
}

// ---- The owning variant -----------------------------------------------------------------------------

namespace {

// VariantCopy and VariantChangeTypeEx only read their source, though some SDKs declare it non-const.
VARIANT* Source(const VARIANT& v) noexcept { return const_cast<VARIANT*>(&v); }

// A failed VariantCopy or VariantChangeTypeEx, as the run-time library reports it.
[[noreturn]] void ThrowVariantFailure(HRESULT hr, const char* message) {
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  throw rtl::VariantError(message);
}

}  // namespace

OleVariant::OleVariant() noexcept { VariantInit(&variant_); }

OleVariant::OleVariant(IDispatch* dispatch) noexcept : OleVariant(AddRefTo(dispatch)) {}

OleVariant::OleVariant(ComPtr<IDispatch> dispatch) noexcept : OleVariant() {
  if (!dispatch) return;
  variant_.vt = VT_DISPATCH;
  variant_.pdispVal = dispatch.Release();
}

OleVariant OleVariant::Adopt(VARIANT& source) noexcept {
  OleVariant owner;
  owner.variant_ = source;
  VariantInit(&source);
  return owner;
}

OleVariant::OleVariant(const OleVariant& other) : OleVariant() {
  const HRESULT hr = VariantCopy(&variant_, Source(other.variant_));
  if (FAILED(hr)) ThrowVariantFailure(hr, rtl::VariantError::kInvalidOperation);
}

OleVariant::OleVariant(OleVariant&& other) noexcept : variant_(other.variant_) { VariantInit(&other.variant_); }

OleVariant& OleVariant::operator=(const OleVariant& other) {
  if (this != &other) *this = OleVariant(other);
  return *this;
}

OleVariant& OleVariant::operator=(OleVariant&& other) noexcept {
  if (this != &other) {
    Clear();
    variant_ = other.variant_;
    VariantInit(&other.variant_);
  }
  return *this;
}

OleVariant::~OleVariant() { Clear(); }

void OleVariant::Clear() noexcept {
  // A kind VariantClear does not know cannot hold a resource we could free; forget it.
  if (FAILED(VariantClear(&variant_))) VariantInit(&variant_);
}

VARIANT* OleVariant::Receive() noexcept {
  Clear();
  return &variant_;
}

IDispatch* OleVariant::Dispatch() const noexcept {
  if (variant_.vt == VT_DISPATCH) return variant_.pdispVal;
  if (variant_.vt == (VT_BYREF | VT_DISPATCH) && variant_.ppdispVal) return *variant_.ppdispVal;
  return nullptr;
}

// ---- Late-bound calls -------------------------------------------------------------------------------

namespace {

// Owns the strings a failed Invoke hands back.
class ExceptionInfo {
public:
  ExceptionInfo() noexcept : info_{} {}
  ~ExceptionInfo() {
    for (BSTR text : {info_.bstrSource, info_.bstrDescription, info_.bstrHelpFile}) Bstr owned(text);
  }
  ExceptionInfo(const ExceptionInfo&) = delete;
  ExceptionInfo& operator=(const ExceptionInfo&) = delete;

  EXCEPINFO* get() noexcept { return &info_; }

  // The server's description, trimmed; empty when it gave none.
  std::string Description() {
    if (info_.pfnDeferredFillIn) {
      const auto fill = std::exchange(info_.pfnDeferredFillIn, nullptr);
      fill(&info_);
    }
    return TrimMessageEnd(Utf8FromBstr(info_.bstrDescription));
  }

private:
  EXCEPINFO info_;
};

[[noreturn]] void ThrowInvokeFailure(HRESULT hr, ExceptionInfo& exception) {
  if (hr == DISP_E_EXCEPTION) {
    std::string description = exception.Description();
    if (!description.empty()) throw AutomationError(std::move(description), hr);
  }
  throw AutomationError(ErrorText(hr), hr);
}

}  // namespace

void OleVariant::Put(const char* name, const Arg& value) const {
  Invoke(name, DISPATCH_PROPERTYPUT, std::span<const Arg>(&value, 1), true, nullptr);
}

void OleVariant::Invoke(const char* name, WORD flags, std::span<const Arg> args, bool propertyPut,
                        VARIANT* result) const {
  IDispatch* target = Dispatch();
  if (!target) throw AutomationError("Variant does not reference an automation object", E_NOINTERFACE);

  // Resolved afresh on every call, never cached: an identifier belongs to the object that issued it, one
  // reference holds many objects over a run (and a released object's address can come back as a new
  // one), and the editor expects to be asked each time.
  OleString oleName = OleFromUtf8(name);
  LPOLESTR names[] = {oleName.data()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT resolved = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (resolved == DISP_E_UNKNOWNNAME || resolved == DISP_E_MEMBERNOTFOUND)
    throw AutomationError("Method '" + std::string(name) + "' not supported by automation object", resolved);
  // Any other failure is not about the name (the server has gone, say): told by its code, as a failed
  // call is.
  if (FAILED(resolved)) throw AutomationError(ErrorText(resolved), resolved);

  // The server reads arguments last first.
  std::vector<VARIANTARG> reversed;
  reversed.reserve(args.size());
  for (auto arg = args.rbegin(); arg != args.rend(); ++arg) reversed.push_back(arg->Variant());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), propertyPut ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                    propertyPut ? 1u : 0u};

  ExceptionInfo exception;
  UINT argError = 0;
  const HRESULT hr =
      target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception.get(), &argError);
  if (hr != S_OK) ThrowInvokeFailure(hr, exception);
}

namespace {

bool IsNotANumber(const VARIANT& v) {
  switch (v.vt) {
    case VT_R4: return std::isnan(v.fltVal);
    case VT_R8: return std::isnan(v.dblVal);
    case VT_DATE: return std::isnan(v.date);
    case VT_BYREF | VT_R4: return v.pfltVal && std::isnan(*v.pfltVal);
    case VT_BYREF | VT_R8: return v.pdblVal && std::isnan(*v.pdblVal);
    case VT_BYREF | VT_DATE: return v.pdate && std::isnan(*v.pdate);
    default: return false;
  }
}

}  // namespace

namespace {

// The value converted to `type` by the platform's conversion in the user's locale. Throws
// rtl::VariantError "Invalid variant type conversion" when it does not convert or does not fit.
OleVariant Converted(const VARIANT& value, VARTYPE type) {
  OleVariant converted;
  const HRESULT hr = VariantChangeTypeEx(converted.Receive(), Source(value), LOCALE_USER_DEFAULT, 0, type);
  if (FAILED(hr)) ThrowVariantFailure(hr, rtl::VariantError::kInvalidConversion);
  return converted;
}

}  // namespace

int32_t ToInt32(const OleVariant& value) {
  // A NaN has no integer; some platforms' conversion answers one anyway, made up.
  if (IsNotANumber(value.Value())) throw rtl::VariantError(rtl::VariantError::kInvalidConversion);
  return Converted(value.Value(), VT_I4).Value().lVal;
}

int32_t ToInt32(double value) {
  if (std::isnan(value)) throw rtl::VariantError(rtl::VariantError::kInvalidConversion);
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_R8;
  number.dblVal = value;
  return Converted(number, VT_I4).Value().lVal;
}

double ToDouble(const OleVariant& value) { return Converted(value.Value(), VT_R8).Value().dblVal; }

}  // namespace automation
