#pragma once
// Windows only: a class object that makes a new object for every client.

#include <functional>

#include "platform/com.h"

namespace comserver {

// What a client's CreateInstance asks for: an object offering riid.
using Creator = std::function<HRESULT(REFIID riid, void** object)>;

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
};

}  // namespace comserver
