// The registry entries that make "JED.App" the simulated editor, or a class another local server offers.

#include <string>

#include "automation/AutomationError.h"
#include "simulator/dispatch/Registration.h"
#include "simulator/dispatch/win32/ClassObject.h"
#include "win32/Handles.h"

namespace simulator {

namespace {

// A place to keep class entries: full paths are prefix + path below key, and name serves only the
// error text.
struct Root {
  HKEY key;
  const wchar_t* prefix;  // where the classes live below it
  const char* name;
};
const Root kPerUser{HKEY_CURRENT_USER, L"Software\\Classes\\", "HKEY_CURRENT_USER\\Software\\Classes"};
const Root kClassesRoot{HKEY_CLASSES_ROOT, L"", "HKEY_CLASSES_ROOT"};

std::wstring ClassIdText(const ServerClass& server) {
  // A GUID in braces takes 38 characters and a terminating null, so 64 are enough.
  wchar_t text[64];
  StringFromGUID2(server.clsid, text, 64);
  return text;
}

void SetDefault(const Root& root, const std::wstring& path, const std::wstring& value) {
  win32::UniqueKey key;
  // Opens the key or creates it with any missing parents. The null value name in the write below
  // means the key's default value.
  LSTATUS status = RegCreateKeyExW(root.key, (root.prefix + path).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                   key.Put(), nullptr);
  // The size is in bytes and includes the terminating null: "JED.App" has 7 characters, so (7 + 1)
  // * 2 = 16.
  if (status == ERROR_SUCCESS)
    status = RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) {
    // Registry calls return Win32 codes, not HRESULTs: access denied, 5, becomes 0x80070005.
    const HRESULT hr = HRESULT_FROM_WIN32(status);
    throw automation::AutomationError(
        std::string("Cannot write the registration under ") + root.name + ": " + automation::ErrorText(hr), hr);
  }
}

// A missing key, or text too long for the buffer, reads as empty, which Remove never takes for a
// class id.
std::wstring GetDefault(const Root& root, const std::wstring& path) {
  wchar_t value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(root.key, (root.prefix + path).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return L"";
  return value;
}

void WriteProgId(const Root& root, const ServerClass& server) {
  SetDefault(root, server.progId, server.description);
  SetDefault(root, server.progId + std::wstring(L"\\CLSID"), ClassIdText(server));
}

void WriteClass(const Root& root, const ServerClass& server, const std::wstring& exePath) {
  const std::wstring clsid = L"CLSID\\" + ClassIdText(server);
  SetDefault(root, clsid, server.description);
  // The quotes keep a path with spaces together as one program name in the command line.
  SetDefault(root, clsid + L"\\LocalServer32", L"\"" + exePath + L"\"");
  SetDefault(root, clsid + L"\\ProgID", server.progId);
}

void Remove(const Root& root, const ServerClass& server) {
  RegDeleteTreeW(root.key, (root.prefix + (L"CLSID\\" + ClassIdText(server))).c_str());
  // The ProgID goes only while it still leads to this class; if another server has taken it since,
  // that entry stays.
  if (GetDefault(root, server.progId + std::wstring(L"\\CLSID")) == ClassIdText(server))
    RegDeleteTreeW(root.key, (root.prefix + std::wstring(server.progId)).c_str());
}

// Asks COM rather than one root, so it sees what a client would see. A ProgID that leads to
// another class counts as not found.
bool ProgIdFound(const ServerClass& server) {
  CLSID found{};
  return SUCCEEDED(CLSIDFromProgID(server.progId, &found)) && IsEqualCLSID(found, server.clsid);
}

}  // namespace

const ServerClass kEditorClass{L"JED.App", kEditorClassId, L"JED application (simulated editor)"};

// Writes the ProgID entries only, without a LocalServer32. The second root is tried when COM still
// does not find the class after the per-user write.
void EnsureProgIdEntry() {
  if (ProgIdFound(kEditorClass)) return;
  WriteProgId(kPerUser, kEditorClass);
  if (!ProgIdFound(kEditorClass)) WriteProgId(kClassesRoot, kEditorClass);
}

void RegisterLocalServer(const std::wstring& exePath, const ServerClass& server) {
  WriteProgId(kPerUser, server);
  WriteClass(kPerUser, server, exePath);
  // The fallback is for a lookup that does not lead to this class; a failed write throws from
  // SetDefault instead.
  if (!ProgIdFound(server)) {
    WriteProgId(kClassesRoot, server);
    WriteClass(kClassesRoot, server, exePath);
  }
}

void UnregisterLocalServer(const ServerClass& server) {
  // Registration may have written to both roots, so both are cleared.
  Remove(kPerUser, server);
  Remove(kClassesRoot, server);
}

}  // namespace simulator
