#pragma once
// A registry in memory, for the ProgID takeover's tests: the per-user and the machine's keys, and the
// classes' root over them as Windows shows it, or as Wine 8 does.

#include "comserver/Registry.h"

namespace comserver::testing {

class MemoryRegistry final : public Registry {
public:
  enum class Classes {
    // HKEY_CLASSES_ROOT shows a key of HKCU\Software\Classes where there is one, and HKLM's otherwise;
    // a key written there lands in HKCU's when it is there, in HKLM's when not. CLSIDFromProgID reads it.
    Windows,
    // HKEY_CLASSES_ROOT is HKLM\Software\Classes, and CLSIDFromProgID reads nothing else.
    Wine,
  };

  explicit MemoryRegistry(Classes classes) : classes_(classes) {}

  std::optional<RegistryKey> Read(Hive hive, std::string_view path) const override;
  bool Exists(Hive hive, std::string_view path) const override;
  std::optional<std::string> StoredName(Hive hive, std::string_view path) const override;
  void Write(Hive hive, std::string_view path, const RegistryKey& key) override;
  void Remove(Hive hive, std::string_view path) override;
  std::optional<std::string> ClassOf(std::string_view progId) const override;

private:
  RegistryKey& Root(Hive hive);

  Classes classes_;
  RegistryKey currentUser_;
  RegistryKey localMachine_;
};

}  // namespace comserver::testing
