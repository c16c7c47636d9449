// What COM makes of a local server's class object once its server was killed, seen from a client; the
// behaviour a takeover of "JED.App" has to live with, shown with a class object of this program alone.
//
// Windows forgets a killed server's class objects: the next activation starts the class's
// LocalServer32 anew, and a server that registers the class again is reached. Wine 8's RpcSs keeps them:
// every activation of the class gets the dead server's class object and fails with "RPC server
// unavailable." (0x800706BA), no LocalServer32 is started, and a new server of the same class is never
// reached, until the wineserver ends. A class no killed server registered is reached as usual.
//
//   class_object_after_kill killed-server --out DIR [...]   (as run-case calls it)
//   class_object_after_kill serve {CLSID}                  (its own server; COM adds -Embedding)

#include <windows.h>

#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/e2e/harness/Check.h"
#include "tests/e2e/harness/Process.h"
#include "win32/Handles.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
// A server's starts, counted: each one releases it once.
constexpr const wchar_t* kStartsName = L"Local\\class_object_after_kill.starts";

// {3C7A9E51-0B2D-4E6F-8A13-5D7C9E0F1A01} and ...02: a class that a killed server registered, and another.
constexpr CLSID kKilledClass = {0x3c7a9e51, 0x0b2d, 0x4e6f, {0x8a, 0x13, 0x5d, 0x7c, 0x9e, 0x0f, 0x1a, 0x01}};
constexpr CLSID kOtherClass = {0x3c7a9e51, 0x0b2d, 0x4e6f, {0x8a, 0x13, 0x5d, 0x7c, 0x9e, 0x0f, 0x1a, 0x02}};

e2e::Checks checks;

std::wstring Text(const CLSID& clsid) {
  wchar_t text[40];
  StringFromGUID2(clsid, text, 40);
  return text;
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// A class factory whose objects are itself: a client reaching it is all that is asked.
class Factory final : public IClassFactory {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory) ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** object) override {
    return QueryInterface(riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// The server: registers the class and serves until it is killed.
int Serve(const wchar_t* classText) {
  CLSID clsid{};
  if (FAILED(CLSIDFromString(classText, &clsid)) || FAILED(CoInitialize(nullptr))) return 2;
  Factory factory;
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) return 3;
  const win32::UniqueKernelHandle starts(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, kStartsName));
  ReleaseSemaphore(starts.Get(), 1, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

struct Reach {
  HRESULT result;
  double seconds;
};

// A client's activation of the class, as CoCreateInstance makes it.
Reach Activate(const CLSID& clsid) {
  const auto start = std::chrono::steady_clock::now();
  IUnknown* object = nullptr;
  const HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object));
  if (object) object->Release();
  return {hr, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// Starts of the server counted since the last call.
long StartsSince(HANDLE starts) {
  long count = 0;
  while (WaitForSingleObject(starts, 0) == WAIT_OBJECT_0) ++count;
  return count;
}

bool WaitForStart(HANDLE starts) { return WaitForSingleObject(starts, kTimeoutMs) == WAIT_OBJECT_0; }

void Describe(const char* what, const Reach& reach) {
  checks.Note(std::string(what) + ": " + Hex(reach.result) + " after " + std::to_string(reach.seconds) + " s");
}

void KilledServer(const std::wstring& self) {
  const win32::UniqueKernelHandle starts(CreateSemaphoreW(nullptr, 0, 100, kStartsName));
  const std::wstring serve = L"serve " + Text(kKilledClass);
  // The class's LocalServer32, where Wine's COM reads it.
  const std::wstring server = L"CLSID\\" + Text(kKilledClass) + L"\\LocalServer32";
  const std::wstring command = e2e::Quote(self) + L" " + serve;
  win32::UniqueKey key;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Put(), nullptr) ||
      RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))))
    throw e2e::Fatal("cannot register the class's LocalServer32");

  {
    e2e::Process first = e2e::Process::Start(self, serve);
    if (!WaitForStart(starts.Get())) throw e2e::Fatal("the first server never registered its class");
    checks.Equal("a live server's class object is reached", Hex(Activate(kKilledClass).result), Hex(S_OK));
    first.Terminate();
  }

  const Reach afterKill = Activate(kKilledClass);
  Describe("the class after its server was killed", afterKill);
  const long started = StartsSince(starts.Get());
  checks.Equal("after the kill, the class is not reached", Hex(afterKill.result),
               Hex(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)));
  checks.Equal("after the kill, COM starts no LocalServer32", started, 0L);
  checks.That(afterKill.seconds < 5, "after the kill, the activation fails at once");

  {
    e2e::Process second = e2e::Process::Start(self, serve);
    if (!WaitForStart(starts.Get())) throw e2e::Fatal("the second server never registered its class");
    const Reach again = Activate(kKilledClass);
    Describe("the class registered again by a live server", again);
    checks.Equal("a live server of the killed one's class is not reached", Hex(again.result),
                 Hex(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)));
  }

  e2e::Process other = e2e::Process::Start(self, L"serve " + Text(kOtherClass));
  if (!WaitForStart(starts.Get())) throw e2e::Fatal("the other class's server never registered it");
  checks.Equal("a class that no killed server registered is reached", Hex(Activate(kOtherClass).result), Hex(S_OK));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring scenario = argc > 1 ? argv[1] : L"";
  if (scenario == L"serve" && argc > 2) return Serve(argv[2]);
  if (scenario != L"killed-server") {
    std::printf("class_object_after_kill: unknown scenario \"%s\" (killed-server)\n", e2e::Narrow(scenario).c_str());
    return 2;
  }
  try {
    if (FAILED(CoInitialize(nullptr))) throw e2e::Fatal("cannot initialise COM");
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    KilledServer(self);
  } catch (const e2e::Fatal& e) {
    checks.That(false, e.what());
  }
  std::printf("%d failed\n", checks.Failures());
  return checks.Failures() ? 1 : 0;
}
