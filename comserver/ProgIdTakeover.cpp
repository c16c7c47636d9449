#include "comserver/ProgIdTakeover.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/Names.h"

namespace comserver {

namespace {

// The journal, a key of one owner's takeover of one ProgID below kJournals:
//   values   ProgID, Class, Server: what the takeover writes; PreviousClass, PreviousServer: what the
//            ProgID resolved to before, when it resolved; Sequence: one more than that of every other
//            owner's takeover of the ProgID journaled when it began (none: older than any); View: the
//            view of the registry the keys were written in, "KEY_WOW64_64KEY", "KEY_WOW64_32KEY" or
//            "native", in which giving back opens them whatever its own bitness (none, in a journal
//            older than it: the giving-back program's own)
//   1, 2...  one subkey for each key the takeover writes, in the order it writes them: Hive (HKCU or
//            HKCR) and Path name the key; Saved holds it as it was, or else CreatedFrom names the outermost
//            key of its path that was missing, which giving back removes again while it is empty;
//            Journaled (1) is written last, before the key is changed
constexpr std::string_view kOurKey = "Software\\Vorlane";
constexpr std::string_view kJournals = "Software\\Vorlane\\Takeovers";
constexpr std::string_view kPerUserClasses = "Software\\Classes\\";

std::string Below(std::string_view parent, std::string_view child) {
  return std::string(parent) + "\\" + std::string(child);
}

std::string Parent(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return std::string(path.substr(0, slash == std::string_view::npos ? 0 : slash));
}

const char* HiveName(Hive hive) { return hive == Hive::CurrentUser ? "HKCU" : "HKCR"; }

constexpr std::pair<RegistryView, std::string_view> kViewNames[] = {{RegistryView::Native, "native"},
                                                                    {RegistryView::Wow64_64, "KEY_WOW64_64KEY"},
                                                                    {RegistryView::Wow64_32, "KEY_WOW64_32KEY"}};

std::string_view ViewName(RegistryView view) {
  return std::find_if(std::begin(kViewNames), std::end(kViewNames),
                      [&](const auto& named) { return named.first == view; })
      ->second;
}

// A key that a takeover writes, and what it writes there.
struct Entry {
  Hive hive;
  std::string path;
  RegistryKey content;
};

RegistryKey DefaultOnly(std::string_view text) { return RegistryKey{{StringValue("", text)}, {}}; }

// The keys a takeover writes below one root of the classes: the ProgID's, and the class's unless there is
// no server command line.
std::vector<Entry> EntriesBelow(Hive hive, std::string_view prefix, const ServerClass& server,
                                const std::string& serverCommandLine) {
  const std::string classId = ClassIdText(server.clsid);
  std::vector<Entry> entries{{hive,
                              std::string(prefix) + server.progId,
                              {{StringValue("", server.description)}, {{"CLSID", DefaultOnly(classId)}}}}};
  if (!serverCommandLine.empty())
    entries.push_back({hive,
                       std::string(prefix) + "CLSID\\" + classId,
                       {{StringValue("", server.description)},
                        {{"LocalServer32", DefaultOnly(serverCommandLine)}, {"ProgID", DefaultOnly(server.progId)}}}});
  return entries;
}

// The outermost key of `path` that does not exist; the path itself when only it is missing.
std::string OutermostMissing(const Registry& registry, Hive hive, std::string_view path) {
  for (size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
    const std::string_view prefix = path.substr(0, end);
    if (end == std::string_view::npos || !registry.Exists(hive, prefix)) return std::string(prefix);
  }
}

// Removes `path` and then each key above it, up to and including `outermost`, while it is empty.
void RemoveWhileEmpty(Registry& registry, Hive hive, std::string path, std::string_view outermost) {
  for (;;) {
    if (const std::optional<RegistryKey> key = registry.Read(hive, path)) {
      if (!key->Empty()) return;
      registry.Remove(hive, path);
    }
    if (path.size() <= outermost.size()) return;
    path = Parent(path);
  }
}

// The class's LocalServer32 below one root of the classes; "" when it has none.
std::string LocalServerOf(const Registry& registry, Hive hive, std::string_view prefix, std::string_view classId) {
  if (const auto server =
          registry.Read(hive, std::string(prefix) + "CLSID\\" + std::string(classId) + "\\LocalServer32"))
    if (const RegistryValue* command = FindValue(*server, "")) return StringOf(*command).value_or("");
  return "";
}

std::optional<ProgIdOwner> Resolve(const Registry& registry, std::string_view progId) {
  std::optional<std::string> classId = registry.ClassOf(progId);
  if (!classId) return std::nullopt;
  ProgIdOwner owner{std::move(*classId), ""};
  owner.localServer = LocalServerOf(registry, Hive::ClassesRoot, "", owner.classId);
  return owner;
}

// What the ProgID's per-user entry names, read from the key itself: where CLSIDFromProgID does not see
// per-user classes (Wine 8), a program registered for this user alone is found only so.
std::optional<ProgIdOwner> PerUserOwner(const Registry& registry, std::string_view progId) {
  const auto named = registry.Read(Hive::CurrentUser, std::string(kPerUserClasses) + std::string(progId) + "\\CLSID");
  const RegistryValue* value = named ? FindValue(*named, "") : nullptr;
  std::optional<std::string> classId = value ? StringOf(*value) : std::nullopt;
  if (!classId || classId->empty()) return std::nullopt;
  std::string server = LocalServerOf(registry, Hive::CurrentUser, kPerUserClasses, *classId);
  if (server.empty()) server = LocalServerOf(registry, Hive::ClassesRoot, "", *classId);
  return ProgIdOwner{std::move(*classId), std::move(server)};
}

std::string DescribePrevious(const std::optional<ProgIdOwner>& previous, const std::optional<ProgIdOwner>& perUser,
                             const ServerClass& server, const std::string& serverCommandLine,
                             const std::string& ownerName) {
  const auto isThisServer = [&](const ProgIdOwner& owner) {
    return rtl::SameName(owner.classId, ClassIdText(server.clsid)) &&
           (serverCommandLine.empty() || owner.localServer == serverCommandLine);
  };
  const auto describe = [](const ProgIdOwner& owner) {
    return "class " + owner.classId + ", " +
           (owner.localServer.empty() ? "no LocalServer32" : "server " + owner.localServer);
  };
  std::string named;
  if (previous && !isThisServer(*previous)) named = describe(*previous);
  if (perUser && !isThisServer(*perUser) && !(previous && rtl::SameName(previous->classId, perUser->classId)))
    named += (named.empty() ? "" : "; ") + std::string("for this user, ") + describe(*perUser);
  if (named.empty()) return "";
  return "\"" + server.progId + "\" names another program: " + named + ". " + ownerName +
         " takes it over for this user and will give it back.";
}

// A journal of another owner's takeover of the same ProgID, and where it stands among them.
struct Journal {
  std::string path;
  unsigned long sequence;
};

unsigned long SequenceOf(const RegistryKey& journal) {
  const RegistryValue* value = FindValue(journal, "Sequence");
  const std::string text = value ? StringOf(*value).value_or("") : "";
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 10
             ? std::stoul(text)
             : 0;
}

// Every owner's journal of a takeover of the ProgID.
std::vector<Journal> JournalsOf(const Registry& registry, std::string_view progId) {
  std::vector<Journal> journals;
  if (const std::optional<RegistryKey> owners = registry.Read(Hive::CurrentUser, kJournals))
    for (const RegistrySubkey& owner : owners->subkeys)
      for (const RegistrySubkey& journal : owner.key.subkeys)
        if (rtl::SameName(journal.name, progId))
          journals.push_back({Below(Below(kJournals, owner.name), journal.name), SequenceOf(journal.key)});
  return journals;
}

RegistryKey JournalHead(const Registry& registry, const ServerClass& server, const std::string& serverCommandLine,
                        const std::optional<ProgIdOwner>& previous) {
  unsigned long sequence = 1;
  for (const Journal& other : JournalsOf(registry, server.progId)) sequence = std::max(sequence, other.sequence + 1);
  RegistryKey head{{StringValue("ProgID", server.progId), StringValue("Class", ClassIdText(server.clsid)),
                    StringValue("Server", serverCommandLine), StringValue("Sequence", std::to_string(sequence)),
                    StringValue("View", ViewName(registry.View()))},
                   {}};
  if (previous) {
    head.values.push_back(StringValue("PreviousClass", previous->classId));
    head.values.push_back(StringValue("PreviousServer", previous->localServer));
  }
  return head;
}

// Saves what the entry's key holds as the journal's entry `number`, marked as journaled once complete.
void JournalEntry(Registry& registry, const std::string& journal, size_t number, const Entry& entry) {
  RegistryKey saved{{StringValue("Hive", HiveName(entry.hive))}, {}};
  if (std::optional<RegistryKey> before = registry.Read(entry.hive, entry.path)) {
    // Given back under its name as it was, whatever the case of the name that found it.
    const std::string parent = Parent(entry.path);
    const std::string name =
        registry.StoredName(entry.hive, entry.path).value_or(entry.path.substr(parent.empty() ? 0 : parent.size() + 1));
    saved.values.push_back(StringValue("Path", parent.empty() ? name : Below(parent, name)));
    saved.subkeys.push_back({"Saved", std::move(*before)});
  } else {
    saved.values.push_back(StringValue("Path", entry.path));
    saved.values.push_back(StringValue("CreatedFrom", OutermostMissing(registry, entry.hive, entry.path)));
  }
  const std::string path = Below(journal, std::to_string(number));
  registry.Write(Hive::CurrentUser, path, saved);
  registry.Write(Hive::CurrentUser, path, RegistryKey{{DwordValue("Journaled", 1)}, {}});
}

std::string JournalText(const RegistryKey& key, std::string_view name, const std::string& journal) {
  const RegistryValue* value = FindValue(key, name);
  std::optional<std::string> text = value ? StringOf(*value) : std::nullopt;
  if (!text) throw rtl::Exception("The takeover journal HKCU\\" + journal + " lacks its " + std::string(name));
  return std::move(*text);
}

void GiveBackEntry(Registry& registry, const std::string& journal, const RegistryKey& entry) {
  const Hive hive = JournalText(entry, "Hive", journal) == "HKCU" ? Hive::CurrentUser : Hive::ClassesRoot;
  const std::string path = JournalText(entry, "Path", journal);
  registry.Remove(hive, path);
  const auto saved = std::find_if(entry.subkeys.begin(), entry.subkeys.end(),
                                  [](const RegistrySubkey& subkey) { return rtl::SameName(subkey.name, "Saved"); });
  if (saved != entry.subkeys.end()) registry.Write(hive, path, saved->key);
  else RemoveWhileEmpty(registry, hive, path, JournalText(entry, "CreatedFrom", journal));
}

// The registry in the view that the journal's keys were written in.
Registry& WrittenIn(Registry& registry, const RegistryKey& record, const std::string& journal) {
  if (!FindValue(record, "View")) return registry;
  const std::string name = JournalText(record, "View", journal);
  for (const auto& [view, viewName] : kViewNames)
    if (rtl::SameName(name, viewName)) return registry.In(view);
  throw rtl::Exception("The takeover journal HKCU\\" + journal + " names an unknown view \"" + name + "\"");
}

// The journaled entry of another journal that names the same key as `entry`; its path, if any.
std::optional<std::string> SameKeyIn(const Journal& other, const RegistryKey& record, const RegistryKey& entry,
                                     const std::string& journal) {
  for (const RegistrySubkey& numbered : record.subkeys)
    if (FindValue(numbered.key, "Journaled") &&
        rtl::SameName(JournalText(numbered.key, "Hive", other.path), JournalText(entry, "Hive", journal)) &&
        rtl::SameName(JournalText(numbered.key, "Path", other.path), JournalText(entry, "Path", journal)))
      return Below(other.path, numbered.name);
  return std::nullopt;
}

// Gives back what one journal holds, the last key written first, and removes the journal. A key that a
// later takeover of the ProgID (another owner's, still journaled) changed again is not written: that
// takeover is handed what this one saved, so that whichever is given back last leaves the key as it was
// before both. Returns whether the journal held a journaled key, which may have been changed.
bool GiveBackJournal(Registry& registry, const std::string& journal) {
  bool gaveBack = false;
  if (const std::optional<RegistryKey> record = registry.Read(Hive::CurrentUser, journal)) {
    Registry& written = WrittenIn(registry, *record, journal);
    const unsigned long sequence = SequenceOf(*record);
    const RegistryValue* progId = FindValue(*record, "ProgID");
    std::optional<Journal> later;
    std::optional<RegistryKey> laterRecord;
    for (const Journal& other : JournalsOf(registry, progId ? StringOf(*progId).value_or("") : ""))
      if (other.sequence > sequence && !rtl::SameName(other.path, journal) &&
          (!later || other.sequence < later->sequence))
        later = other;
    if (later) laterRecord = registry.Read(Hive::CurrentUser, later->path);
    // Numbered from 1, so of two names the longer is the later.
    std::vector<const RegistrySubkey*> entries;
    for (const RegistrySubkey& subkey : record->subkeys)
      if (FindValue(subkey.key, "Journaled")) entries.push_back(&subkey);
    std::sort(entries.begin(), entries.end(), [](const RegistrySubkey* a, const RegistrySubkey* b) {
      return std::pair(a->name.size(), a->name) > std::pair(b->name.size(), b->name);
    });
    for (const RegistrySubkey* numbered : entries) {
      if (const std::optional<std::string> handedTo =
              laterRecord ? SameKeyIn(*later, *laterRecord, numbered->key, journal) : std::nullopt) {
        registry.Remove(Hive::CurrentUser, *handedTo);
        registry.Write(Hive::CurrentUser, *handedTo, numbered->key);
      } else {
        GiveBackEntry(written, journal, numbered->key);
      }
    }
    registry.Remove(Hive::CurrentUser, journal);
    gaveBack = !entries.empty();
  }
  // Also what an earlier try left when it stopped after removing the journal.
  RemoveWhileEmpty(registry, Hive::CurrentUser, Parent(journal), kOurKey);
  return gaveBack;
}

void RefuseBackslash(const std::string& name, const char* what) {
  if (name.empty() || name.find('\\') != std::string::npos)
    throw rtl::Exception(std::string("A takeover's ") + what + " is a name without backslashes: \"" + name + "\"");
}

}  // namespace

std::string ClassIdText(const CLSID& clsid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(clsid.Data1), clsid.Data2, clsid.Data3, clsid.Data4[0], clsid.Data4[1],
                clsid.Data4[2], clsid.Data4[3], clsid.Data4[4], clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
  return text;
}

ProgIdTakeover::ProgIdTakeover(Registry& registry, std::string journal, std::optional<ProgIdOwner> previous,
                               std::string previousOwner)
    : registry_(&registry),
      journal_(std::move(journal)),
      previous_(std::move(previous)),
      previousOwner_(std::move(previousOwner)) {}

ProgIdTakeover::ProgIdTakeover(ProgIdTakeover&& other) noexcept
    : registry_(other.registry_),
      journal_(std::move(other.journal_)),
      previous_(std::move(other.previous_)),
      previousOwner_(std::move(other.previousOwner_)),
      held_(std::exchange(other.held_, false)) {}

ProgIdTakeover::~ProgIdTakeover() {
  if (!held_) return;
  try {
    GiveBack();
  } catch (...) {
    // The journal stays: the owner's next start gives the takeover back.
  }
}

ProgIdTakeover ProgIdTakeover::Take(const ServerClass& server, const std::string& serverCommandLine,
                                    const std::string& ownerName, Registry& registry) {
  RefuseBackslash(ownerName, "owner");
  RefuseBackslash(server.progId, "ProgID");
  const std::string journal = Below(Below(kJournals, ownerName), server.progId);
  if (registry.Exists(Hive::CurrentUser, journal))
    throw rtl::Exception(ownerName + " has not yet given back an earlier takeover of \"" + server.progId +
                         "\" (its journal is HKCU\\" + journal + "); that must be given back first");
  std::optional<ProgIdOwner> previous = Resolve(registry, server.progId);
  std::string previousOwner =
      DescribePrevious(previous, PerUserOwner(registry, server.progId), server, serverCommandLine, ownerName);
  const RegistryKey head = JournalHead(registry, server, serverCommandLine, previous);
  // From here on, leaving by an exception gives back what was changed.
  ProgIdTakeover takeover(registry, journal, std::move(previous), std::move(previousOwner));
  registry.Write(Hive::CurrentUser, journal, head);
  size_t journaled = 0;
  const auto takeOver = [&](const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) JournalEntry(registry, journal, ++journaled, entry);
    for (const Entry& entry : entries) {
      registry.Remove(entry.hive, entry.path);
      registry.Write(entry.hive, entry.path, entry.content);
    }
  };
  const std::string classId = ClassIdText(server.clsid);
  takeOver(EntriesBelow(Hive::CurrentUser, kPerUserClasses, server, serverCommandLine));
  // Where CLSIDFromProgID does not see the per-user entry (Wine 8), the classes' root is written too.
  if (registry.ClassOf(server.progId) != classId)
    takeOver(EntriesBelow(Hive::ClassesRoot, "", server, serverCommandLine));
  if (registry.ClassOf(server.progId) != classId)
    throw rtl::Exception("\"" + server.progId + "\" does not name " + classId + " after it was written");
  return takeover;
}

void ProgIdTakeover::GiveBack() {
  GiveBackJournal(*registry_, journal_);
  held_ = false;
}

bool GiveBackInterruptedTakeover(const std::string& ownerName, Registry& registry) {
  RefuseBackslash(ownerName, "owner");
  const std::string owner = Below(kJournals, ownerName);
  bool gaveBack = false;
  if (const std::optional<RegistryKey> journals = registry.Read(Hive::CurrentUser, owner))
    for (const RegistrySubkey& journal : journals->subkeys)
      gaveBack = GiveBackJournal(registry, Below(owner, journal.name)) || gaveBack;
  RemoveWhileEmpty(registry, Hive::CurrentUser, owner, kOurKey);
  return gaveBack;
}

bool RemoveUnjournaledRegistration(const ServerClass& server, Registry& registry) {
  const std::string classId = ClassIdText(server.clsid);
  bool removed = false;
  const auto removeBelow = [&](Hive hive, std::string_view prefix) {
    const std::string progIdKey = std::string(prefix) + server.progId;
    if (const auto named = registry.Read(hive, progIdKey + "\\CLSID")) {
      const RegistryValue* value = FindValue(*named, "");
      if (value && rtl::SameName(StringOf(*value).value_or(""), classId)) {
        registry.Remove(hive, progIdKey);
        removed = true;
      }
    }
    const std::string classKey = std::string(prefix) + "CLSID\\" + classId;
    if (registry.Exists(hive, classKey)) {
      registry.Remove(hive, classKey);
      removed = true;
    }
  };
  removeBelow(Hive::CurrentUser, kPerUserClasses);
  // Still naming the class, the ProgID is read from the classes' root, where the per-user entry is not seen.
  if (registry.ClassOf(server.progId) == classId) removeBelow(Hive::ClassesRoot, "");
  return removed;
}

}  // namespace comserver
