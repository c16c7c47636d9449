#pragma once
// Windows only: a class object that makes a new object for every client.

#include <functional>
#include <memory>

#include "platform/com.h"

namespace comserver {

// What a client's CreateInstance asks for: an object offering riid.
using Creator = std::function<HRESULT(REFIID riid, void** object)>;

// While it lives, a stub of `iid` for `object` stays in this apartment, by a table-strong marshal that no
// client unmarshals, so that COM keeps that interface registered with its RPC server. Wine 8 takes an
// interface's registration back when the last stub of it in the process goes, from inside a client's
// release, and waits there for the interface's calls to end; now and then that wait never ends (a call
// that ended at that moment does not wake it), and the server hangs in the client's release for good.
class KeptStub {
public:
  // Throws automation::AutomationError.
  KeptStub(IUnknown* object, REFIID iid);
  ~KeptStub();
  KeptStub(const KeptStub&) = delete;
  KeptStub& operator=(const KeptStub&) = delete;

private:
  IStream* stream_ = nullptr;
};

// While it lives, COM offers a class factory for the class (REGCLS_MULTIPLEUSE), in the given activation
// context (CLSCTX_INPROC_SERVER for clients in this process, CLSCTX_LOCAL_SERVER for a local server),
// whose every CreateInstance asks `create`. Its end revokes the class object, which must come before what
// `create` makes objects of goes.
class RegisteredClass {
public:
  // Throws automation::AutomationError.
  RegisteredClass(const CLSID& clsid, Creator create, DWORD context);
  ~RegisteredClass() { Revoke(); }
  RegisteredClass(const RegisteredClass&) = delete;
  RegisteredClass& operator=(const RegisteredClass&) = delete;

  // Revokes the class object now, before its end; no client reaches it any more.
  void Revoke() noexcept;

private:
  DWORD cookie_ = 0;
  std::unique_ptr<KeptStub> factoryStub_;  // a local server's only
};

}  // namespace comserver
