#pragma once
// Taking a ProgID over for the current user, and giving it back exactly as it was found.
//
// A takeover points the ProgID at our class per user, under HKCU\Software\Classes, and also under
// HKEY_CLASSES_ROOT when CLSIDFromProgID does not see the per-user entry once written (Wine 8's ignores
// per-user classes; Windows sees them, so there nothing machine-wide is written). Before it changes a
// key, it copies the key, with its values and subkeys, or notes that there was none, into a journal of
// its own:
//
//   HKCU\Software\Vorlane\Takeovers\<owner>\<ProgID>
//
// Each key is journaled completely before it is changed, and giving back restores every journaled key
// value for value, removes what was written where there was nothing (and the keys above it that the
// takeover made), and deletes the journal last: a takeover cut short at any point (a crash, a killed
// process, the power going off) can still be given back from its journal. The journal names the view
// of the registry the keys were written in (Registry.h), and giving back opens them in that view, so that
// a program of the other bitness gives back the very keys that were written. The program's next start
// gives such a takeover back with GiveBackInterruptedTakeover before it does anything else. Keys of
// other classes are never written.

#include <optional>
#include <string>

#include "comserver/Registry.h"
#include "platform/com.h"

namespace comserver {

// A class that a server offers, as its registry entries name it.
struct ServerClass {
  std::string progId;  // "JED.App"
  CLSID clsid;
  std::string description;  // the default value of the ProgID's key and of the class's key
};

// What a ProgID resolves to: the class CLSIDFromProgID gives, and that class's LocalServer32 as it
// stands in the registry ("" when it has none).
struct ProgIdOwner {
  std::string classId;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::string localServer;
};

class ProgIdTakeover {
public:
  // Journals, then points server.progId at server.clsid for the current user and writes the class's key
  // with `serverCommandLine` as its LocalServer32; with an empty command line, the ProgID alone (for a
  // class object registered in process). `ownerName` names the program in the journal and in
  // PreviousOwner(); it and the ProgID hold no backslash. Throws rtl::Exception when a takeover of the
  // same owner and ProgID is still journaled (GiveBackInterruptedTakeover first), or when a key cannot be
  // read or written, having given back what it had changed.
  static ProgIdTakeover Take(const ServerClass& server, const std::string& serverCommandLine,
                             const std::string& ownerName, Registry& registry);
#ifdef _WIN32
  // The same on this machine's registry.
  static ProgIdTakeover Take(const ServerClass& server, const std::string& serverCommandLine,
                             const std::string& ownerName);
#endif

  ProgIdTakeover(ProgIdTakeover&& other) noexcept;
  ProgIdTakeover& operator=(ProgIdTakeover&&) = delete;
  // Gives back, unless given back or kept already. When that fails, the journal stays for the next start.
  ~ProgIdTakeover();

  // What the ProgID resolved to before the takeover; nullopt when it named no class.
  const std::optional<ProgIdOwner>& Previous() const { return previous_; }
  // When the ProgID named another program (another class, or this class with another server): which, and
  // that it will be given back, as a sentence to print, such as
  //   "JED.App" names another program: class {…}, server "C:\JED\jed.exe". jedrec takes it over for
  //   this user and will give it back.
  // A per-user entry that the lookup does not see (Wine 8's ignores them) is named too, "for this user,
  // class {…}, server …". Empty when it named nothing, or this very server.
  const std::string& PreviousOwner() const { return previousOwner_; }

  // Restores what the journal holds and deletes it. Throws rtl::Exception when a key cannot be written;
  // the journal then stays, and giving back may be tried again.
  void GiveBack();
  // Leaves the takeover in place, journal and all, past this object's end: for a registration meant to
  // outlast the program (edsim /register), given back later by GiveBackInterruptedTakeover.
  void Keep() noexcept { held_ = false; }

private:
  ProgIdTakeover(Registry& registry, std::string journal, std::optional<ProgIdOwner> previous,
                 std::string previousOwner);

  Registry* registry_;
  std::string journal_;
  std::optional<ProgIdOwner> previous_;
  std::string previousOwner_;
  bool held_ = true;
};

// Gives back every takeover of the owner, of any ProgID, that a journal still holds. Returns whether
// there was any. Throws rtl::Exception as GiveBack does.
bool GiveBackInterruptedTakeover(const std::string& ownerName, Registry& registry);
#ifdef _WIN32
bool GiveBackInterruptedTakeover(const std::string& ownerName);
#endif

// For a registration that no journal describes (one written before takeovers were journaled, or by hand):
// removes the ProgID's key where it names server.clsid, and server.clsid's own key, per user, and then
// the same under HKEY_CLASSES_ROOT while the ProgID still resolves to server.clsid (under Wine, whose COM
// reads the classes from there alone). Keys of other classes stay. Returns whether it removed anything.
bool RemoveUnjournaledRegistration(const ServerClass& server, Registry& registry);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", in capitals, as StringFromGUID2 writes it.
std::string ClassIdText(const CLSID& clsid);

}  // namespace comserver
