#pragma once
// Making an Editor the "JED.App" that clients attach to.

#include <chrono>

#include "automation/OleVariant.h"
#include "platform/com.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/EditorClassId.h"
#include "simulator/dispatch/ProgIdTakeover.h"

namespace simulator {

inline constexpr const char* kEditorProgId = "JED.App";
// "JED.App" → kEditorClassId, as edsim's registry entries name it.
extern const ServerClass kEditorClass;

// While it lives, attaching to "JED.App" in this process (CLSIDFromProgID, then CoCreateInstance, as the
// tool does) gives a new application object of the editor. Natively it fills the stand-ins' registration
// table. On Windows it registers a class object for in-process activation and takes "JED.App" over for
// the user (ProgIdTakeover.h, as the "in-process editor"), giving it back when it ends; a takeover that an
// earlier one in a killed process left behind is given back first. One lives at a time on a machine, or
// in a Wine prefix. COM must be initialised on the thread for as long as it lives.
class InProcessServer {
public:
  explicit InProcessServer(Editor& editor);
  ~InProcessServer();
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;

private:
#ifdef _WIN32
  ProgIdTakeover takeover_;
  DWORD cookie_ = 0;
#endif
};

// Attaches to "JED.App" (or another ProgID) as the tool does, trying again while the attach fails, for up
// to `patience`; the last failure is thrown. For drivers that start a server and then a client: under load
// Wine may not reach a class object that edsim has just registered (it starts another edsim instead, which
// gives up at once), and a client started in that moment could not attach.
automation::OleVariant AttachWhenReachable(std::chrono::milliseconds patience, const char* progId = kEditorProgId);

}  // namespace simulator
