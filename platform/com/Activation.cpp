// Interface identities, CoInitialize's count, and activation through the registration table that
// tests fill.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/com.h"
#include "platform/com/StandIn.h"

// Maps a program identifier to a CLSID, and a CLSID to a creator that makes the object. Both
// lookups read one process-wide table, which the standin functions fill and empty.
// CoCreateInstance also needs the initialize count to be above zero, so CoInitialize has to come
// first; CLSIDFromProgID doesn't look at the count.
const IID GUID_NULL = {0x00000000, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const IID IID_NULL = GUID_NULL;
const CLSID CLSID_NULL = GUID_NULL;
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool operator==(const GUID& a, const GUID& b) noexcept {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace {

int g_initializeDepth = 0;

// Registry keys compare without regard to ASCII case.
std::u16string KeyOf(std::u16string_view progId) {
  std::u16string key(progId);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
  return key;
}

struct Registration {
  CLSID clsid;
  standin::Creator create;
};

std::map<std::u16string, Registration>& Table() {
  // Built on first use, so a registration made during static initialization in another source file
  // finds it ready.
  static std::map<std::u16string, Registration> table;
  return table;
}

// An object that answers IUnknown only.
class UnknownOnly final : public IUnknown {
public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++count_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

private:
  ~UnknownOnly() = default;
  // Starts at one for the reference that belongs to whoever called new. The Release that brings it
  // to zero deletes the object, and the private destructor keeps outside code from deleting it
  // directly.
  ULONG count_ = 1;
};

}  // namespace

namespace standin {

void RegisterServer(std::u16string_view progId, const CLSID& clsid, Creator create) {
  Table().insert_or_assign(KeyOf(progId), Registration{clsid, std::move(create)});
}

void RegisterFailingServer(std::u16string_view progId, const CLSID& clsid, HRESULT failure) {
  // The ProgID still resolves to its CLSID; the failure shows only when CoCreateInstance runs this
  // creator.
  RegisterServer(progId, clsid, [failure](REFIID, void**) { return failure; });
}

void RegisterServerWithoutDispatch(std::u16string_view progId, const CLSID& clsid) {
  RegisterServer(progId, clsid, [](REFIID riid, void** ppv) {
    IUnknown* object = new UnknownOnly;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    // Drops the creating reference. For IUnknown the count goes 1, 2, 1 and the caller holds the
    // object; for IDispatch the query fails and 1 falls to 0, which deletes it.
    object->Release();
    return hr;
  });
}

void UnregisterServer(std::u16string_view progId) { Table().erase(KeyOf(progId)); }

void ClearRegistrations() { Table().clear(); }

int CoInitializeDepth() { return g_initializeDepth; }

}  // namespace standin

// Nested calls get S_FALSE, which is still a success and still counts, so each needs its own
// CoUninitialize.
HRESULT CoInitialize(LPVOID /*pvReserved*/) { return g_initializeDepth++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (g_initializeDepth > 0) --g_initializeDepth;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  const auto found = Table().find(KeyOf(lpszProgID));
  if (found == Table().end()) {
    *lpclsid = CLSID_NULL;
    return CO_E_CLASSSTRING;
  }
  *lpclsid = found->second.clsid;
  return S_OK;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (g_initializeDepth == 0) return CO_E_NOTINITIALIZED;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  // The table's classes count as in-process servers and, when asked for, as local servers too.
  if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) return REGDB_E_CLASSNOTREG;
  // Entries are walked in order of their lower-cased keys, so when two ProgIDs share a CLSID, the
  // one sorting first supplies the object. The creator runs inside the loop and must leave its own
  // entry in place.
  for (const auto& [key, registration] : Table()) {
    if (registration.clsid == rclsid) {
      const HRESULT hr = registration.create(riid, ppv);
      if (FAILED(hr)) *ppv = nullptr;
      return hr;
    }
  }
  return REGDB_E_CLASSNOTREG;
}
