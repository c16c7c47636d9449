#pragma once
// Windows only: the editor's class object and the registry entries that lead COM to it.

#include <functional>
#include <string>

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

// A class that a local server program offers, as its registry entries name it.
struct ServerClass {
  const wchar_t* progId;
  const CLSID& clsid;
  const wchar_t* description;
};
// The editor's: "JED.App", kEditorClassId.
extern const ServerClass kEditorClass;

// Writes "JED.App" → kEditorClassId unless CLSIDFromProgID already gives it.
void EnsureProgIdEntry();

// Registers the program at `exePath` as the local server of the class (edsim as "JED.App" unless told
// otherwise): the ProgID, the class and its LocalServer32, per user under HKCU\Software\Classes, and
// under HKEY_CLASSES_ROOT as well when CLSIDFromProgID does not see the per-user entry (as under Wine 8).
void RegisterLocalServer(const std::wstring& exePath, const ServerClass& server = kEditorClass);

// Removes what RegisterLocalServer wrote, from both places. The ProgID is removed only while it names
// the class, so that another server's registration stays.
void UnregisterLocalServer(const ServerClass& server = kEditorClass);

}  // namespace simulator
