/*
 * Offers a class to COM clients through a factory that passes every creation request to a
 * callback. For a local server, a stub of the factory is marshalled into a memory stream first and
 * outlasts the registration. Revoking goes the other way round: the class object first, then the
 * stub.
 */
#include "comserver/win32/ClassObject.h"

#include "automation/AutomationError.h"
#include "automation/ComPtr.h"
#include "comserver/ComObject.h"

namespace comserver {

namespace {

class ClassFactory final : public ComObject<IClassFactory, IID_IClassFactory> {
public:
  explicit ClassFactory(Creator create) : create_(std::move(create)) {}

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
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

KeptStub::KeptStub(IUnknown* object, REFIID iid) {
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream_);
  if (SUCCEEDED(hr)) hr = CoMarshalInterface(stream_, iid, object, MSHCTX_LOCAL, nullptr, MSHLFLAGS_TABLESTRONG);
  if (SUCCEEDED(hr)) return;
  // A constructor that throws runs no destructor, so the stream must be released here.
  if (stream_) stream_->Release();
  throw automation::AutomationError("Cannot keep the server's interface: " + automation::ErrorText(hr), hr);
}

KeptStub::~KeptStub() {
  const LARGE_INTEGER start{};
  // Marshalling left the position behind the data, and CoReleaseMarshalData reads from the current
  // position, so the stream is rewound first.
  if (SUCCEEDED(stream_->Seek(start, STREAM_SEEK_SET, nullptr))) CoReleaseMarshalData(stream_);
  stream_->Release();
}

RegisteredClass::RegisteredClass(const CLSID& clsid, Creator create, DWORD context) {
  const automation::ComPtr<IClassFactory> factory(new ClassFactory(std::move(create)));
  if (context == CLSCTX_LOCAL_SERVER) factoryStub_ = std::make_unique<KeptStub>(factory.Get(), IID_IClassFactory);
  const HRESULT hr = CoRegisterClassObject(clsid, factory.Get(), context, REGCLS_MULTIPLEUSE, &cookie_);
  if (FAILED(hr))
    throw automation::AutomationError("Cannot register the class object: " + automation::ErrorText(hr), hr);
}

void RegisteredClass::Revoke() noexcept {
  // A zero cookie means nothing is registered, so the destructor may follow an explicit Revoke.
  if (cookie_ != 0) CoRevokeClassObject(cookie_);
  cookie_ = 0;
  factoryStub_.reset();
}

}  // namespace comserver
