// The end-to-end driver: starts Vorlane.exe (and edsim.exe, the simulated editor) under Wine and works
// their windows from outside, as a person would. One scenario a run; the exit code is 0 when every
// check held, 1 otherwise, 2 for a bad command line or a level or selection the scenario cannot use.
//
//   e2e_driver SCENARIO --vorlane EXE --edsim EXE --level FILE --out DIR [--ppi N]
//              [--select LIST] [--axis X|Y|Z] [--length TEXT] [--no-adjoin]      (the demo scenarios)
//   e2e_driver record-url ADDRESS FILE     (the home-page scenario's stand-in browser)

#include "Process.h"
#include "Scenarios.h"
#include "platform/com.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>

namespace {

using e2e::Context;

struct Scenario {
  void (*run)(Context&);
  // A demo takes the choices and speaks to a person: it prints its own summary in place of the
  // scenario's name and the count of failed checks.
  bool demo = false;
};

const std::map<std::wstring, Scenario> kScenarios = {
    {L"no-editor", {e2e::NoEditor}},
    {L"old-editor", {e2e::OldEditor}},
    {L"version-kinds", {e2e::VersionKinds}},
    {L"uncomparable-version", {e2e::UncomparableVersion}},
    {L"attach", {e2e::Attach}},
    {L"main-window", {e2e::MainWindow}},
    {L"home-page", {e2e::HomePage}},
    {L"scaled-window", {e2e::ScaledWindow}},
    {L"resources", {e2e::Resources}},
    {L"create", {e2e::CreateInvertedSectors}},
    {L"create-x-unadjoined", {e2e::CreateAlongXWithoutAdjoins}},
    {L"refused-lengths", {e2e::RefusedLengths}},
    {L"editor-lost", {e2e::EditorLostDuringRun}},
    {L"demo", {e2e::Demo, true}},
    {L"demo-by-hand", {e2e::DemoByHand, true}},
    {L"level-view", {e2e::LevelView}},
    {L"edsim-program", {e2e::EdsimProgram}},
    {L"try-vorlane", {e2e::TryVorlane}},
};

int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "e2e_driver: %s\n"
               "usage: e2e_driver SCENARIO --vorlane EXE --edsim EXE --level FILE --out DIR [--ppi N]\n"
               "                  [--select LIST] [--axis X|Y|Z] [--length TEXT] [--no-adjoin]\n"
               "scenarios:",
               problem.c_str());
  for (const auto& [name, scenario] : kScenarios) std::fprintf(stderr, " %s", e2e::Narrow(name).c_str());
  std::fprintf(stderr, "\n");
  return 2;
}

// Sector indices separated by commas, such as 2,0; none when the text is not such a list.
std::optional<std::vector<int>> SectorList(const std::wstring& text) {
  std::vector<int> sectors;
  for (const wchar_t* at = text.c_str();; ++at) {
    if (!std::iswdigit(*at)) return {};
    wchar_t* end = nullptr;
    errno = 0;
    const long long sector = std::wcstoll(at, &end, 10);
    if (errno == ERANGE || sector > INT_MAX) return {};
    sectors.push_back(static_cast<int>(sector));
    at = end;
    if (*at == L'\0') return sectors;
    if (*at != L',') return {};
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wcscmp(argv[1], e2e::kRecordAddress) == 0) return e2e::RecordOpenedAddress(argv[2], argv[3]);
  if (argc < 2) return Usage("no scenario given");
  const auto scenario = kScenarios.find(argv[1]);
  if (scenario == kScenarios.end()) return Usage("no such scenario: " + e2e::Narrow(argv[1]));

  // An apartment for the driver's own attach to the editor it starts.
  CoInitialize(nullptr);
  Context context;
  context.name = argv[1];
  e2e::Choices& choices = context.choices;
  const std::map<std::wstring, std::wstring*> paths = {{L"--vorlane", &context.vorlane},
                                                       {L"--edsim", &context.edsim},
                                                       {L"--level", &context.level},
                                                       {L"--out", &context.outDir}};
  for (int i = 2; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--no-adjoin") {
      choices.adjoin = false;
      continue;
    }
    if (i + 1 == argc) return Usage(e2e::Narrow(option) + " needs a value");
    const std::wstring value = argv[++i];
    if (const auto path = paths.find(option); path != paths.end()) {
      *path->second = value;
    } else if (option == L"--ppi") {
      context.ppi = _wtoi(value.c_str());
    } else if (option == L"--select") {
      choices.selection = SectorList(value);
      if (!choices.selection) return Usage("--select takes sector indices separated by commas, such as 2,0");
    } else if (option == L"--axis") {
      const size_t axis = std::wstring(L"XYZ").find(value);
      if (value.size() != 1 || axis == std::wstring::npos) return Usage("--axis takes X, Y or Z");
      choices.axis = axis;
    } else if (option == L"--length") {
      choices.length = value;
    } else {
      return Usage("unknown option: " + e2e::Narrow(option));
    }
  }
  if (context.vorlane.empty() || context.outDir.empty()) return Usage("--vorlane and --out are needed");
  const bool demo = scenario->second.demo;
  if (!demo && (choices.selection || choices.axis || choices.length || !choices.adjoin))
    return Usage("only the demo scenarios take --select, --axis, --length and --no-adjoin");

  if (!demo) std::printf("scenario %s\n", e2e::Narrow(argv[1]).c_str());
  try {
    scenario->second.run(context);
  } catch (const e2e::BadInput& error) {
    std::fprintf(stderr, "%s: %s\n", e2e::Narrow(context.name).c_str(), error.what());
    return 2;
  } catch (const std::exception& error) {
    context.checks.That(false, std::string("stopped: ") + error.what());
  }
  const int failures = context.checks.Failures();
  if (!demo) {
    std::printf("%s: %d failed check%s\n", failures ? "FAILED" : "PASSED", failures, failures == 1 ? "" : "s");
  }
  return failures ? 1 : 0;
}
