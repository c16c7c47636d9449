// edsim.exe as a real COM local server, seen from another process.
//
// cross-process: registered in the prefix by `edsim /register`, attached to by ProgID, a vertex read by
// reference, a sector built and adjoined, the level saved on `edsim --quit`; `edsim --quit` also ends an
// edsim inside another Wine virtual desktop, which no window search from here can see; then started by
// COM itself for a client, and ended when the client lets go; then unregistered.
// no-display: run without a display, edsim says what it needs and how to go on, and fails.
//
//   edsim_cross_process <scenario> --out DIR --edsim EXE --level FILE [--ppi N]   (as run-case calls it)

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <functional>
#include <string>

#include "automation/Attach.h"
#include "automation/AutomationError.h"
#include "automation/OleText.h"
#include "comserver/AttachWhenReachable.h"
#include "simulator/dispatch/Registration.h"
#include "simulator/edsim/WindowNames.h"
#include "simulator/model/LevelFile.h"
#include "tests/e2e/harness/BoxByCalls.h"
#include "win32/ComApartment.h"
#include "win32/Handles.h"

namespace {

using automation::OleVariant;
using automation::Ref;
using automation::ToInt32;

constexpr DWORD kTimeoutMs = 20000;

int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++failures;
}

using Handle = win32::UniqueKernelHandle;

// Starts `command`; returns the process.
Handle Start(const std::string& command) {
  std::wstring line = automation::OleFromUtf8(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    throw rtl::Exception("cannot start " + command);
  CloseHandle(info.hThread);
  return Handle(info.hProcess);
}

DWORD WaitExit(const Handle& process) {
  if (WaitForSingleObject(process.Get(), kTimeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

DWORD Run(const std::string& command) { return WaitExit(Start(command)); }

bool WaitFor(const std::function<bool()>& condition) {
  for (DWORD waited = 0; waited < kTimeoutMs; waited += 50) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

bool EditorWindowShown() { return FindWindowW(simulator::kServerWindowClass, nullptr) != nullptr; }

// A window enumeration callback (CALLBACK: a lambda has the wrong calling convention on 32-bit Windows)
// that notes an edsim window in the bool that `shown` points to.
BOOL CALLBACK NoteEditorWindow(HWND window, LPARAM shown) {
  wchar_t name[64];
  if (GetClassNameW(window, name, 64) && std::wcscmp(name, simulator::kServerWindowClass) == 0)
    *reinterpret_cast<bool*>(shown) = true;
  return TRUE;
}

// Whether edsim's window is up on that desktop of this window station.
bool EditorWindowShownOn(const wchar_t* desktopName) {
  const HDESK desktop = OpenDesktopW(desktopName, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
  if (!desktop) return false;
  bool shown = false;
  EnumDesktopWindows(desktop, &NoteEditorWindow, reinterpret_cast<LPARAM>(&shown));
  CloseDesktop(desktop);
  return shown;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ServeARunningEditor(const std::string& edsim, const std::string& level, const std::string& saved,
                         const std::string& picture) {
  DeleteFileA(saved.c_str());  // what an earlier run left must not pass for this run's
  DeleteFileA(picture.c_str());
  const Handle server =
      Start("\"" + edsim + "\" \"" + level + "\" --save-on-exit \"" + saved + "\" --svg \"" + picture + "\"");
  Check(WaitFor(EditorWindowShown), "edsim shows its window");
  {
    const OleVariant app = comserver::AttachWhenReachable(std::chrono::seconds(10));
    Check(ToInt32(app.Get("Level").Get("AddSector")) == 6, "the running edsim, with the sample room, is attached");

    int32_t floor = 0;
    const OleVariant sector = app.Get("Level").Get("GetSector", Ref(floor));
    double x = 0, y = 0, z = -1;
    sector.Call("GetVertex", 6, Ref(x), Ref(y), Ref(z));
    Check(x == 10.0 && y == 8.0 && z == 0.0, "GetVertex writes the doubles passed by reference");
    Check(floor == 0, "a by-reference index comes back unchanged");

    // A slab on the floor: its bottom face has the floor's top face's corners in the opposite order.
    int32_t slab = e2e::AddBoxByCalls(app, {0, 0, 0}, {10, 8, 1});
    app.Put("MapMode", 1);
    app.Call("SetCurSF", Ref(slab), 0);
    app.Call("SendKey", 0, 65);
    app.Put("MapMode", 0);

    std::string error;
    try {
      (void)app.Get("Level").Get("GetSector", 99);
    } catch (const automation::AutomationError& e) {
      error = e.Message();
    }
    Check(error == "GetSector: sector index 99 is out of range (the level has 8 sectors)",
          "a refused call crosses with its description: " + error);
  }
  Check(Run("\"" + edsim + "\" --quit") == 0, "edsim --quit closes the running edsim");
  Check(WaitExit(server) == 0, "edsim ends with exit code 0");

  const simulator::Document document = simulator::LoadLevelFile(saved);
  Check(document.level.SectorCount() == 8, "the saved level holds the two sectors made");
  Check(document.level.GetSurface({7, 0}).adjoin == simulator::SurfaceRef{0, 1} &&
            document.level.GetSurface({0, 1}).adjoin == simulator::SurfaceRef{7, 0},
        "the slab's bottom and the floor's top are adjoined both ways");
  std::ifstream svg(picture);
  std::string head;
  std::getline(svg, head);
  Check(head.rfind("<svg ", 0) == 0, "edsim drew the level on its way out");
}

// Started in a virtual desktop of its own, edsim's window is out of reach of FindWindow and EnumWindows
// here; `edsim --quit` must end it all the same, its level saved.
void QuitReachesAnotherDesktop(const std::string& edsim, const std::string& level, const std::string& saved) {
  DeleteFileA(saved.c_str());
  const Handle desktop = Start("explorer.exe /desktop=edsim-elsewhere,640x480 \"" + edsim + "\" \"" + level +
                               "\" --save-on-exit \"" + saved + "\"");
  Check(WaitFor([] { return EditorWindowShownOn(L"edsim-elsewhere"); }), "edsim shows its window in the other desktop");
  Check(!EditorWindowShown(), "its window is not on this desktop");
  Check(Run("\"" + edsim + "\" --quit") == 0, "edsim --quit, run here, ends it and waits for it");
  Check(ReadFile(saved) == ReadFile(level), "it saved the level on its way out");
}

// Without a display the window cannot be made: edsim says why and how to go on, and fails.
void NoDisplay(const std::string& edsim, const std::string& level, const std::string& out) {
  const std::string errors = out + "\\edsim-no-display.txt";
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const win32::UniqueFileHandle file(CreateFileA(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw rtl::Exception("cannot write " + errors);
  std::wstring line = automation::OleFromUtf8("\"" + edsim + "\" \"" + level + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = file.Get();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
    throw rtl::Exception("cannot start " + edsim);
  CloseHandle(info.hThread);
  Check(WaitExit(Handle(info.hProcess)) == 1, "edsim without a display fails");
  const std::string text = ReadFile(errors);
  std::printf("edsim wrote:\n%s", text.c_str());
  // It names the program as it was started, not where a source tree builds it.
  for (const std::string& part :
       {std::string("edsim: Cannot create edsim's window"), std::string("needs a display"), std::string("set DISPLAY"),
        "xvfb-run -a wine '" + edsim + "' LEVEL.json", std::string("wineserver -k")})
    Check(text.find(part) != std::string::npos, "it says: " + part);
  Check(text.find("build/native") == std::string::npos, "it names no program of the source tree's native build");
}

void StartedByCom() {
  Check(!EditorWindowShown(), "no edsim runs");
  {
    const OleVariant app = automation::AttachToServer(simulator::kEditorProgId);
    Check(EditorWindowShown(), "attaching starts the registered edsim");
    Check(ToInt32(app.Get("CurSC")) == -1 && ToInt32(app.Get("Level").Get("AddSector")) == 0,
          "an edsim started by COM holds an empty level");
  }
  Check(WaitFor([] { return !EditorWindowShown(); }), "it ends when its client lets go");
}

std::string Option(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name) return argv[i + 1];
  throw rtl::Exception(std::string("missing ") + name);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string scenario = argc > 1 ? argv[1] : "";
    const std::string edsim = Option(argc, argv, "--edsim");
    const std::string level = Option(argc, argv, "--level");
    const std::string out = Option(argc, argv, "--out");
    if (scenario == "no-display") {
      NoDisplay(edsim, level, out);
    } else if (scenario == "cross-process") {
      const win32::ComApartment apartment;
      if (FAILED(apartment.Result())) throw rtl::Exception("cannot initialise COM");
      Check(Run("\"" + edsim + "\" /register") == 0, "edsim /register");
      ServeARunningEditor(edsim, level, out + "\\edsim-saved.json", out + "\\edsim-saved.svg");
      QuitReachesAnotherDesktop(edsim, level, out + "\\edsim-elsewhere.json");
      StartedByCom();
      Check(Run("\"" + edsim + "\" /unregister") == 0, "edsim /unregister");
      HRESULT code = S_OK;
      try {
        (void)automation::AttachToServer(simulator::kEditorProgId);
      } catch (const automation::AutomationError& e) {
        code = e.Code();
      }
      Check(code == CO_E_CLASSSTRING, "after /unregister JED.App is unknown");
    } else {
      throw rtl::Exception("unknown scenario \"" + scenario + "\" (cross-process, no-display)");
    }
  } catch (const rtl::Exception& e) {
    std::printf("FAILED: %s\n", e.Message().c_str());
    ++failures;
  }
  std::printf("%d failed\n", failures);
  return failures ? 1 : 0;
}
