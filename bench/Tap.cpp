/*
 * Wraps an IDispatch so that a listener hears each name lookup before it is forwarded. Objects
 * returned from Invoke are wrapped in turn with the same shared listener, so the tap spreads along
 * the calls a client makes. Results and error codes of the inner object pass through unchanged
 * apart from that replacement.
 */
#include "bench/Tap.h"

#include <memory>
#include <utility>

#include "comserver/ComObject.h"

namespace bench {

namespace {

using automation::ComPtr;

class TappedDispatch final : public comserver::ComObject<IDispatch, IID_IDispatch> {
public:
  TappedDispatch(IDispatch* inner, std::shared_ptr<const CallListener> listener)
      : inner_(automation::AddRefTo(inner)), listener_(std::move(listener)) {}

  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, lcid, info);
  }
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    // Only the first name is the member; any others name its parameters. The listener runs inside
    // the caller's lookup, which waits for it to return.
    if (names && count > 0 && names[0]) (*listener_)(names[0]);
    return inner_->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    const HRESULT hr = inner_->Invoke(id, riid, lcid, flags, params, result, exception, argError);
    // An object answered is tapped too, so that calls on it are heard.
    if (SUCCEEDED(hr) && result && result->vt == VT_DISPATCH && result->pdispVal) {
      const ComPtr<IDispatch> answered(result->pdispVal);  // takes over the caller's reference
      // The new wrapper takes its own reference to the inner object before answered releases the
      // caller's. Each answer gets a fresh wrapper, so the same inner object answered twice comes
      // back as two different pointers.
      result->pdispVal = new TappedDispatch(answered.Get(), listener_);
    }
    return hr;
  }

private:
  ComPtr<IDispatch> inner_;
  std::shared_ptr<const CallListener> listener_;
};

}  // namespace

automation::OleVariant Tapped(const automation::OleVariant& object, CallListener listener) {
  return automation::OleVariant(ComPtr<IDispatch>(
      new TappedDispatch(object.Dispatch(), std::make_shared<const CallListener>(std::move(listener)))));
}

}  // namespace bench
