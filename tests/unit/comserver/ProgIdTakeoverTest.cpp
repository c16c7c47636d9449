// Taking a ProgID over and giving it back, from a table of registry states before it: in memory as
// Windows and as Wine 8 show the classes and, in the Windows build, on the registry it runs on.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "MemoryRegistry.h"
#include "comserver/ProgIdTakeover.h"
#include "rtl/Exception.h"
#ifdef _WIN32
#include "comserver/win32/SystemRegistry.h"
#endif

namespace comserver {
namespace {

using testing::MemoryRegistry;

// {5EC0AD01-7A4E-4B6F-9C1D-2E3F40516273}
constexpr CLSID kOurClass = {0x5ec0ad01, 0x7a4e, 0x4b6f, {0x9c, 0x1d, 0x2e, 0x3f, 0x40, 0x51, 0x62, 0x73}};
const ServerClass kServer{"VorlaneTest.Takeover", kOurClass, "the takeover's test server"};
const std::string kOurClassId = "{5EC0AD01-7A4E-4B6F-9C1D-2E3F40516273}";
const std::string kCommandLine = "\"C:\\Tools\\test server.exe\" -Embedding";
constexpr const char* kOwner = "takeover test";
// A second owner's server of the same ProgID, as jedrec's beside edsim's.
// {5EC0AD02-7A4E-4B6F-9C1D-2E3F40516273}
constexpr CLSID kSecondClass = {0x5ec0ad02, 0x7a4e, 0x4b6f, {0x9c, 0x1d, 0x2e, 0x3f, 0x40, 0x51, 0x62, 0x73}};
const ServerClass kSecondServer{"VorlaneTest.Takeover", kSecondClass, "the second test server"};
const std::string kSecondClassId = "{5EC0AD02-7A4E-4B6F-9C1D-2E3F40516273}";
constexpr const char* kSecondOwner = "second takeover test";

// The other programs: one registered per user, one machine-wide.
const std::string kUserClass = "{AAAA0001-0000-4000-8000-00000000000A}";
const std::string kUserServer = "C:\\JED\\jed.exe";
const std::string kMachineClass = "{BBBB0002-0000-4000-8000-00000000000B}";
const std::string kMachineServer = "\"C:\\Program Files\\JED\\jed.exe\" /automation";

RegistryValue Raw(std::string name, std::uint32_t type, std::vector<std::uint8_t> data) {
  return {std::move(name), type, std::move(data)};
}

// A ProgID's key as an installer writes one: values of several types, a subkey below the CLSID.
RegistryKey OtherProgIdKey(const std::string& classId) {
  return {{StringValue("", "JED Application"), Raw("Expandable", 2, {'%', 0, 'X', 0, '%', 0, 0, 0}),
           DwordValue("Flags", 0x80000001u), Raw("Blob", 3, {1, 2, 3}), Raw("Empty", 3, {}),
           Raw("Lines", 7, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}), StringValue("Ünïcode", "wert")},
          {{"CLSID", {{StringValue("", classId)}, {}}}, {"CurVer", {{StringValue("", "JED.App.8")}, {}}}}};
}

// A class's key; some installers write the server's command line as REG_EXPAND_SZ.
RegistryKey OtherClassKey(const std::string& server, bool expandable = false) {
  RegistryValue command = StringValue("", server);
  if (expandable) command.type = 2;
  return {{StringValue("", "JED Application")}, {{"LocalServer32", {{command}, {}}}}};
}

// Where the classes live in either hive.
const std::string kClasses = "Software\\Classes\\";

// `progIdKey`: the ProgID as its key is spelt, which may differ in case.
void ArrangePerUserEditor(Registry& registry, const std::string& progIdKey = kServer.progId,
                          bool expandableServer = false) {
  registry.Write(Hive::CurrentUser, kClasses + progIdKey, OtherProgIdKey(kUserClass));
  registry.Write(Hive::CurrentUser, kClasses + "CLSID\\" + kUserClass, OtherClassKey(kUserServer, expandableServer));
}

void ArrangeMachineEditor(Registry& registry) {
  registry.Write(Hive::LocalMachine, kClasses + kServer.progId, OtherProgIdKey(kMachineClass));
  registry.Write(Hive::LocalMachine, kClasses + "CLSID\\" + kMachineClass, OtherClassKey(kMachineServer));
}

// Every key the tests look at, as text that shows what differs.
std::string Text(const RegistryKey& key, const std::string& indent = "") {
  std::ostringstream out;
  for (const RegistryValue& value : key.values) {
    out << indent << '"' << value.name << "\" type " << value.type << ':';
    for (const std::uint8_t byte : value.data) out << ' ' << static_cast<int>(byte);
    out << '\n';
  }
  for (const RegistrySubkey& subkey : key.subkeys)
    out << indent << '[' << subkey.name << "]\n" << Text(subkey.key, indent + "  ");
  return out.str();
}

struct Place {
  Hive hive;
  std::string path;
};

const std::vector<Place> kPerUserPlaces = {{Hive::CurrentUser, "Software\\Classes"},
                                           {Hive::CurrentUser, "Software\\Vorlane"}};
const std::vector<Place> kMachinePlaces = {{Hive::LocalMachine, kClasses + kServer.progId},
                                           {Hive::LocalMachine, kClasses + "CLSID\\" + kOurClassId},
                                           {Hive::LocalMachine, kClasses + "CLSID\\" + kSecondClassId},
                                           {Hive::LocalMachine, kClasses + "CLSID\\" + kMachineClass}};

std::string Snapshot(const Registry& registry, const std::vector<Place>& places) {
  std::string text;
  for (const Place& place : places) {
    const std::optional<RegistryKey> key = registry.Read(place.hive, place.path);
    text +=
        (place.hive == Hive::CurrentUser ? "HKCU\\" : "HKLM\\") + place.path + (key ? "\n" + Text(*key) : " absent\n");
  }
  return text;
}

const std::vector<Place> kOtherClassPlaces = {{Hive::CurrentUser, kClasses + "CLSID\\" + kUserClass},
                                              {Hive::LocalMachine, kClasses + "CLSID\\" + kMachineClass}};

// In both views of the registry, the one a 32-bit program sees as well.
std::string Snapshot(Registry& registry) {
  return Snapshot(registry, kPerUserPlaces) + Snapshot(registry.In(RegistryView::Wow64_64), kMachinePlaces) +
         "32-bit view:\n" + Snapshot(registry.In(RegistryView::Wow64_32), kMachinePlaces);
}

// The view of a program of the other bitness than the registry's.
RegistryView OtherView(const Registry& registry) {
  return registry.View() == RegistryView::Wow64_64 ? RegistryView::Wow64_32 : RegistryView::Wow64_64;
}

// A journal as programs wrote it before journals named the view.
void ForgetTheView(Registry& registry) {
  const std::string journal = std::string("Software\\Vorlane\\Takeovers\\") + kOwner + "\\" + kServer.progId;
  RegistryKey record = registry.Read(Hive::CurrentUser, journal).value();
  std::erase_if(record.values, [](const RegistryValue& value) { return value.name == "View"; });
  registry.Remove(Hive::CurrentUser, journal);
  registry.Write(Hive::CurrentUser, journal, record);
}

// Whether CLSIDFromProgID reads a ProgID written per user.
bool SeesPerUserClasses(Registry& registry) {
  const std::string probe = kClasses + "VorlaneTest.Probe";
  const bool hadClasses = registry.Exists(Hive::CurrentUser, "Software\\Classes");
  registry.Write(Hive::CurrentUser, probe, {{}, {{"CLSID", {{StringValue("", kUserClass)}, {}}}}});
  const bool seen = registry.ClassOf("VorlaneTest.Probe") == kUserClass;
  registry.Remove(Hive::CurrentUser, hadClasses ? probe : "Software\\Classes");
  return seen;
}

// What PreviousOwner() says of the programs that the test server's ProgID named: "class …, server …",
// each as the sentence has it.
std::string NamesAnotherProgram(const std::string& named) {
  return "\"VorlaneTest.Takeover\" names another program: " + named +
         ". takeover test takes it over for this user and will give it back.";
}

std::string ClassAndServer(const std::string& classId, const std::string& server) {
  return "class " + classId + ", server " + server;
}

enum class Kind { WindowsInMemory, WineInMemory, ThisMachine };

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  switch (info.param) {
    case Kind::WindowsInMemory: return "WindowsInMemory";
    case Kind::WineInMemory: return "WineInMemory";
    case Kind::ThisMachine: break;
  }
  return "ThisMachine";
}

class Takeover : public ::testing::TestWithParam<Kind> {
protected:
  // A registry that holds none of the tests' keys.
  Registry& Fresh() {
    switch (GetParam()) {
      case Kind::WindowsInMemory: memory_ = std::make_unique<MemoryRegistry>(MemoryRegistry::Classes::Windows); break;
      case Kind::WineInMemory: memory_ = std::make_unique<MemoryRegistry>(MemoryRegistry::Classes::Wine); break;
      case Kind::ThisMachine:
#ifdef _WIN32
        Clear(SystemRegistry());
        return SystemRegistry();
#else
        break;
#endif
    }
    return *memory_;
  }

  void TearDown() override {
    if (GetParam() == Kind::ThisMachine) Clear(Fresh());
  }

private:
  static void Clear(Registry& registry) {
    for (const std::string& path : {kServer.progId, "CLSID\\" + kOurClassId, "CLSID\\" + kSecondClassId,
                                    "CLSID\\" + kUserClass, "CLSID\\" + kMachineClass}) {
      registry.Remove(Hive::CurrentUser, kClasses + path);
      for (const RegistryView view : {RegistryView::Wow64_64, RegistryView::Wow64_32})
        registry.In(view).Remove(Hive::LocalMachine, kClasses + path);
    }
    for (const char* owner : {kOwner, kSecondOwner})
      registry.Remove(Hive::CurrentUser, std::string("Software\\Vorlane\\Takeovers\\") + owner);
  }

  std::unique_ptr<MemoryRegistry> memory_;
};

TEST_P(Takeover, GivesBackEveryStateItFound) {
  const struct {
    const char* label;
    bool perUserEditor;
    bool machineEditor;
    bool leftByAKilledRun;
    const char* progIdKey = "VorlaneTest.Takeover";  // the per-user editor's ProgID key
    bool expandableServer = false;                   // the per-user editor's
    bool killedRunOfTheOtherBitness = false;         // and given back by this one
    bool journalWithoutView = false;                 // the killed run's, as older programs wrote it
  } rows[] = {
      {"nothing registered", false, false, false},
      {"another class per user", true, false, false},
      {"another class per user, its ProgID key spelt in other capitals", true, false, false, "vorlanetest.TAKEOVER"},
      {"another class per user, its server's command line expandable", true, false, false, "VorlaneTest.Takeover",
       true},
      {"another class machine-wide", false, true, false},
      {"both", true, true, false},
      {"both, and a takeover that a killed run left", true, true, true},
      {"both, and a takeover that a killed run of the other bitness left", true, true, true, "VorlaneTest.Takeover",
       false, true},
      {"both, and a takeover that a killed run left in a journal without its view", true, true, true,
       "VorlaneTest.Takeover", false, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // A program of the other bitness is only modelled: this one's CLSIDFromProgID reads its own view.
    if (row.killedRunOfTheOtherBitness && GetParam() == Kind::ThisMachine) continue;
    Registry& registry = Fresh();
    if (row.perUserEditor) ArrangePerUserEditor(registry, row.progIdKey, row.expandableServer);
    if (row.machineEditor) ArrangeMachineEditor(registry);
    const bool perUserSeen = SeesPerUserClasses(registry);
    const std::string before = Snapshot(registry);
    if (row.leftByAKilledRun) {
      Registry& killedRuns = row.killedRunOfTheOtherBitness ? registry.In(OtherView(registry)) : registry;
      ProgIdTakeover::Take(kServer, kCommandLine, kOwner, killedRuns).Keep();
      if (row.journalWithoutView) ForgetTheView(registry);
      EXPECT_NE(Snapshot(registry), before);
      EXPECT_THROW(ProgIdTakeover::Take(kServer, kCommandLine, kOwner, registry), rtl::Exception)
          << "a takeover over a journaled one would journal ours as what was there";
    }

    EXPECT_EQ(GiveBackInterruptedTakeover(kOwner, registry), row.leftByAKilledRun);
    EXPECT_EQ(Snapshot(registry), before);

    const std::string otherClassesBefore = Snapshot(registry, kOtherClassPlaces);
    const std::string machineBefore = Snapshot(registry, kMachinePlaces);
    ProgIdTakeover takeover = ProgIdTakeover::Take(kServer, kCommandLine, kOwner, registry);
    EXPECT_EQ(registry.ClassOf(kServer.progId), kOurClassId);
    EXPECT_EQ(Snapshot(registry, kOtherClassPlaces), otherClassesBefore);
    if (perUserSeen) {
      EXPECT_EQ(Snapshot(registry, kMachinePlaces), machineBefore) << "written machine-wide";
    }

    // Where per-user classes are not seen, a per-user editor was not what the ProgID named, and the
    // sentence names it beside what the ProgID named.
    const bool userNamed = row.perUserEditor && perUserSeen;
    std::string named;
    if (userNamed || row.machineEditor) {
      const std::string& classId = userNamed ? kUserClass : kMachineClass;
      const std::string& server = userNamed ? kUserServer : kMachineServer;
      ASSERT_TRUE(takeover.Previous());
      EXPECT_EQ(takeover.Previous()->classId, classId);
      EXPECT_EQ(takeover.Previous()->localServer, server);
      named = ClassAndServer(classId, server);
    } else {
      EXPECT_FALSE(takeover.Previous());
    }
    if (row.perUserEditor && !perUserSeen)
      named += (named.empty() ? "" : "; ") + std::string("for this user, ") + ClassAndServer(kUserClass, kUserServer);
    EXPECT_EQ(takeover.PreviousOwner(), named.empty() ? "" : NamesAnotherProgram(named));

    takeover.GiveBack();
    EXPECT_EQ(Snapshot(registry), before);
    EXPECT_FALSE(GiveBackInterruptedTakeover(kOwner, registry));
  }
}

// Two owners' takeovers of one ProgID, as edsim's registration and a recording over it, given back in
// either order: the one given back while the other lives leaves that one in place, and when both are
// given back the registry is as before them.
TEST_P(Takeover, TwoOwnersGiveBackInEitherOrder) {
  for (const bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "the first given back first" : "the second given back first");
    Registry& registry = Fresh();
    ArrangePerUserEditor(registry);
    ArrangeMachineEditor(registry);
    const std::string before = Snapshot(registry);
    ProgIdTakeover first = ProgIdTakeover::Take(kServer, kCommandLine, kOwner, registry);
    ProgIdTakeover second = ProgIdTakeover::Take(kSecondServer, "\"C:\\Tools\\second.exe\"", kSecondOwner, registry);
    ASSERT_TRUE(second.Previous());
    EXPECT_EQ(second.Previous()->classId, kOurClassId);
    ProgIdTakeover& early = firstGoesFirst ? first : second;
    ProgIdTakeover& late = firstGoesFirst ? second : first;
    early.GiveBack();
    EXPECT_EQ(registry.ClassOf(kServer.progId), firstGoesFirst ? kSecondClassId : kOurClassId)
        << "the takeover still held is left in place";
    late.GiveBack();
    EXPECT_EQ(Snapshot(registry), before);
  }
}

TEST_P(Takeover, GivesBackWhenItEnds) {
  Registry& registry = Fresh();
  ArrangePerUserEditor(registry);
  ArrangeMachineEditor(registry);
  const std::string before = Snapshot(registry);
  {
    const ProgIdTakeover takeover = ProgIdTakeover::Take(kServer, kCommandLine, kOwner, registry);
    EXPECT_NE(Snapshot(registry), before);
  }
  EXPECT_EQ(Snapshot(registry), before);
}

// A registration that no journal describes, as edsim /register wrote it before takeovers were journaled:
// per user, and under the classes' root where per-user classes are not seen.
void ArrangeUnjournaled(Registry& registry, bool progIdToo, bool classesRootToo) {
  const RegistryKey progIdKey{{StringValue("", kServer.description)},
                              {{"CLSID", {{StringValue("", kOurClassId)}, {}}}}};
  const std::string progIdPath = kClasses + kServer.progId;
  const std::string classPath = kClasses + "CLSID\\" + kOurClassId;
  for (const Hive hive : {Hive::CurrentUser, Hive::LocalMachine}) {
    if (hive == Hive::LocalMachine && !classesRootToo) break;
    if (progIdToo) registry.Write(hive, progIdPath, progIdKey);
    registry.Write(hive, classPath, OtherClassKey(kCommandLine));
  }
}

TEST_P(Takeover, RemovesAnUnjournaledRegistrationOfItsOwnClassAlone) {
  const struct {
    const char* label;
    bool editor;
    bool ours;
    bool oursNamed;  // the ProgID names our class
  } rows[] = {
      {"ours alone", false, true, true},
      {"another class's, and our class's key left by itself", true, true, false},
      {"another class's alone", true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Registry& registry = Fresh();
    const bool perUserSeen = SeesPerUserClasses(registry);
    if (row.editor) ArrangePerUserEditor(registry), ArrangeMachineEditor(registry);
    // Keys above ours that were there before, and stay.
    registry.Write(Hive::CurrentUser, kClasses + "CLSID", {});
    const std::string withoutOurs = Snapshot(registry);
    if (row.ours) ArrangeUnjournaled(registry, row.oursNamed, row.oursNamed && !perUserSeen);
    const std::string withOurs = Snapshot(registry);

    if (row.oursNamed) {
      // Taking over what already names this very server says nothing of another program.
      ProgIdTakeover again = ProgIdTakeover::Take(kServer, kCommandLine, kOwner, registry);
      ASSERT_TRUE(again.Previous());
      EXPECT_EQ(again.Previous()->classId, kOurClassId);
      EXPECT_EQ(again.PreviousOwner(), "");
      again.GiveBack();
      EXPECT_EQ(Snapshot(registry), withOurs);
    }

    EXPECT_EQ(RemoveUnjournaledRegistration(kServer, registry), row.ours);
    EXPECT_EQ(Snapshot(registry), withoutOurs);
  }
}

// Passes every call on to another registry up to its change number `failing` (from 0): that change
// fails, and then either the registry goes on, or every call after it fails too, as for a program that
// was killed there.
class FailingRegistry final : public Registry {
public:
  enum class After { GoesOn, Dies };
  FailingRegistry(Registry& registry, int failing, After after)
      : registry_(registry), failing_(failing), after_(after) {}

  bool Failed() const { return failed_; }

  std::optional<RegistryKey> Read(Hive hive, std::string_view path) const override {
    Live();
    return registry_.Read(hive, path);
  }
  bool Exists(Hive hive, std::string_view path) const override {
    Live();
    return registry_.Exists(hive, path);
  }
  void Write(Hive hive, std::string_view path, const RegistryKey& key) override {
    Change();
    registry_.Write(hive, path, key);
  }
  void Remove(Hive hive, std::string_view path) override {
    Change();
    registry_.Remove(hive, path);
  }
  std::optional<std::string> StoredName(Hive hive, std::string_view path) const override {
    Live();
    return registry_.StoredName(hive, path);
  }
  std::optional<std::string> ClassOf(std::string_view progId) const override {
    Live();
    return registry_.ClassOf(progId);
  }
  RegistryView View() const override { return registry_.View(); }
  // The tests that fail changes make them all in one view.
  Registry& In(RegistryView view) override { return view == View() ? *this : registry_.In(view); }

private:
  void Live() const {
    if (failed_ && after_ == After::Dies) throw rtl::Exception("killed");
  }
  void Change() {
    Live();
    if (changes_++ != failing_) return;
    failed_ = true;
    throw rtl::Exception("the change failed");
  }

  Registry& registry_;
  const int failing_;
  const After after_;
  int changes_ = 0;
  bool failed_ = false;
};

// For every change that taking over and giving back make, in turn: that change fails.
template <typename Check>
void FailEachChange(FailingRegistry::After after, Check check) {
  for (const auto classes : {MemoryRegistry::Classes::Windows, MemoryRegistry::Classes::Wine}) {
    for (int failing = 0;; ++failing) {
      SCOPED_TRACE((classes == MemoryRegistry::Classes::Windows ? "Windows, change " : "Wine, change ") +
                   std::to_string(failing));
      MemoryRegistry memory(classes);
      ArrangePerUserEditor(memory);
      ArrangeMachineEditor(memory);
      const std::string before = Snapshot(memory);
      FailingRegistry failingRegistry(memory, failing, after);
      try {
        ProgIdTakeover::Take(kServer, kCommandLine, kOwner, failingRegistry).GiveBack();
      } catch (const rtl::Exception&) {
      }
      if (!failingRegistry.Failed()) {
        EXPECT_GT(failing, 10) << "too few changes to take over and give back";
        break;
      }
      check(memory, before);
    }
  }
}

TEST(TakeoverCutShort, AtAnyChangeIsGivenBackByTheNextStart) {
  FailEachChange(FailingRegistry::After::Dies, [](MemoryRegistry& memory, const std::string& before) {
    GiveBackInterruptedTakeover(kOwner, memory);
    EXPECT_EQ(Snapshot(memory), before);
  });
}

TEST(TakeoverCutShort, ByAFailedChangeGivesBackAtOnce) {
  // A failure while giving back is followed by the destructor's try, which succeeds.
  FailEachChange(FailingRegistry::After::GoesOn,
                 [](MemoryRegistry& memory, const std::string& before) { EXPECT_EQ(Snapshot(memory), before); });
}

// Passes every call on to another registry, but the ProgID goes on resolving to the class it resolved to
// first, whatever is written: a takeover that does not take.
class StuckRegistry final : public Registry {
public:
  explicit StuckRegistry(Registry& registry) : registry_(registry), resolved_(registry.ClassOf(kServer.progId)) {}

  std::optional<RegistryKey> Read(Hive hive, std::string_view path) const override {
    return registry_.Read(hive, path);
  }
  bool Exists(Hive hive, std::string_view path) const override { return registry_.Exists(hive, path); }
  std::optional<std::string> StoredName(Hive hive, std::string_view path) const override {
    return registry_.StoredName(hive, path);
  }
  void Write(Hive hive, std::string_view path, const RegistryKey& key) override { registry_.Write(hive, path, key); }
  void Remove(Hive hive, std::string_view path) override { registry_.Remove(hive, path); }
  std::optional<std::string> ClassOf(std::string_view) const override { return resolved_; }
  RegistryView View() const override { return registry_.View(); }
  Registry& In(RegistryView view) override { return view == View() ? *this : registry_.In(view); }

private:
  Registry& registry_;
  const std::optional<std::string> resolved_;
};

// As under Wine, where the classes' root is written too when the per-user entry is not seen.
TEST(TakeoverCutShort, ThatDoesNotTakeIsRefusedAndGivenBackAtOnce) {
  MemoryRegistry memory(MemoryRegistry::Classes::Wine);
  ArrangePerUserEditor(memory);
  const std::string before = Snapshot(memory);
  StuckRegistry stuck(memory);
  try {
    ProgIdTakeover::Take(kServer, kCommandLine, kOwner, stuck).Keep();
    ADD_FAILURE() << "a takeover that did not take was taken as done";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "\"VorlaneTest.Takeover\" does not name " + kOurClassId + " after it was written");
  }
  EXPECT_EQ(Snapshot(memory), before);
}

TEST(TakeoverNames, RefuseBackslashes) {
  MemoryRegistry memory(MemoryRegistry::Classes::Windows);
  EXPECT_THROW(ProgIdTakeover::Take(kServer, kCommandLine, "a\\b", memory), rtl::Exception);
  EXPECT_THROW(ProgIdTakeover::Take({"JED\\App", kOurClass, ""}, kCommandLine, kOwner, memory), rtl::Exception);
  EXPECT_THROW(GiveBackInterruptedTakeover("", memory), rtl::Exception);
  MemoryRegistry untouched(MemoryRegistry::Classes::Windows);
  EXPECT_EQ(Snapshot(memory), Snapshot(untouched));
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Registries, Takeover,
                         ::testing::Values(Kind::WindowsInMemory, Kind::WineInMemory, Kind::ThisMachine), KindName);
#else
INSTANTIATE_TEST_SUITE_P(Registries, Takeover, ::testing::Values(Kind::WindowsInMemory, Kind::WineInMemory), KindName);
#endif

}  // namespace
}  // namespace comserver
