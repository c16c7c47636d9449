/*
 * Keeps registry keys as two in-memory trees, one per user and one for the machine, and answers
 * reads and writes the way the chosen system and view would. A path is first mapped by Redirected
 * and then walked name by name from a hive's root. The classes' root has no tree of its own: reads
 * lay the user's tree over the machine's, while writes and removals pick one of the two and call
 * themselves again with that hive. Registries obtained through In share the same trees, so a
 * change made in one view shows in the others.
 */
#include "MemoryRegistry.h"

#include <algorithm>
#include <cctype>

#include "rtl/Names.h"

namespace comserver::testing {

namespace {

constexpr std::string_view kClasses = "Software\\Classes\\";

// Splits a path at its backslashes and drops empty names, so leading, doubled or trailing
// separators do no harm. The results are views into the path, which must outlive them.
std::vector<std::string_view> Names(std::string_view path) {
  std::vector<std::string_view> names;
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

template <typename Key>  // RegistryKey, or const RegistryKey
auto FindSubkey(Key& key, std::string_view name) {
  return std::find_if(key.subkeys.begin(), key.subkeys.end(),
                      [&](const RegistrySubkey& subkey) { return rtl::SameName(subkey.name, name); });
}

template <typename Key>
Key* Find(Key& root, std::string_view path) {
  // An empty path has no names and yields the root itself; the first name that is absent ends the
  // walk with null.
  Key* key = &root;
  for (const std::string_view name : Names(path)) {
    const auto subkey = FindSubkey(*key, name);
    if (subkey == key->subkeys.end()) return nullptr;
    key = &subkey->key;
  }
  return key;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Subkeys are listed in the order of their names, as the registry lists them.
RegistryKey& Create(RegistryKey& root, std::string_view path) {
  RegistryKey* key = &root;
  for (const std::string_view name : Names(path)) {
    auto subkey = FindSubkey(*key, name);
    if (subkey == key->subkeys.end()) {
      // Finds the first sibling that sorts after the new name and inserts before it: B goes
      // between A and C. The iterator that insert returns replaces the old one, which the
      // insertion may have invalidated.
      subkey = std::find_if(key->subkeys.begin(), key->subkeys.end(),
                            [&](const RegistrySubkey& other) { return Upper(other.name) > Upper(name); });
      subkey = key->subkeys.insert(subkey, {std::string(name), {}});
    }
    key = &subkey->key;
  }
  return *key;
}

// Adds to a key without taking anything away: values of the same name are overwritten, other
// values and subkeys stay, and subkeys are merged in turn.
void Merge(RegistryKey& into, const RegistryKey& from) {
  for (const RegistryValue& value : from.values) {
    const auto same = std::find_if(into.values.begin(), into.values.end(),
                                   [&](const RegistryValue& other) { return rtl::SameName(other.name, value.name); });
    if (same != into.values.end()) same->type = value.type, same->data = value.data;
    else into.values.push_back(value);
  }
  for (const RegistrySubkey& subkey : from.subkeys) Merge(Create(into, subkey.name), subkey.key);
}

// Windows' classes' root: a key's values from the per-user key where there is one, its subkeys from both.
RegistryKey Overlay(const RegistryKey* user, const RegistryKey* machine) {
  RegistryKey shown;
  // At least one side must be given, as the machine's is read when the user's is null. Read checks
  // this, and the recursion only passes names that one side has.
  shown.values = user ? user->values : machine->values;
  for (const RegistryKey* side : {user, machine}) {
    if (!side) continue;
    for (const RegistrySubkey& subkey : side->subkeys) {
      // Subkeys found on both sides were already built in the user's round. With A in the user's
      // key and A and B in the machine's, A is combined once and B comes from the machine alone.
      if (Find(shown, subkey.name)) continue;
      const RegistryKey* fromUser = user ? Find(*user, subkey.name) : nullptr;
      const RegistryKey* fromMachine = machine ? Find(*machine, subkey.name) : nullptr;
      Create(shown, subkey.name) = Overlay(fromUser, fromMachine);
    }
  }
  return shown;
}

}  // namespace

RegistryKey& MemoryRegistry::Root(Hive hive) {
  return hive == Hive::CurrentUser ? keys_->currentUser : keys_->localMachine;
}

std::string MemoryRegistry::Redirected(Hive hive, std::string_view path) const {
  const std::string_view redirected = "Software\\Classes\\CLSID";
  // The character after the prefix must end the name, so CLSID itself and CLSID\X are below, but
  // CLSIDX is not.
  const bool below = rtl::SameName(path.substr(0, redirected.size()), redirected) &&
                     (path.size() == redirected.size() || path[redirected.size()] == '\\');
  if (view_ != RegistryView::Wow64_32 || hive != Hive::LocalMachine || !below) return std::string(path);
  // Puts the node between the classes and the rest: Software\Classes\CLSID\X becomes
  // Software\Classes\Wow6432Node\CLSID\X.
  return std::string(kClasses) + "Wow6432Node\\" + std::string(path.substr(kClasses.size()));
}

Registry& MemoryRegistry::In(RegistryView view) {
  if (view == view_) return *this;
  for (const std::unique_ptr<MemoryRegistry>& other : otherViews_)
    if (other->view_ == view) return *other;
  // The new registry shares keys_, so it shows the same data. It is built with new because
  // make_unique cannot reach the private constructor, and it lives as long as this registry, which
  // owns it.
  otherViews_.push_back(std::unique_ptr<MemoryRegistry>(new MemoryRegistry(classes_, view, keys_)));
  return *otherViews_.back();
}

std::optional<RegistryKey> MemoryRegistry::Read(Hive hive, std::string_view path) const {
  if (hive == Hive::ClassesRoot) {
    const std::string classesPath = std::string(kClasses) + std::string(path);
    // Only the machine's path is redirected; the user's keys are looked up under the same path in
    // both views.
    const RegistryKey* machine = Find(keys_->localMachine, Redirected(Hive::LocalMachine, classesPath));
    const RegistryKey* user = classes_ == Classes::Windows ? Find(keys_->currentUser, classesPath) : nullptr;
    if (!user && !machine) return std::nullopt;
    return Overlay(user, machine);
  }
  const RegistryKey* key =
      Find(hive == Hive::CurrentUser ? keys_->currentUser : keys_->localMachine, Redirected(hive, path));
  return key ? std::optional(*key) : std::nullopt;
}

bool MemoryRegistry::Exists(Hive hive, std::string_view path) const { return Read(hive, path).has_value(); }

// Gives the last name of the path as it is spelled in the tree, which may differ from the spelling
// asked for.
std::optional<std::string> MemoryRegistry::StoredName(Hive hive, std::string_view path) const {
  if (hive == Hive::ClassesRoot) {
    const std::string classesPath = std::string(kClasses) + std::string(path);
    const bool perUser = classes_ == Classes::Windows && Find(keys_->currentUser, classesPath);
    return StoredName(perUser ? Hive::CurrentUser : Hive::LocalMachine, classesPath);
  }
  const std::string redirected = Redirected(hive, path);
  // The names are views into redirected, so that string has to stay a local here and not a
  // temporary.
  const std::vector<std::string_view> names = Names(redirected);
  const RegistryKey* parent = &(hive == Hive::CurrentUser ? keys_->currentUser : keys_->localMachine);
  for (size_t i = 0; parent && i + 1 < names.size(); ++i) parent = Find(*parent, names[i]);
  if (!parent || names.empty()) return std::nullopt;
  const auto key = FindSubkey(*parent, names.back());
  return key == parent->subkeys.end() ? std::nullopt : std::optional(key->name);
}

void MemoryRegistry::Write(Hive hive, std::string_view path, const RegistryKey& key) {
  if (hive == Hive::ClassesRoot) {
    const std::string classesPath = std::string(kClasses) + std::string(path);
    // The user's hive is chosen only if this very key is there. A new key goes to the machine's
    // even when its parent exists for the user.
    const bool perUser = classes_ == Classes::Windows && Find(keys_->currentUser, classesPath);
    return Write(perUser ? Hive::CurrentUser : Hive::LocalMachine, classesPath, key);
  }
  Merge(Create(Root(hive), Redirected(hive, path)), key);
}

void MemoryRegistry::Remove(Hive hive, std::string_view path) {
  if (hive == Hive::ClassesRoot) {
    const std::string classesPath = std::string(kClasses) + std::string(path);
    const bool perUser = classes_ == Classes::Windows && Find(keys_->currentUser, classesPath);
    // Only one hive loses the key. After a per-user key is removed, the machine's key of that name
    // shows through the classes' root again.
    return Remove(perUser ? Hive::CurrentUser : Hive::LocalMachine, classesPath);
  }
  const std::string redirected = Redirected(hive, path);
  const std::vector<std::string_view> names = Names(redirected);
  if (names.empty()) return;
  RegistryKey* parent = &Root(hive);
  // Stops at the parent of the last name and creates nothing on the way; a missing parent means
  // there is nothing to remove. Erasing the entry drops its whole subtree.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    const auto subkey = FindSubkey(*parent, names[i]);
    if (subkey == parent->subkeys.end()) return;
    parent = &subkey->key;
  }
  const auto removed = FindSubkey(*parent, names.back());
  if (removed != parent->subkeys.end()) parent->subkeys.erase(removed);
}

std::optional<std::string> MemoryRegistry::ClassOf(std::string_view progId) const {
  // Read through the classes' root, so a per-user CLSID key hides the machine's values completely:
  // if it lacks the value, the answer is nothing, not the machine's class.
  const std::optional<RegistryKey> named = Read(Hive::ClassesRoot, std::string(progId) + "\\CLSID");
  const RegistryValue* value = named ? FindValue(*named, "") : nullptr;
  const std::optional<std::string> text = value ? StringOf(*value) : std::nullopt;
  // CLSIDFromProgID takes nothing but a class's braced form.
  if (!text || text->size() != 38 || text->front() != '{' || text->back() != '}') return std::nullopt;
  // Upper case makes two spellings of the same class compare equal.
  return Upper(*text);
}

}  // namespace comserver::testing
