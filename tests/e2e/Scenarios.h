#pragma once
// The scenarios the driver runs, one function each, and what they are given.

#include "Check.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// What the demo scenarios are asked to do, from scripts/demo's options; the other scenarios take none of it.
struct Choices {
  std::optional<std::vector<int>> selection;  // the sectors to select, in order; none: every sector
  std::optional<size_t> axis;                 // 0, 1, 2 for X, Y, Z; none: as the tool starts
  std::optional<std::wstring> length;         // the text to type, as it stands; none: as the tool starts
  bool adjoin = true;                         // false: the adjoin box is cleared
};

struct Context {
  std::wstring name;     // the scenario's, for the files it writes
  std::wstring vorlane;  // the tool under test
  std::wstring edsim;    // the simulated editor
  std::wstring level;    // the sample level edsim loads
  std::wstring outDir;   // screenshots, saved levels and pictures go here
  int ppi = 96;          // the density the Wine prefix was set up with
  Choices choices;
  Checks checks;

  std::wstring OutFile(const std::wstring& name) const { return outDir + L"\\" + name; }
};

// Without the editor: one box asking to start it, then the program ends with 0.
void NoEditor(Context& context);
// An editor below the required version: one box saying so, then the program ends with 0.
void OldEditor(Context& context);
// Versions of every kind of value, passing and below, across the process boundary.
void VersionKinds(Context& context);
// The tool attaches to a running editor and opens its window; closing it ends it with 0.
void Attach(Context& context);
// An editor whose version cannot be compared: the error report, then the window runs.
void UncomparableVersion(Context& context);
// The main window as a person sees and works it, at 96 pixels per inch.
void MainWindow(Context& context);
// The main window's layout at the prefix's other density.
void ScaledWindow(Context& context);
// The logo: a single click does nothing, a double click has the shell open the home page.
void HomePage(Context& context);
// The program file's icon, logo, manifest and version block.
void Resources(Context& context);
// CREATE against the sample level: the saved level holds the inverted sectors and their adjoins.
void CreateInvertedSectors(Context& context);
// CREATE along X with the adjoin box cleared, both set by clicks: X-facing prisms, nothing adjoined.
void CreateAlongXWithoutAdjoins(Context& context);
// The demo: CREATE once as the choices say (an axis and a length are needed), both windows in the
// screenshot, pictures of the level before and after, and a summary in plain words.
void Demo(Context& context);
// The demo on a person's display: the window set as far as the choices say, then the person works the
// tool; closing it ends the demo, which then checks what the runs it saw built, and leaves the same
// pictures and summary.
void DemoByHand(Context& context);
// The editor ends in the middle of a run: the error report, and the tool goes on.
void EditorLostDuringRun(Context& context);
// edsim's window: the views drawn where the scene puts them, redrawn after a client's change and a
// resize, and the status line's counts.
void LevelView(Context& context);
// edsim.exe as a Windows program: no console window of its own, its output where it was sent, an error
// with nowhere to go in a message box, and a level, its picture and the saved level under a CJK path.
void EdsimProgram(Context& context);
// Try Vorlane.exe, beside the tool under test, from start to end: edsim with the sample room and the tool
// beside it, and the registration given back when edsim ends, the registry as it was.
void TryVorlane(Context& context);
// Extension lengths the tool refuses, in a locale with the comma as decimal separator.
void RefusedLengths(Context& context);

// The driver started as the shell's handler of https addresses: `e2e_driver record-url ADDRESS FILE`
// writes the address and the show state it was started with into FILE.
inline constexpr const wchar_t* kRecordAddress = L"record-url";
int RecordOpenedAddress(const std::wstring& address, const std::wstring& record);

}  // namespace e2e
