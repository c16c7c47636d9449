#pragma once
// The reference counting and QueryInterface that every COM object of our servers shares: an object
// offers IUnknown and its one interface, counts the references its clients hold, and deletes itself when
// the last one goes. DispatchObject adds what every automation object without type information answers.

#include "platform/com.h"

namespace comserver {

template <typename Interface, const IID& kInterfaceId>
class ComObject : public Interface {
public:
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kInterfaceId)) {
      *object = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The references held now: one per AddRef (the creator's included) not yet matched by a Release.
  ULONG References() const { return references_; }

protected:
  ComObject() = default;
  virtual ~ComObject() = default;

private:
  ULONG references_ = 1;  // the creator's
};

// An automation object that offers no type information: its clients bind late, by name.
class DispatchObject : public ComObject<IDispatch, IID_IDispatch> {
public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    return DISP_E_BADINDEX;
  }

protected:
  DispatchObject() = default;
};

}  // namespace comserver
