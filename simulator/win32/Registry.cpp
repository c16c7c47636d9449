// The registry entries that make "JED.App" the simulated editor.

#include <string>

#include "automation/AutomationError.h"
#include "rtl/Unique.h"
#include "simulator/Registration.h"
#include "simulator/win32/ClassObject.h"

namespace simulator {

namespace {

using Key = rtl::UniqueHandle<HKEY, RegCloseKey>;

constexpr const wchar_t* kDescription = L"JED application (simulated editor)";

struct Root {
  HKEY key;
  const wchar_t* prefix;  // where the classes live below it
  const char* name;
};
// The prefix ends in a backslash because class paths are appended to it directly.
const Root kPerUser{HKEY_CURRENT_USER, L"Software\\Classes\\", "HKEY_CURRENT_USER\\Software\\Classes"};
const Root kClassesRoot{HKEY_CLASSES_ROOT, L"", "HKEY_CLASSES_ROOT"};

std::wstring ClassIdText() {
  wchar_t text[64];
  StringFromGUID2(kEditorClassId, text, 64);
  return text;
}

void SetDefault(const Root& root, const std::wstring& path, const std::wstring& value) {
  Key key;
  // Opens the key if it exists, or else creates it with any missing parents, so registering again
  // just overwrites the values.
  LSTATUS status = RegCreateKeyExW(root.key, (root.prefix + path).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                   key.Put(), nullptr);
  // The size is in bytes and counts the terminating null, as REG_SZ data requires.
  if (status == ERROR_SUCCESS)
    status = RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) {
    const HRESULT hr = HRESULT_FROM_WIN32(status);
    throw automation::AutomationError(std::string("Cannot write the registration under ") + root.name + ": " +
                                          automation::ErrorText(hr),
                                      hr);
  }
}

// Any failure gives an empty string, a value too long for the buffer included, so a missing key
// simply compares unequal to a class id.
std::wstring GetDefault(const Root& root, const std::wstring& path) {
  wchar_t value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(root.key, (root.prefix + path).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return L"";
  return value;
}

void WriteProgId(const Root& root) {
  SetDefault(root, L"JED.App", kDescription);
  SetDefault(root, L"JED.App\\CLSID", ClassIdText());
}

void WriteClass(const Root& root, const std::wstring& exePath) {
  const std::wstring clsid = L"CLSID\\" + ClassIdText();
  SetDefault(root, clsid, kDescription);
  // The quotes keep a path with spaces from being split into a program and arguments.
  SetDefault(root, clsid + L"\\LocalServer32", L"\"" + exePath + L"\"");
  SetDefault(root, clsid + L"\\ProgID", L"JED.App");
}

// Results of the deletions are ignored, so removing what was never registered is no error.
void Remove(const Root& root) {
  RegDeleteTreeW(root.key, (root.prefix + (L"CLSID\\" + ClassIdText())).c_str());
  // JED.App goes only while it still names this class; another program's entry stays.
  if (GetDefault(root, L"JED.App\\CLSID") == ClassIdText())
    RegDeleteTreeW(root.key, (std::wstring(root.prefix) + L"JED.App").c_str());
}

// Asks COM itself, not the registry keys, so it tells whether clients would reach this class;
// JED.App resolving to another class counts as not found.
bool ProgIdFound() {
  CLSID found{};
  return SUCCEEDED(CLSIDFromProgID(L"JED.App", &found)) && IsEqualCLSID(found, kEditorClassId);
}

}  // namespace

// Writes nothing when JED.App already resolves here. Otherwise it tries the per-user entry first,
// and the classes root only if COM still doesn't find it.
void EnsureProgIdEntry() {
  if (ProgIdFound()) return;
  WriteProgId(kPerUser);
  if (!ProgIdFound()) WriteProgId(kClassesRoot);
}

// Writes the per-user entries unconditionally, so a changed exePath replaces the old one.
void RegisterLocalServer(const std::wstring& exePath) {
  WriteProgId(kPerUser);
  WriteClass(kPerUser, exePath);
  if (!ProgIdFound()) {
    WriteProgId(kClassesRoot);
    WriteClass(kClassesRoot, exePath);
  }
}

// Clears both roots, since registration may have fallen back to the second.
void UnregisterLocalServer() {
  Remove(kPerUser);
  Remove(kClassesRoot);
}

}  // namespace simulator
