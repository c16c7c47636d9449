#pragma once
// Windows only: the editor's class object, and one for any class.

#include <functional>

#include "simulator/dispatch/Editor.h"

namespace simulator {

// Registers a class factory for kEditorClassId whose every CreateInstance makes a new application object
// of the editor (REGCLS_MULTIPLEUSE), for the given activation context (CLSCTX_INPROC_SERVER for tests in
// process, CLSCTX_LOCAL_SERVER for edsim). Returns the cookie for CoRevokeClassObject, which must come
// before the editor goes. Throws automation::AutomationError.
DWORD RegisterClassObject(Editor& editor, DWORD context);
// The same for any class: each CreateInstance asks `create` for an object offering riid.
using Creator = std::function<HRESULT(REFIID riid, void** object)>;
DWORD RegisterClassObject(const CLSID& clsid, Creator create, DWORD context);

}  // namespace simulator
