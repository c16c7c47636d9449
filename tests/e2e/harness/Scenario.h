#pragma once
// A scenario of the end-to-end driver: what it is given, and how the driver finds it. Each scenario is one
// function that registers itself by name beside its definition, so that the driver keeps no list of its
// own (the CTest entries that run the scenarios are listed once, in CMake):
//
//   void NoEditor(Context& context) { ... }
//   const RegisterScenario kNoEditor(L"no-editor", {NoEditor});

#include "Check.h"

#include <map>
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
  std::wstring name;           // the scenario's, for the files it writes
  std::wstring vorlane;        // the tool under test
  std::wstring edsim;          // the simulated editor
  std::wstring level;          // the sample level edsim loads
  std::wstring outDir;         // screenshots, saved levels and pictures go here
  int ppi = 96;                // the density the Wine prefix was set up with
  bool acrossBitness = false;  // edsim is the other Windows build's, of the other bitness than the tool's
  Choices choices;
  Checks checks;

  std::wstring OutFile(const std::wstring& name) const { return outDir + L"\\" + name; }
};

struct Scenario {
  void (*run)(Context&);
  // A demo takes the choices and speaks to a person: it prints its own summary in place of the
  // scenario's name and the count of failed checks.
  bool demo = false;
};

// Made at namespace scope in the scenario's file, which must be a source of the driver itself rather
// than of a library, whose unreferenced objects the linker would leave out.
struct RegisterScenario {
  RegisterScenario(const wchar_t* name, Scenario scenario);
};

// Every registered scenario, by name.
const std::map<std::wstring, Scenario>& Scenarios();

// The driver started as the shell's handler of https addresses: `e2e_driver record-url ADDRESS FILE`
// writes the address and the show state it was started with into FILE (see the home-page scenario).
inline constexpr const wchar_t* kRecordAddress = L"record-url";

}  // namespace e2e
