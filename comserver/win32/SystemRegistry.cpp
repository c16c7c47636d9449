/*
 * Implements Registry on the Win32 API, with one shared object for each registry view. A call
 * turns its hive and path into a root handle and a view flag, opens or creates the key, and walks
 * the tree below it recursively with that same flag. Absent keys come back as empty results, while
 * other failures go through one check that throws with the full key path. The last functions
 * supply this registry to the takeover code.
 */
#include "comserver/win32/SystemRegistry.h"

#include <windows.h>

#include "automation/AutomationError.h"
#include "comserver/ProgIdTakeover.h"
#include "rtl/Names.h"
#include "win32/Handles.h"
#include "win32/Utf16.h"

namespace comserver {

namespace {

using Key = win32::UniqueKey;

HKEY RootOf(Hive hive) {
  switch (hive) {
    case Hive::CurrentUser: return HKEY_CURRENT_USER;
    case Hive::ClassesRoot: return HKEY_CLASSES_ROOT;
    case Hive::LocalMachine: break;
  }
  return HKEY_LOCAL_MACHINE;
}

std::string Where(Hive hive, std::string_view path) {
  const char* root = hive == Hive::CurrentUser   ? "HKEY_CURRENT_USER\\"
                     : hive == Hive::ClassesRoot ? "HKEY_CLASSES_ROOT\\"
                                                 : "HKEY_LOCAL_MACHINE\\";
  return root + std::string(path);
}

// Callers to whom an absent key is a normal answer must sort out ERROR_FILE_NOT_FOUND before they
// call this, since every status but success throws.
void Check(LSTATUS status, const char* what, const std::string& where) {
  if (status == ERROR_SUCCESS) return;
  const HRESULT hr = HRESULT_FROM_WIN32(status);
  throw automation::AutomationError(std::string("Cannot ") + what + " " + where + ": " + automation::ErrorText(hr), hr);
}

// Reads depth first: the key's values, then each subkey through a call of its own. Counts and
// longest lengths are asked once, before the loops, so a value that outgrows them meanwhile makes
// the read throw instead of returning a partial tree.
RegistryKey ReadOpen(HKEY key, const std::string& where, REGSAM flag) {
  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestName = 0, largestData = 0;
  Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values, &longestName,
                         &largestData, nullptr, nullptr),
        "read", where);
  RegistryKey tree;
  // The reported lengths leave out the terminating null, hence the + 1. One buffer serves both
  // loops: with a longest value name of 5 and a longest subkey name of 9 it holds 10 characters.
  std::wstring name(std::max(longestName, longestSubkey) + 1, L'\0');
  for (DWORD i = 0; i < values; ++i) {
    // The call takes the buffer's size here and replaces it with the name's length, so it must be
    // set afresh for each value; the same goes for size.
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = 0;
    DWORD size = largestData;
    RegistryValue value;
    value.data.resize(largestData);
    Check(RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, value.data.data(), &size), "read", where);
    value.name = win32::Narrow(std::wstring_view(name.data(), nameLength));
    value.type = type;
    // Cuts the buffer, made for the key's largest value, to the bytes this value really has.
    value.data.resize(size);
    tree.values.push_back(std::move(value));
  }
  for (DWORD i = 0; i < subkeys; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    Check(RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr), "read", where);
    const std::wstring subkeyName(name.data(), nameLength);
    const std::string subkeyWhere = where + "\\" + win32::Narrow(subkeyName);
    Key subkey;
    Check(RegOpenKeyExW(key, subkeyName.c_str(), 0, KEY_READ | flag, subkey.Put()), "read", subkeyWhere);
    tree.subkeys.push_back({win32::Narrow(subkeyName), ReadOpen(subkey.Get(), subkeyWhere, flag)});
  }
  return tree;
}

// `flag`: the view's, which every key opened below one opened in a view also needs.
void WriteOpen(HKEY key, const RegistryKey& tree, const std::string& where, REGSAM flag) {
  // A failure throws at once and undoes nothing: values and subkeys set before it stay written.
  for (const RegistryValue& value : tree.values)
    Check(RegSetValueExW(key, win32::Widen(value.name).c_str(), 0, value.type, value.data.data(),
                         static_cast<DWORD>(value.data.size())),
          "write", where);
  for (const RegistrySubkey& subkey : tree.subkeys) {
    const std::string subkeyWhere = where + "\\" + subkey.name;
    Key created;
    Check(RegCreateKeyExW(key, win32::Widen(subkey.name).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE | flag, nullptr,
                          created.Put(), nullptr),
          "write", subkeyWhere);
    WriteOpen(created.Get(), subkey.key, subkeyWhere, flag);
  }
}

REGSAM FlagOf(RegistryView view) {
  switch (view) {
    case RegistryView::Wow64_64: return KEY_WOW64_64KEY;
    case RegistryView::Wow64_32: return KEY_WOW64_32KEY;
    case RegistryView::Native: break;
  }
  return 0;
}

// Eight-byte pointers mean a 64-bit program. A 32-bit one asks whether it runs under WOW64, and a
// failed query counts as Native.
RegistryView OwnView() {
  if (sizeof(void*) == 8) return RegistryView::Wow64_64;
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? RegistryView::Wow64_32 : RegistryView::Native;
}

// The machine's classes but their CLSID are one key for both views. Opened in the 32-bit view by a 64-bit
// program, Wine 8 keeps them apart all the same (below Wow6432Node, where a 32-bit program never writes
// them): in the 64-bit view, the key is the one that both kinds of program reach.
bool SharedClasses(Hive hive, std::string_view path) {
  if (hive == Hive::CurrentUser) return false;
  if (hive == Hive::LocalMachine) {
    constexpr std::string_view kClasses = "Software\\Classes\\";
    // The trailing backslash is part of the comparison, so Software\Classes itself is not shared,
    // but Software\Classes\JED.App is.
    if (!rtl::SameName(path.substr(0, kClasses.size()), kClasses)) return false;
    path.remove_prefix(kClasses.size());
  }
  constexpr std::string_view kClassIds = "CLSID";
  // CLSID counts only as a whole path component: "CLSID" and "CLSID\{...}" are kept per view,
  // whereas "CLSIDs" would be shared.
  return !(rtl::SameName(path.substr(0, kClassIds.size()), kClassIds) &&
           (path.size() == kClassIds.size() || path[kClassIds.size()] == '\\'));
}

class Win32Registry final : public Registry {
public:
  explicit Win32Registry(RegistryView view) : view_(view), flag_(FlagOf(view)) {}

  std::optional<RegistryKey> Read(Hive hive, std::string_view path) const override {
    const Key key = Open(hive, path);
    if (!key) return std::nullopt;
    return ReadOpen(key.Get(), Where(hive, path), FlagFor(hive, path));
  }

  bool Exists(Hive hive, std::string_view path) const override { return static_cast<bool>(Open(hive, path)); }

  std::optional<std::string> StoredName(Hive hive, std::string_view path) const override {
    // Splits off the last component: "Software\Classes\JED.App" gives the parent
    // "Software\Classes" and the name "JED.App". Without a backslash the parent path is empty,
    // which opens the hive's root. The parent is then enumerated, because opening a key by name
    // does not tell how its name is stored.
    const size_t slash = path.rfind('\\');
    const std::string_view parentPath = path.substr(0, slash == std::string_view::npos ? 0 : slash);
    const std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    const Key parent = Open(hive, parentPath);
    if (!parent) return std::nullopt;
    DWORD subkeys = 0, longest = 0;
    Check(RegQueryInfoKeyW(parent.Get(), nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
          "read", Where(hive, parentPath));
    std::wstring stored(longest + 1, L'\0');
    for (DWORD i = 0; i < subkeys; ++i) {
      DWORD length = static_cast<DWORD>(stored.size());
      // An entry that cannot be listed is skipped, unlike in ReadOpen, so the search goes on to
      // the remaining subkeys.
      if (RegEnumKeyExW(parent.Get(), i, stored.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        continue;
      std::string narrow = win32::Narrow(std::wstring_view(stored.data(), length));
      if (rtl::SameName(narrow, name)) return narrow;
    }
    return std::nullopt;
  }

  void Write(Hive hive, std::string_view path, const RegistryKey& key) override {
    Key created;
    Check(RegCreateKeyExW(RootOf(hive), win32::Widen(path).c_str(), 0, nullptr, 0,
                          KEY_READ | KEY_WRITE | FlagFor(hive, path), nullptr, created.Put(), nullptr),
          "write", Where(hive, path));
    WriteOpen(created.Get(), key, Where(hive, path), FlagFor(hive, path));
  }

  // RegDeleteTreeW takes no view: the key is opened in the view and emptied, then RegDeleteKeyExW, which
  // takes one, removes it from its parent.
  void Remove(Hive hive, std::string_view path) override {
    Key key;
    LSTATUS status = RegOpenKeyExW(RootOf(hive), win32::Widen(path).c_str(), 0,
                                   KEY_READ | KEY_WRITE | DELETE | FlagFor(hive, path), key.Put());
    if (status == ERROR_FILE_NOT_FOUND) return;
    Check(status, "remove", Where(hive, path));
    Check(RegDeleteTreeW(key.Get(), nullptr), "remove", Where(hive, path));
    status = RegDeleteKeyExW(RootOf(hive), win32::Widen(path).c_str(), FlagFor(hive, path), 0);
    // The key may have gone since it was opened; as its absence is what was asked for, that is no
    // failure.
    if (status != ERROR_FILE_NOT_FOUND) Check(status, "remove", Where(hive, path));
  }

  std::optional<std::string> ClassOf(std::string_view progId) const override {
    CLSID found{};
    // COM does this lookup itself, so view_ plays no part, and every failure gives nullopt, not
    // only an unknown ProgID.
    if (FAILED(CLSIDFromProgID(win32::Widen(progId).c_str(), &found))) return std::nullopt;
    return ClassIdText(found);
  }

  RegistryView View() const override { return view_; }

  Registry& In(RegistryView view) override;

private:
  REGSAM FlagFor(Hive hive, std::string_view path) const {
    // In the Wow64_32 view, "JED.App" under ClassesRoot is opened with KEY_WOW64_64KEY, but
    // "CLSID\{...}" keeps KEY_WOW64_32KEY. The other views use their own flag throughout.
    return view_ == RegistryView::Wow64_32 && SharedClasses(hive, path) ? KEY_WOW64_64KEY : flag_;
  }

  // The key open for reading; none when it does not exist.
  Key Open(Hive hive, std::string_view path) const {
    Key key;
    const LSTATUS status =
        RegOpenKeyExW(RootOf(hive), win32::Widen(path).c_str(), 0, KEY_READ | FlagFor(hive, path), key.Put());
    // An absent key leaves the handle empty, which Read, Exists and StoredName test; access
    // denied, for one, throws.
    if (status != ERROR_FILE_NOT_FOUND) Check(status, "read", Where(hive, path));
    return key;
  }

  const RegistryView view_;
  const REGSAM flag_;
};

Registry& InView(RegistryView view) {
  // Static objects, so the references that In and SystemRegistry hand out stay valid after the
  // call. They hold nothing but their constant view and flag, so callers can share them.
  static Win32Registry native(RegistryView::Native), wow64(RegistryView::Wow64_64), wow32(RegistryView::Wow64_32);
  return view == RegistryView::Native ? native : view == RegistryView::Wow64_64 ? wow64 : wow32;
}

// Defined down here because InView needs the complete class.
Registry& Win32Registry::In(RegistryView view) { return InView(view); }

}  // namespace

Registry& SystemRegistry() {
  static Registry& registry = InView(OwnView());
  return registry;
}

ProgIdTakeover ProgIdTakeover::Take(const ServerClass& server, const std::string& serverCommandLine,
                                    const std::string& ownerName) {
  return Take(server, serverCommandLine, ownerName, SystemRegistry());
}

bool GiveBackInterruptedTakeover(const std::string& ownerName) {
  return GiveBackInterruptedTakeover(ownerName, SystemRegistry());
}

}  // namespace comserver
