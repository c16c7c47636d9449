/*
 * Turns the words of edsim's command line into an Options value and later carries that value out.
 * ParseOptions works on text alone, so what it refuses is refused before a level is loaded.
 * Whatever depends on the level, such as whether a sector index exists, waits for ApplySelection,
 * which runs on the loaded document and puts it back if the result does not pass. SetUpEditor
 * comes last and hands the planned failures, the version and the dialect to the editor. Errors in
 * the user's wording leave as OptionsError, which Main answers with the usage text and exit code
 * 2.
 */
#include "simulator/edsim/Options.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>
#include <utility>

#include "rtl/NumberText.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/VariantText.h"
#include "simulator/model/LevelFile.h"

namespace simulator {

#ifdef _WIN32
constexpr bool kIsServer = true;
#else
constexpr bool kIsServer = false;
#endif

// The text is one literal joined from pieces, and nothing ties it to ParseOptions: an option added
// there has to be described here by hand. Options worded differently for each platform, such as
// --svg, stand in both branches of the #if.
const char* const kUsage =
#ifdef _WIN32
    "usage: edsim [LEVEL.json] [--select LIST] [--current N] [--version VALUE] [--save-on-exit FILE] [--svg FILE]\n"
    "             [--view AZ,EL] [--show WHICH]\n"
    "             [--call-log FILE] [--fail MEMBER:N:TEXT]... [--answer MEMBER:KIND]... [--normal-length L]\n"
    "       edsim /register | /unregister [--crash-at-registry-change N] | --quit | --help\n"
    "\n"
    "Shows LEVEL.json (an empty level without one) in a window and serves it to Vorlane as \"JED.App\"\n"
    "until the window is closed.\n"
    "\n"
#else
    "usage: edsim [LEVEL.json] [--select LIST] [--current N] [--save-on-exit FILE] [--svg FILE] [--view AZ,EL]\n"
    "             [--show WHICH]\n"
    "       edsim --help\n"
    "\n"
    "Loads LEVEL.json (an empty level without one), prints what it holds and writes the files asked for.\n"
    "The Windows edsim.exe is the one that serves a level to Vorlane.\n"
    "\n"
#endif
    "  --select LIST        multi-select these sectors, in this order: 2,0,1; with ranges, 0-299 or 5,9-7;\n"
    "                       or every sector, all\n"
    "  --current N          make sector N current, and its surface 0\n"
#ifdef _WIN32
    "  --version VALUE      what the editor reports as Version (default 0.9). Vorlane needs 0.85 (JED 8.5)\n"
    "                       or more, and the double 0.85 lies just below it: cy:0.85 is exact. The kinds\n"
    "                       of value are in docs/level-format.md\n"
    "  --save-on-exit FILE  write the level to FILE when edsim ends\n"
    "  --svg FILE           write a picture of the level to FILE when edsim ends\n"
    "  --view AZ,EL         look at the level from azimuth AZ and elevation EL, in degrees (the isometric\n"
    "                       view, where the window starts by default, is -135,35.26); in the window and --svg\n"
    "  --show WHICH         all sectors (the default), the level as loaded, or the new sectors alone with\n"
    "                       the selection outlined: all, loaded or new; in the window and --svg\n"
    "  --call-log FILE      write every call the clients made, and the answer, to FILE when edsim ends\n"
    "  --fail MEMBER:N:TEXT fail the Nth call of MEMBER with the description TEXT (DISP_E_EXCEPTION)\n"
    "  --answer MEMBER:KIND answer MEMBER's results as values of KIND, as another editor might: NVertices:str\n"
    "                       gives counts as text (the kinds of --version, without null and empty)\n"
    "  --normal-length L    answer GetNormal with normals of length L (default 1)\n"
    "  /register            make this edsim.exe the \"JED.App\" server, for this user\n"
    "  /unregister          undo /register\n"
    "  --crash-at-registry-change N\n"
    "                       for tests of /register and /unregister: end at once (exit code 3) in place of\n"
    "                       the Nth change to the registry, as a crash there would\n"
    "  --quit               end every running edsim, each writing its files first, and wait for them\n"
#else
    "  --save-on-exit FILE  write the level to FILE\n"
    "  --svg FILE           write a picture of the level to FILE, as the Windows edsim.exe draws it\n"
    "  --view AZ,EL         draw it from azimuth AZ and elevation EL, in degrees (the default, the isometric\n"
    "                       view, is -135,35.26)\n"
    "  --show WHICH         draw all sectors (the default), the level as loaded, or the new sectors alone\n"
    "                       with the selection outlined: all, loaded or new\n"
#endif
    "  -h, --help           show this help\n";

namespace {

// `what` is the option's name, which starts the error message. A number that reads well may still
// make no sense for its option, so callers check ranges themselves.
template <typename T>
T Number(std::string_view text, const std::string& what) {
  T value{};
  if (!rtl::ReadNumber(text, value)) throw OptionsError(what + ": \"" + std::string(text) + "\" is not a valid number");
  return value;
}

// Moves the caller's index onto the value, so that the loop in ParseOptions does not read it again
// as an option. The value is taken whatever it looks like; a leading minus has to pass, as in
// --view -135,35.26 or --select -1.
std::string Next(std::span<const std::string> args, size_t& i) {
  if (i + 1 >= args.size()) throw OptionsError(args[i] + " needs a value");
  return args[++i];
}

// --view's azimuth and elevation, in degrees.
ViewState ViewFrom(const std::string& text) {
  const size_t comma = text.find(',');
  double azimuth = 0, elevation = 0;
  // Both numbers must be finite before the range test below: a NaN elevation would slip through
  // it, since NaN compares false with -90 and with 90. The azimuth may be any finite number of
  // degrees.
  if (comma == std::string::npos || !rtl::ReadNumber(std::string_view(text).substr(0, comma), azimuth) ||
      !rtl::ReadNumber(std::string_view(text).substr(comma + 1), elevation) || !std::isfinite(azimuth) ||
      !std::isfinite(elevation))
    throw OptionsError("--view takes an azimuth and an elevation in degrees, such as 30,20: \"" + text + "\"");
  if (elevation < -90 || elevation > 90)
    throw OptionsError("--view: the elevation " + text.substr(comma + 1) + " lies outside -90 to 90 degrees");
  return ViewState::FromAngles(azimuth, elevation);
}

Shown ShownBy(const std::string& text) {
  static constexpr std::pair<std::string_view, Shown> kChoices[] = {
      {"all", Shown::All}, {"loaded", Shown::Loaded}, {"new", Shown::New}};
  for (const auto& [name, shown] : kChoices)
    if (text == name) return shown;
  throw OptionsError("--show takes all, loaded or new, not \"" + text + "\"");
}

// --select's list: "all", or indices and ranges separated by commas.
Selection SelectionFrom(const std::string& list) {
  Selection selection;
  if (list == "all") {
    selection.all = true;
    return selection;
  }
  // The bound is <= so that an empty item, from an empty list or after a trailing comma, still
  // reaches Number instead of being dropped. For "2,0-1", five characters long, the items are "2"
  // from 0 and "0-1" from 2; the second search finds no comma, min makes it 5, and start becomes
  // 6, which ends the loop.
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view item = std::string_view(list).substr(start, comma - start);
    if (item == "all") throw OptionsError("--select all stands alone: \"" + list + "\"");
    // A minus after the first character joins a range's ends; at the start it is the index's sign.
    const size_t dash = item.find('-', 1);
    const int32_t first = Number<int32_t>(item.substr(0, dash), "--select");
    // A single index is stored as a range with equal ends, so "7" becomes {7, 7}. In "-3--1" the
    // search from the second character finds the minus at 2, which gives {-3, -1}.
    selection.ranges.push_back(
        {first, dash == std::string_view::npos ? first : Number<int32_t>(item.substr(dash + 1), "--select")});
    start = comma + 1;
  }
  return selection;
}

// The sectors a selection names in a level of `count` sectors, in its order. A range must lie in the level;
// a single index is checked with the rest of the document.
std::vector<int32_t> SectorsOf(const Selection& selection, int32_t count) {
  std::vector<int32_t> sectors;
  if (selection.all) {
    for (int32_t sector = 0; sector < count; ++sector) sectors.push_back(sector);
    return sectors;
  }
  // Ranges are written out in the order given and repeats are kept: "5-3,4" gives 5, 4, 3, 4.
  // Judging repeats is left to the check of the whole document in ApplySelection.
  for (const auto& [first, last] : selection.ranges) {
    // Both ends are checked before the range is written out, so that a mistyped 0-2000000000 is
    // refused at once instead of first filling the vector with indices.
    for (const int32_t end : {first, last})
      if (first != last && (end < 0 || end >= count))
        throw OptionsError("the command line: --select " + std::to_string(first) + "-" + std::to_string(last) +
                           ": sector index " + std::to_string(end) + " is out of range (the level has " +
                           rtl::Counted(static_cast<size_t>(count), "sector", "sectors") + ")");
    const int32_t step = first <= last ? 1 : -1;
    // The loop ends after adding `last` rather than by comparing in its condition: that serves
    // both directions, adds a single index once, and never steps past the end of int32_t.
    for (int32_t sector = first;; sector += step) {
      sectors.push_back(sector);
      if (sector == last) break;
    }
  }
  return sectors;
}

// The options of the Windows server alone: the Linux edsim refuses them, saying where they belong.
void RefuseServerOptionHere(const std::string& arg) {
  static constexpr std::string_view kServerOptions[] = {"/register",
                                                        "--register",
                                                        "/unregister",
                                                        "--unregister",
                                                        "--quit",
                                                        "--version",
                                                        "-Embedding",
                                                        "/Embedding",
                                                        "--call-log",
                                                        "--fail",
                                                        "--crash-at-registry-change",
                                                        "--answer",
                                                        "--normal-length"};
  // ParseOptions asks this before it compares an argument with its own options, so its branches
  // for the server's options compile on every platform but are reached only on Windows. A new
  // option for the server alone must be added to this list too, or the Linux edsim would accept
  // it.
  if (!kIsServer && std::find(std::begin(kServerOptions), std::end(kServerOptions), arg) != std::end(kServerOptions))
    throw OptionsError(arg + " is an option of the Windows edsim.exe, the server that Vorlane talks to");
}

}  // namespace

// Arguments are read from left to right and the first bad one throws. When an option is repeated,
// the later value replaces the earlier one, except that each --fail adds a failure and --answer
// replaces only an answer for the same member.
Options ParseOptions(std::span<const std::string> args) {
  Options options;
  // Held apart until the loop is done, because --view replaces the whole ViewState: set on it
  // directly, --show new followed by --view 30,20 would lose the choice of sectors.
  std::optional<Shown> shown;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Returns at once, so arguments after --help are not looked at and the checks after the loop
    // do not apply. A bad argument before it has already thrown.
    if (arg == "--help" || arg == "-h") {
      options.command = Options::Command::Help;
      return options;
    }
    RefuseServerOptionHere(arg);
    if (arg == "/register" || arg == "--register") {
      options.command = Options::Command::Register;
    } else if (arg == "/unregister" || arg == "--unregister") {
      options.command = Options::Command::Unregister;
    } else if (arg == "--quit") {
      options.command = Options::Command::Quit;
    } else if (arg == "-Embedding" || arg == "/Embedding") {
      options.embedding = true;
    } else if (arg == "--version") {
      options.version = Next(args, i);
      try {
        ParseVariant(*options.version);  // refuse a bad value now, not when a client asks
      } catch (const VariantTextError& e) {
        // Turned into an OptionsError so that Main shows the usage and returns 2, rather than
        // treating it as a failure while running, which returns 1.
        throw OptionsError("--version: " + e.Message());
      }
    } else if (arg == "--select") {
      options.select = SelectionFrom(Next(args, i));
    } else if (arg == "--current") {
      options.current = Number<int32_t>(Next(args, i), "--current");
    } else if (arg == "--save-on-exit") {
      options.saveOnExit = Next(args, i);
    } else if (arg == "--svg") {
      options.svg = Next(args, i);
    } else if (arg == "--view") {
      options.view = ViewFrom(Next(args, i));
    } else if (arg == "--show") {
      shown = ShownBy(Next(args, i));
    } else if (arg == "--crash-at-registry-change") {
      options.crashAtRegistryChange = Number<uint64_t>(Next(args, i), "--crash-at-registry-change");
      // 0 in this field means that no crash was asked for, so an explicit 0 would pass unnoticed
      // as if the option had not been given.
      if (options.crashAtRegistryChange == 0) throw OptionsError("--crash-at-registry-change counts from 1");
    } else if (arg == "--call-log") {
      options.callLog = Next(args, i);
    } else if (arg == "--fail") {
      const std::string plan = Next(args, i);
      // In "AddSector:2:The level is locked" the colons are at 9 and 11, which leaves "AddSector",
      // "2" and the rest as the text; further colons belong to the text. Without any colon `first`
      // is npos, first + 1 wraps to 0 and the second search fails as well, so testing `second`
      // covers both cases.
      const size_t first = plan.find(':'), second = plan.find(':', first + 1);
      if (first == 0 || second == std::string::npos)
        throw OptionsError("--fail takes MEMBER:N:TEXT, such as AddSector:2:The level is locked");
      options.failures.push_back(
          {plan.substr(0, first),
           Number<uint64_t>(std::string_view(plan).substr(first + 1, second - first - 1), "--fail"),
           plan.substr(second + 1)});
    } else if (arg == "--answer") {
      const std::string answer = Next(args, i);
      const size_t colon = answer.find(':');
      if (colon == 0 || colon == std::string::npos)
        throw OptionsError("--answer takes MEMBER:KIND, such as NVertices:str");
      try {
        options.dialect.resultKinds[answer.substr(0, colon)] = KindNamed(answer.substr(colon + 1));
      } catch (const VariantTextError& e) {
        throw OptionsError("--answer: " + e.Message());
      }
    } else if (arg == "--normal-length") {
      const std::string text = Next(args, i);
      const double length = Number<double>(text, "--normal-length");
      // isfinite is needed beside the comparison, because NaN <= 0 is false.
      if (!std::isfinite(length) || length <= 0)
        throw OptionsError("--normal-length takes a length above 0, not " + text);
      options.dialect.normalLength = length;
    } else if (arg.starts_with('-')) {
      throw OptionsError("unknown option: " + arg);
    } else if (!options.level.empty()) {
      throw OptionsError("a second level: " + arg + " (edsim shows one level, " + options.level + ")");
    } else {
      options.level = arg;
    }
  }
  const bool changesRegistry =
      options.command == Options::Command::Register || options.command == Options::Command::Unregister;
  if (options.crashAtRegistryChange && !changesRegistry)
    throw OptionsError("--crash-at-registry-change goes with /register or /unregister");
  // The count alone keeps these commands apart from everything else: one argument, or three with
  // --crash-at-registry-change and its number. It also refuses two commands together, such as
  // --quit /register.
  if (options.command != Options::Command::Run && args.size() != (options.crashAtRegistryChange ? 3u : 1u))
    throw OptionsError(args[0] + " takes no other arguments");
  if (shown) {
    // --show without --view needs a view to carry the choice, so it starts from the default one.
    if (!options.view) options.view.emplace();
    options.view->Show(*shown);
  }
  return options;
}

void ApplySelection(const Options& options, Document& document) {
  // std::tuple deduces value types here, so this holds copies that the changes below do not touch.
  const auto before = std::tuple(document.selection, document.currentSector, document.currentSurface);
  if (options.select) document.selection = SectorsOf(*options.select, document.level.SectorCount());
  if (options.current) {
    document.currentSector = *options.current;
    // The index is stored even when it is out of range, so that CheckDocument can report it;
    // inRange only keeps GetSector from being called with it. The surface is -1 when there is none
    // to make current.
    const bool inRange = *options.current >= 0 && *options.current < document.level.SectorCount();
    document.currentSurface = inRange && !document.level.GetSector(*options.current).surfaces.empty() ? 0 : -1;
  }
  try {
    CheckDocument(document, "the command line");
  } catch (const LevelFileError& e) {
    // SectorsOf throws before its result is assigned, so only a document refused by CheckDocument
    // has anything to put back.
    std::tie(document.selection, document.currentSector, document.currentSurface) = before;
    throw OptionsError(e.Message());
  }
}

// Serve calls this before it offers the editor to clients, so the first client call already meets
// the planned failures, version and dialect. The dialect is set even when no option changed it.
void SetUpEditor(const Options& options, Editor& editor) {
  for (const PlannedFailure& failure : options.failures)
    editor.Faults().FailCall(failure.member, failure.nth, Fault{DISP_E_EXCEPTION, failure.description});
  if (options.version) editor.SetVersion(ParseVariant(*options.version));
  editor.SetDialect(options.dialect);
}

}  // namespace simulator
