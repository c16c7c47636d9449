#pragma once
// Windows only: a local server's life on its thread, in one owner. The thread's single-threaded apartment
// is entered when it is made; Offer registers the class object that clients reach (CLSCTX_LOCAL_SERVER,
// REGCLS_MULTIPLEUSE); Serve runs the message loop, on which every client call arrives, one at a time, and
// revokes the class object when the loop ends, also when it fails. The apartment is left last, when the
// owner ends.
//
// Every object a local server of ours hands out is an IDispatch. A stub of one that no client sees stays
// for the owner's life, so that Wine never takes that interface's registration back while clients come
// and go (see KeptStub).
//
// Not the multithreaded apartment: there, Wine 8 met that wait far more often.

#include <memory>
#include <string>

#include "comserver/win32/ClassObject.h"
#include "win32/ComApartment.h"

namespace comserver {

class LocalServer {
public:
  // Throws automation::AutomationError when COM cannot be initialised on this thread.
  LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Clients may attach from now on: each CreateInstance of the class asks `create`. Throws
  // automation::AutomationError.
  void Offer(const CLSID& clsid, Creator create);
  // Serves the thread's messages until WM_QUIT, posting WM_CLOSE to `window` whenever `stop` is set (no
  // window and no event: until WM_QUIT alone). However it ends, no client reaches the class object then.
  // Throws rtl::Exception, "<program>'s message loop failed: …", when waiting fails.
  void Serve(HWND window, HANDLE stop, const std::string& program);

private:
  win32::ComApartment apartment_;
  std::unique_ptr<KeptStub> dispatchStub_;
  std::unique_ptr<RegisteredClass> offered_;
};

}  // namespace comserver
