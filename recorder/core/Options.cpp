/*
 * Turns the argument list into an Options value, or throws OptionsError with a message saying what
 * is wrong. A request for help is looked for first, then the first word picks the command, and two
 * tables settle which words are commands and which option fills which field for which command.
 * Recording names collect in a list before one is stored, so a missing one and a surplus one are
 * caught by the same check at the end.
 */
#include "recorder/core/Options.h"

#include <map>
#include <vector>

namespace recorder {

const char* const kUsage =
    "usage: jedrec record --out FILE\n"
    "       jedrec replay FILE\n"
    "       jedrec summary FILE\n"
    "       jedrec level FILE --out LEVEL.json\n"
    "       jedrec compare FILE [--edsim PATH]\n"
    "       jedrec stop | restore | --help\n"
    "\n"
    "Records what Vorlane and the editor say to each other, replays a recording as the editor, tells what\n"
    "a recording holds, and compares the editor's answers with edsim's.\n"
    "\n"
    "  record --out FILE  take \"JED.App\" over for this user and serve it: every call passes on to the\n"
    "                     editor that \"JED.App\" named before, and each call and its answer is written to\n"
    "                     FILE. A small window counts the calls; closing it (or jedrec stop) ends the\n"
    "                     recording and gives \"JED.App\" back\n"
    "  replay FILE        serve FILE as \"JED.App\": each call must be the recording's next one and gets\n"
    "                     its recorded answer; the first that differs is answered with an error saying\n"
    "                     how. Ends as record does and prints how many calls matched (exit code 1 when\n"
    "                     one differed or did not come)\n"
    "  summary FILE       print the calls by member, the editor's errors and its time per call\n"
    "  level FILE --out LEVEL.json\n"
    "                     write the level the recording shows, as the editor answered it, in edsim's\n"
    "                     level format, and beside it LEVEL.inputs.json: the window's inputs of each\n"
    "                     CREATE, or what could not be told, and the edsim options for the answers a\n"
    "                     level cannot hold\n"
    "  compare FILE [--edsim PATH]\n"
    "                     start edsim (PATH, or the edsim.exe beside jedrec) with that level, make the\n"
    "                     recording's calls on it in turn and print each answer where edsim and the\n"
    "                     editor differ, then the total (exit code 1 when any differ)\n"
    "  stop               end the running recording or replay, and wait for it\n"
    "  restore            give back \"JED.App\" when a recorder that was killed left it taken over\n"
    "  -h, --help         show this help\n"
    "\n"
    "docs/recording-format.md describes the file.\n";

Options ParseOptions(std::span<const std::string> args) {
  static const std::map<std::string, Options::Command> kCommands = {
      {"record", Options::Command::Record},        {"replay", Options::Command::Replay},
      {"summary", Options::Command::Summary},      {"level", Options::Command::Level},
      {"compare", Options::Command::Compare},      {"stop", Options::Command::Stop},
      {"restore", Options::Command::Restore},      {"-Embedding", Options::Command::Embedding},
      {"/Embedding", Options::Command::Embedding}, {"--guard", Options::Command::Guard}};
  // The options each command takes, with the field each fills.
  static const std::map<std::pair<Options::Command, std::string>, std::string Options::*> kValues = {
      {{Options::Command::Record, "--out"}, &Options::file},
      {{Options::Command::Level, "--out"}, &Options::out},
      {{Options::Command::Compare, "--edsim"}, &Options::edsim}};
  Options options;
  // Help wins wherever it stands, even after words that would be refused, because options still
  // holds its default command, Help.
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return options;
  if (args.empty()) throw OptionsError("no command given");
  const std::string& word = args[0];
  const auto command = kCommands.find(word);
  if (command == kCommands.end())
    throw OptionsError(word.starts_with('-') ? "unknown option: " + word : "unknown command: " + word);
  options.command = command->second;
  if (options.command == Options::Command::Guard) {
    // Nine digits at most keep the number at 999999999 or below, which fits a 32-bit unsigned
    // long, so std::stoul cannot throw for range; the digit check keeps it from throwing for bad
    // text or stopping early.
    if (args.size() != 2 || args[1].empty() || args[1].find_first_not_of("0123456789") != std::string::npos ||
        args[1].size() > 9)
      throw OptionsError("--guard needs the process id of the jedrec to guard");
    options.guarded = std::stoul(args[1]);
    return options;
  }
  const bool readsRecording =
      options.command == Options::Command::Replay || options.command == Options::Command::Summary ||
      options.command == Options::Command::Level || options.command == Options::Command::Compare;
  std::vector<std::string> files;
  // Counts how often each option came, for the commands other than record.
  std::map<std::string, size_t> given;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The command is part of the key, so an option is known only to its own command: "--out" after
    // "replay" is not found here and ends as an unknown option.
    if (const auto value = kValues.find({options.command, arg}); value != kValues.end()) {
      if (i + 1 >= args.size()) throw OptionsError(arg + " needs a value");
      // For record the option's value is the recording itself, so it joins files, and a second
      // --out is caught by the count after the loop instead of by given.
      if (options.command == Options::Command::Record) {
        files.push_back(args[++i]);
      } else {
        if (given[arg]++) throw OptionsError(std::string(word).append(" takes ").append(arg).append(" once"));
        // The word after the option is taken as it stands, even when it begins with a dash; the
        // increment steps over it so that the loop does not read it again.
        options.*(value->second) = args[++i];
      }
    } else if (arg.starts_with('-') && arg.size() > 1) {
      throw OptionsError("unknown option: " + arg);
    } else if (readsRecording) {
      // A lone "-" also arrives here, since the test for options wants more than one character.
      files.push_back(arg);
    } else {
      throw OptionsError(std::string(word).append(" takes no ").append(arg));
    }
  }
  const bool takesFile = options.command == Options::Command::Record || readsRecording;
  if (takesFile && files.size() != 1)
    throw OptionsError(
        word + (options.command == Options::Command::Record ? " needs --out FILE, once" : " needs one recording"));
  // This also refuses an --out whose value is the empty string, which looks the same as none
  // given.
  if (options.command == Options::Command::Level && options.out.empty())
    throw OptionsError("level needs --out LEVEL.json");
  if (takesFile) options.file = files[0];
  return options;
}

}  // namespace recorder
