#pragma once
// Making an Editor the "JED.App" that clients attach to.

#include "comserver/EdsimClass.h"
#include "comserver/ProgIdTakeover.h"
#include "platform/com.h"
#include "simulator/dispatch/Editor.h"
#ifdef _WIN32
#include "comserver/win32/ClassObject.h"
#endif

namespace simulator {

// The class that edsim registers under "JED.App".
inline constexpr const CLSID& kEditorClassId = comserver::kEdsimClassId;
inline constexpr const char* kEditorProgId = "JED.App";
// "JED.App" → kEditorClassId, as edsim's registry entries name it.
extern const comserver::ServerClass kEditorClass;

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
  comserver::ProgIdTakeover takeover_;
  comserver::RegisteredClass class_;
#endif
};

#ifdef _WIN32
// Windows only: what a client's CreateInstance of kEditorClassId asks the editor for, a new application
// object.
comserver::Creator ApplicationsOf(Editor& editor);
#endif

}  // namespace simulator
