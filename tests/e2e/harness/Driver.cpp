/*
 * Turns the command line into a Context, runs the one scenario it names and reports the outcome as
 * an exit code: 0 when all checks passed, 1 when some failed or the scenario was stopped, 2 for
 * input it cannot use. Options are parsed fully before the scenario starts, so a bad one has no
 * side effects on the programs under test. A separate mode, chosen by the first argument, only
 * records an address and returns.
 */
#include "Driver.h"

#include "Process.h"
#include "Scenario.h"
#include "platform/com.h"
#include "win32/Handles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>

namespace {

using e2e::Context;

// The https handler's stand-in: writes the address and the show state it was started with into record.
int RecordOpenedAddress(const std::wstring& address, const std::wstring& record) {
  STARTUPINFOW startup{};
  GetStartupInfoW(&startup);
  // wShowWindow means something only when its flag is set; otherwise the default show state is
  // recorded.
  const WORD show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  const std::wstring text = address + L" " + std::to_wstring(show);
  const win32::UniqueFileHandle file(CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  // Writes the raw UTF-16 text, with neither a byte order mark nor a terminator, so the byte count
  // is the length times the character size.
  const bool ok =
      file && WriteFile(file.Get(), text.c_str(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  return ok ? 0 : 1;
}

// Returns the exit code for bad input, so that callers can report and leave in one statement.
int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "e2e_driver: %s\n"
               "usage: e2e_driver SCENARIO --vorlane EXE --edsim EXE --level FILE --out DIR [--ppi N]\n"
               "                  [--across-bitness]\n"
               "                  [--select LIST] [--axis X|Y|Z] [--length TEXT] [--no-adjoin]\n"
               "scenarios:",
               problem.c_str());
  for (const auto& [name, scenario] : e2e::Scenarios()) std::fprintf(stderr, " %s", e2e::Narrow(name).c_str());
  std::fprintf(stderr, "\n");
  return 2;
}

// Sector indices separated by commas, such as 2,0; none when the text is not such a list.
std::optional<std::vector<int>> SectorList(const std::wstring& text) {
  std::vector<int> sectors;
  for (const wchar_t* at = text.c_str();; ++at) {
    // wcstoll would accept leading blanks and a sign; asking for a digit first refuses those, and
    // also an empty list or a trailing comma, where the terminator stands here.
    if (!std::iswdigit(*at)) return {};
    wchar_t* end = nullptr;
    errno = 0;
    const long long sector = std::wcstoll(at, &end, 10);
    // Parsing in a wider type lets values above INT_MAX be refused before the cast.
    if (errno == ERANGE || sector > INT_MAX) return {};
    sectors.push_back(static_cast<int>(sector));
    // Now at the character after the number: the end finishes the list, and a comma is stepped
    // over by the loop's own increment. For 2,0 this gives 2, then 0.
    at = end;
    if (*at == L'\0') return sectors;
    if (*at != L',') return {};
  }
}

}  // namespace

int e2e::RunDriver(int argc, wchar_t** argv) {
  // Handled before the scenario lookup, since this word is a mode of the driver and takes exactly
  // two more arguments.
  if (argc == 4 && std::wcscmp(argv[1], e2e::kRecordAddress) == 0) return RecordOpenedAddress(argv[2], argv[3]);
  if (argc < 2) return Usage("no scenario given");
  const auto scenario = e2e::Scenarios().find(argv[1]);
  if (scenario == e2e::Scenarios().end()) return Usage("no such scenario: " + e2e::Narrow(argv[1]));

  // An apartment for the driver's own attach to the editor it starts.
  CoInitialize(nullptr);
  Context context;
  context.name = argv[1];
  e2e::Choices& choices = context.choices;
  // The map points into context, so plain path options need no branch of their own below.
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
    if (option == L"--across-bitness") {
      context.acrossBitness = true;
      continue;
    }
    // The options without a value have been dealt with above; from here on the next argument is
    // consumed as the value, whatever it looks like.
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
      // The position in XYZ is the axis number, so Y gives 1. The length test is needed because
      // find also succeeds for an empty text and for XY, both at 0.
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
  // Refused instead of ignored, so that nobody takes a run for one that followed these choices.
  if (!demo && (choices.selection || choices.axis || choices.length || !choices.adjoin))
    return Usage("only the demo scenarios take --select, --axis, --length and --no-adjoin");

  if (!demo) std::printf("scenario %s\n", e2e::Narrow(argv[1]).c_str());
  try {
    scenario->second.run(context);
  } catch (const e2e::BadInput& error) {
    std::fprintf(stderr, "%s: %s\n", e2e::Narrow(context.name).c_str(), error.what());
    return 2;
  } catch (const std::exception& error) {
    // Counts as one more failure, so a scenario that was cut short cannot pass, and the failures
    // found before it still count.
    context.checks.That(false, std::string("stopped: ") + error.what());
  }
  const int failures = context.checks.Failures();
  if (!demo) {
    std::printf("%s: %d failed check%s\n", failures ? "FAILED" : "PASSED", failures, failures == 1 ? "" : "s");
  }
  return failures ? 1 : 0;
}
