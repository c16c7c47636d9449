#pragma once
// Windows only: edsim as the "JED.App" local server, with a window that draws the level.
//
// Serve() registers the class object (REGCLS_MULTIPLEUSE), then shows the window, so that a client may
// attach as soon as the window is there, and runs the message loop, on which every client call arrives.
// It ends when the window is closed (by the user, by WM_CLOSE from a test driver, or by
// `edsim --quit`); when COM started it for a client (-Embedding) it also ends when
// the last automation object is released. While another edsim serves, one that COM started ends at once,
// and any other is refused with a message that names the first. On
// the way out it writes --svg and --save-on-exit, after the class object is revoked, so the files hold
// the level as the last client left it.

#include "simulator/edsim/Options.h"
#include "simulator/edsim/WindowNames.h"
#include "simulator/model/Document.h"

namespace simulator {

int Serve(const Options& options, Document document);
// /register and /unregister, ended at once where --crash-at-registry-change says.
int RegisterThisServer(const Options& options);
int UnregisterThisServer(const Options& options);
// Asks every running edsim of this session to end, on any desktop, and waits (up to 30 s in all) for
// those processes to end, their files written. 0 when they ended, 1 when no edsim runs, 2 when one did
// not end in time.
int QuitRunningServer();

}  // namespace simulator
