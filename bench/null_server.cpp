// The do-nothing automation server of the benchmarks (see NullServer.h). Started by the benchmark, or by
// COM for a client; it serves on its message loop until its last object is released. One runs at a time.

#include <windows.h>

#include <string>

#include "automation/ComPtr.h"
#include "automation/OleText.h"
#include "bench/NullServer.h"
#include "comserver/ComObject.h"
#include "comserver/win32/LocalServer.h"
#include "rtl/Exception.h"
#include "rtl/Names.h"
#include "win32/Handles.h"

namespace {

constexpr DISPID kAnswersAnObject = 1;
constexpr DISPID kAnswersNothing = 2;

bool AnswersAnObject(LPOLESTR name) {
  const std::string member = automation::Utf8FromOle(name);
  for (const char* object : {"Level", "GetSector", "GetSurface"})
    if (rtl::SameName(member, object)) return true;
  return false;
}

long liveObjects = 0;

class NullObject final : public comserver::DispatchObject {
public:
  NullObject() { ++liveObjects; }

  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = i == 0 && AnswersAnObject(names[0]) ? kAnswersAnObject : kAnswersNothing;
    return S_OK;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (result && id == kAnswersAnObject) {
      V_VT(result) = VT_DISPATCH;
      V_DISPATCH(result) = new NullObject;
    }
    return S_OK;
  }

private:
  ~NullObject() override {
    if (--liveObjects == 0) PostQuitMessage(0);
  }
};

}  // namespace

int main() {
  // COM may start a second server while the first one's class object cannot be reached yet (Wine does,
  // just after it registered); the client is served by the first, and the second would only linger.
  const win32::UniqueKernelHandle first(CreateMutexW(nullptr, FALSE, L"VorlaneBench.NullServer"));
  if (!first || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  try {
    comserver::LocalServer server;
    server.Offer(bench::kNullServerClassId, [](REFIID riid, void** object) {
      const automation::ComPtr<IDispatch> created(new NullObject);
      return created->QueryInterface(riid, object);
    });
    server.Serve(nullptr, nullptr, "the do-nothing server");
    return 0;
  } catch (const rtl::Exception&) {
    return 1;
  }
}
