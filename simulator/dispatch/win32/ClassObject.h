#pragma once
// Windows only: the editor's class object.

#include "simulator/dispatch/Editor.h"

namespace simulator {

// Registers a class factory for kEditorClassId whose every CreateInstance makes a new application object
// of the editor (REGCLS_MULTIPLEUSE), for the given activation context (CLSCTX_INPROC_SERVER for tests in
// process, CLSCTX_LOCAL_SERVER for edsim). Returns the cookie for CoRevokeClassObject, which must come
// before the editor goes. Throws automation::AutomationError.
DWORD RegisterClassObject(Editor& editor, DWORD context);

}  // namespace simulator
