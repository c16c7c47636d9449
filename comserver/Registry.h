#pragma once
// The registry as a ProgID takeover (ProgIdTakeover.h) reaches it: whole keys read, written and removed,
// and the class COM finds for a ProgID. Windows has the real one (win32/SystemRegistry.h); tests hold
// the same logic to an in-memory one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comserver {

// The value types the takeover writes itself; a value of any other type is kept and restored as it is.
inline constexpr std::uint32_t kRegistryString = 1;  // REG_SZ
inline constexpr std::uint32_t kRegistryDword = 4;   // REG_DWORD

struct RegistryValue {
  std::string name;  // "" for the key's default value
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;  // as the registry stores it: REG_SZ in UTF-16 with its terminating null

  bool operator==(const RegistryValue&) const = default;
};

struct RegistrySubkey;

// A key with everything below it, in the order the registry lists them.
struct RegistryKey {
  std::vector<RegistryValue> values;
  std::vector<RegistrySubkey> subkeys;

  bool Empty() const { return values.empty() && subkeys.empty(); }
  bool operator==(const RegistryKey&) const = default;
};

struct RegistrySubkey {
  std::string name;
  RegistryKey key;

  bool operator==(const RegistrySubkey&) const = default;
};

// A REG_SZ value; and the text of one, without its terminating null (nullopt for another type).
RegistryValue StringValue(std::string name, std::string_view text);
RegistryValue DwordValue(std::string name, std::uint32_t number);
std::optional<std::string> StringOf(const RegistryValue& value);
// The key's value of that name (the default value for ""), compared without regard to ASCII case.
const RegistryValue* FindValue(const RegistryKey& key, std::string_view name);

enum class Hive {
  CurrentUser,
  // The classes as COM reads them: on Windows the per-user ones over the machine's, and a new key written
  // here lands in the machine's; under Wine the machine's alone.
  ClassesRoot,
  // The takeover never writes here; tests arrange machine-wide entries in it.
  LocalMachine,
};

// 64-bit Windows keeps some keys twice, once for 64-bit programs and once for 32-bit ones: among them
// HKLM\Software\Classes\CLSID, and so HKEY_CLASSES_ROOT\CLSID where no per-user key covers it (a 32-bit
// program's lands below Wow6432Node). HKCU\Software, the per-user classes and the ProgIDs' keys are one for
// both. A program opens keys in the view of its own bitness unless it asks for the other.
enum class RegistryView {
  Native,    // 32-bit Windows, which has one view
  Wow64_64,  // KEY_WOW64_64KEY
  Wow64_32,  // KEY_WOW64_32KEY
};

// Paths are relative to the hive, with backslashes; names compare without regard to ASCII case. Every
// failure other than an absent key throws rtl::Exception.
class Registry {
public:
  virtual ~Registry() = default;

  // The key and everything below it; nullopt when there is no such key.
  virtual std::optional<RegistryKey> Read(Hive hive, std::string_view path) const = 0;
  virtual bool Exists(Hive hive, std::string_view path) const = 0;
  // The key's own name as the registry keeps it: the case it was made with, which a name that finds it
  // need not have; nullopt when there is no such key.
  virtual std::optional<std::string> StoredName(Hive hive, std::string_view path) const = 0;
  // Creates the key and the keys above it that are missing, then sets the given values and subkeys into
  // it; what it already held otherwise stays.
  virtual void Write(Hive hive, std::string_view path, const RegistryKey& key) = 0;
  // Removes the key and everything below it; nothing when there is no such key.
  virtual void Remove(Hive hive, std::string_view path) = 0;
  // What CLSIDFromProgID gives for the ProgID, as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals;
  // nullopt when it gives no class.
  virtual std::optional<std::string> ClassOf(std::string_view progId) const = 0;
  // The view this registry opens keys in.
  virtual RegistryView View() const = 0;
  // This registry opening keys in `view`, as long as this one lives; ClassOf stays the program's own.
  virtual Registry& In(RegistryView view) = 0;
};

}  // namespace comserver
