/*
 * Registers COM class objects that pass each creation request to a callable. The overload for an
 * Editor wraps CreateApplication in a lambda and calls the overload for a CLSID, which puts the
 * callable in a ClassFactory and hands that to COM.
 */
#include "simulator/dispatch/win32/ClassObject.h"

#include "automation/AutomationError.h"
#include "simulator/dispatch/ComObject.h"
#include "simulator/dispatch/Registration.h"

namespace simulator {

namespace {

class ClassFactory final : public ComObject<IClassFactory, IID_IClassFactory> {
public:
  explicit ClassFactory(Creator create) : create_(std::move(create)) {}

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    // The result is nulled before anything can be refused, so a caller that ignores the error
    // finds no stale pointer.
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(riid, object);
  }
  // The server's life follows its window and its objects, not lock counts.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
  Creator create_;
};

}  // namespace

DWORD RegisterClassObject(Editor& editor, DWORD context) {
  return RegisterClassObject(
      kEditorClassId, [&editor](REFIID riid, void** object) { return editor.CreateApplication(riid, object); },
      context);
}

DWORD RegisterClassObject(const CLSID& clsid, Creator create, DWORD context) {
  // COM keeps its own reference to the factory, which therefore outlives this local pointer until
  // the cookie is revoked.
  const automation::ComPtr<IClassFactory> factory(new ClassFactory(std::move(create)));
  DWORD cookie = 0;
  const HRESULT hr = CoRegisterClassObject(clsid, factory.Get(), context, REGCLS_MULTIPLEUSE, &cookie);
  if (FAILED(hr))
    throw automation::AutomationError("Cannot register the class object: " + automation::ErrorText(hr), hr);
  return cookie;
}

}  // namespace simulator
