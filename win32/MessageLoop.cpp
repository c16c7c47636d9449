/*
 * Sleeps until something wakes the thread, then empties its message queue before sleeping again.
 */
#include "win32/MessageLoop.h"

namespace win32 {

bool RunMessageLoop(HWND window, HANDLE signal) {
  for (;;) {
    // MWMO_INPUTAVAILABLE also wakes for messages already seen but still queued, which would
    // otherwise wait for new input.
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(signal ? 1 : 0, &signal, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_FAILED) return false;
    if (woken == WAIT_OBJECT_0) PostMessageW(window, WM_CLOSE, 0, 0);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return true;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace win32
