#pragma once
// A registry in memory, for the ProgID takeover's tests: the per-user and the machine's keys, and the
// classes' root over them as Windows shows it, or as Wine 8 does; as a 64-bit program on 64-bit Windows
// sees them, or as a 32-bit one does, for which HKLM\Software\Classes\CLSID lies below Wow6432Node.

#include <memory>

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

  explicit MemoryRegistry(Classes classes, RegistryView view = RegistryView::Wow64_64)
      : classes_(classes), view_(view), keys_(std::make_shared<Keys>()) {}

  std::optional<RegistryKey> Read(Hive hive, std::string_view path) const override;
  bool Exists(Hive hive, std::string_view path) const override;
  std::optional<std::string> StoredName(Hive hive, std::string_view path) const override;
  void Write(Hive hive, std::string_view path, const RegistryKey& key) override;
  void Remove(Hive hive, std::string_view path) override;
  std::optional<std::string> ClassOf(std::string_view progId) const override;
  RegistryView View() const override { return view_; }
  // The same keys as a program of that view's bitness sees them, CLSIDFromProgID too.
  Registry& In(RegistryView view) override;

private:
  struct Keys {
    RegistryKey currentUser;
    RegistryKey localMachine;
  };

  MemoryRegistry(Classes classes, RegistryView view, std::shared_ptr<Keys> keys)
      : classes_(classes), view_(view), keys_(std::move(keys)) {}

  RegistryKey& Root(Hive hive);
  // Where a path of the hive leads in this view.
  std::string Redirected(Hive hive, std::string_view path) const;

  Classes classes_;
  RegistryView view_;
  std::shared_ptr<Keys> keys_;
  std::vector<std::unique_ptr<MemoryRegistry>> otherViews_;
};

}  // namespace comserver::testing
