#include "simulator/edsim/Server.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/OleText.h"
#include "comserver/ProgIdTakeover.h"
#include "comserver/win32/LocalServer.h"
#include "comserver/win32/SystemRegistry.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/Registration.h"
#include "simulator/edsim/Console.h"
#include "simulator/edsim/LevelWindow.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/SvgPainter.h"
#include "win32/Handles.h"
#include "win32/Module.h"
#include "win32/SessionClaim.h"
#include "win32/Utf16.h"

namespace simulator {

namespace {

// The owner of the takeover that /register makes and /unregister gives back.
constexpr const char* kRegistrationOwner = "edsim";

int WriteOnExit(const Options& options, Editor& editor) {
  try {
    if (!options.svg.empty()) SaveSvgFile(options.svg, editor.GetDocument(), options.view);
    if (!options.saveOnExit.empty()) SaveLevelFile(options.saveOnExit, editor.GetDocument());
    if (!options.callLog.empty()) WriteTextFile(options.callLog, editor.Log().Text());
    return 0;
  } catch (const rtl::Exception& e) {
    console::Fail("edsim: " + e.Message() + "\n");
    return 1;
  }
}

// --quit reaches each running edsim through an event of its own, named after its process: unlike a
// window, which only the programs of its own desktop can find and post to, a named event is found from
// every desktop of the session, a Wine virtual desktop included.
std::wstring QuitEventName(DWORD process) { return L"Local\\edsim.quit." + std::to_wstring(process); }

// The system's registry, ended at once in place of the change that --crash-at-registry-change names,
// as a crash there would end it.
using comserver::Hive;
using comserver::Registry;
using comserver::RegistryKey;
using comserver::SystemRegistry;

class CrashingRegistry final : public Registry {
public:
  explicit CrashingRegistry(uint64_t crashAt) : crashAt_(crashAt) {}

  std::optional<RegistryKey> Read(Hive hive, std::string_view path) const override {
    return SystemRegistry().Read(hive, path);
  }
  bool Exists(Hive hive, std::string_view path) const override { return SystemRegistry().Exists(hive, path); }
  std::optional<std::string> StoredName(Hive hive, std::string_view path) const override {
    return SystemRegistry().StoredName(hive, path);
  }
  void Write(Hive hive, std::string_view path, const RegistryKey& key) override {
    Change();
    SystemRegistry().Write(hive, path, key);
  }
  void Remove(Hive hive, std::string_view path) override {
    Change();
    SystemRegistry().Remove(hive, path);
  }
  std::optional<std::string> ClassOf(std::string_view progId) const override {
    return SystemRegistry().ClassOf(progId);
  }
  comserver::RegistryView View() const override { return SystemRegistry().View(); }
  // Changes in another view, which edsim's own takeover never makes, are not counted.
  Registry& In(comserver::RegistryView view) override { return view == View() ? *this : SystemRegistry().In(view); }

private:
  void Change() {
    if (++changes_ == crashAt_) TerminateProcess(GetCurrentProcess(), kCrashExitCode);
  }

  static constexpr UINT kCrashExitCode = 3;
  const uint64_t crashAt_;
  uint64_t changes_ = 0;
};

Registry& RegistryOf(const Options& options) {
  if (!options.crashAtRegistryChange) return SystemRegistry();
  static CrashingRegistry crashing(options.crashAtRegistryChange);
  return crashing;
}

win32::UniqueKernelHandle CreateQuitEvent() {
  win32::UniqueKernelHandle event(CreateEventW(nullptr, FALSE, FALSE, QuitEventName(GetCurrentProcessId()).c_str()));
  if (!event) throw rtl::Exception("Cannot create the event that edsim --quit signals: " + automation::LastErrorText());
  return event;
}

// A running edsim as --quit finds it: its process, to wait on, and its quit event.
struct RunningServer {
  win32::UniqueKernelHandle process;
  win32::UniqueKernelHandle quit;
};

std::vector<RunningServer> FindRunningServers() {
  const win32::UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) throw rtl::Exception("Cannot list the running processes: " + automation::LastErrorText());
  std::vector<RunningServer> servers;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    win32::UniqueKernelHandle quit(OpenEventW(EVENT_MODIFY_STATE, FALSE, QuitEventName(entry.th32ProcessID).c_str()));
    if (quit)
      servers.push_back(
          {win32::UniqueKernelHandle(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)), std::move(quit)});
  }
  return servers;
}

}  // namespace

int Serve(const Options& options, Document document) {
  // One edsim serves "JED.App" for the user at a time: with two, the clients of one would build in the
  // level of the other, which the user may not be looking at.
  win32::SessionClaim serving(L"Local\\edsim.serving");
  if (!serving.Held()) {
    // COM may start a server while one that has just registered cannot be reached yet (Wine does); the
    // client is then served by the one already there, and this one would only linger.
    if (options.embedding) return 0;
    const std::wstring first = serving.Text();
    throw rtl::Exception("another edsim serves \"JED.App\" for this user already" +
                         (first.empty() ? std::string(" (it is starting)") : " (" + win32::Narrow(first) + ")") +
                         ": close its window, or run edsim --quit, and start this one again");
  }
  serving.Write(L"process " + std::to_wstring(GetCurrentProcessId()) + L", showing " +
                (options.level.empty() ? std::wstring(L"an empty level") : win32::Widen(options.level)));
  comserver::LocalServer server;
  const win32::UniqueKernelHandle quit = CreateQuitEvent();
  Editor editor(std::move(document));
  // Kept only when asked for: it grows with every call for as long as edsim runs.
  editor.Log().Enable(!options.callLog.empty());
  SetUpEditor(options, editor);
  const std::string title = "edsim - JED.App - " + (options.level.empty() ? std::string("empty level") : options.level);
  const LevelWindow window(editor, automation::OleFromUtf8(title), options.view.value_or(ViewState()), options.program);
  if (options.embedding) {
    const HWND handle = window.Hwnd();
    editor.OnLastRelease([handle] { PostMessageW(handle, WM_CLOSE, 0, 0); });
  }
  // Clients may attach as soon as the window shows: a driver waits for it.
  server.Offer(kEditorClassId, ApplicationsOf(editor));
  window.Show();
  server.Serve(window.Hwnd(), quit.Get(), "edsim");
  editor.OnLastRelease(nullptr);
  return WriteOnExit(options, editor);
}

int RegisterThisServer(const Options& options) {
  Registry& registry = RegistryOf(options);
  const std::string path = win32::Narrow(win32::ModulePath());
  // What an earlier /register took over is given back first, so that the journal keeps what was there
  // before edsim.
  if (comserver::GiveBackInterruptedTakeover(kRegistrationOwner, registry))
    console::Print("edsim: gave back the takeover of JED.App of an earlier edsim /register\n");
  comserver::ProgIdTakeover takeover =
      comserver::ProgIdTakeover::Take(kEditorClass, "\"" + path + "\"", kRegistrationOwner, registry);
  takeover.Keep();
  if (!takeover.PreviousOwner().empty())
    console::Print("edsim: " + takeover.PreviousOwner() + " Run edsim /unregister for that.\n");
  console::Print("edsim: registered " + path + " as JED.App\n");
  return 0;
}

int UnregisterThisServer(const Options& options) {
  Registry& registry = RegistryOf(options);
  if (comserver::GiveBackInterruptedTakeover(kRegistrationOwner, registry)) {
    console::Print("edsim: gave JED.App back: it is registered as it was before edsim /register\n");
  } else if (comserver::RemoveUnjournaledRegistration(kEditorClass, registry)) {
    console::Print("edsim: no takeover of JED.App to give back; removed the entries that name edsim's class\n");
  } else {
    console::Print("edsim: no takeover of JED.App to give back, and no entry names edsim's class: nothing changed\n");
  }
  return 0;
}

int QuitRunningServer() {
  const std::vector<RunningServer> servers = FindRunningServers();
  if (servers.empty()) {
    console::Fail("edsim: no edsim is running\n");
    return 1;
  }
  for (const RunningServer& server : servers) SetEvent(server.quit.Get());
  const DWORD deadline = GetTickCount() + 30000;
  for (const RunningServer& server : servers) {
    const DWORD now = GetTickCount();
    if (server.process &&
        WaitForSingleObject(server.process.Get(), now < deadline ? deadline - now : 0) != WAIT_OBJECT_0) {
      console::Fail("edsim: a running edsim did not end in time\n");
      return 2;
    }
  }
  return 0;
}

}  // namespace simulator
