#include "recorder/core/Options.h"

#include <map>
#include <vector>

namespace recorder {

const char* const kUsage =
    "usage: jedrec record --out FILE\n"
    "       jedrec replay FILE\n"
    "       jedrec summary FILE\n"
    "       jedrec stop | restore | --help\n"
    "\n"
    "Records what Vorlane and the editor say to each other, replays a recording as the editor, and tells\n"
    "what a recording holds.\n"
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
    "  stop               end the running recording or replay, and wait for it\n"
    "  restore            give back \"JED.App\" when a recorder that was killed left it taken over\n"
    "  -h, --help         show this help\n"
    "\n"
    "docs/recording-format.md describes the file.\n";

Options ParseOptions(std::span<const std::string> args) {
  static const std::map<std::string, Options::Command> kCommands = {
      {"record", Options::Command::Record},        {"replay", Options::Command::Replay},
      {"summary", Options::Command::Summary},      {"stop", Options::Command::Stop},
      {"restore", Options::Command::Restore},      {"-Embedding", Options::Command::Embedding},
      {"/Embedding", Options::Command::Embedding}, {"--guard", Options::Command::Guard}};
  Options options;
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return options;
  if (args.empty()) throw OptionsError("no command given");
  const std::string& word = args[0];
  const auto command = kCommands.find(word);
  if (command == kCommands.end())
    throw OptionsError(word.starts_with('-') ? "unknown option: " + word : "unknown command: " + word);
  options.command = command->second;
  if (options.command == Options::Command::Guard) {
    if (args.size() != 2 || args[1].empty() || args[1].find_first_not_of("0123456789") != std::string::npos ||
        args[1].size() > 9)
      throw OptionsError("--guard needs the process id of the jedrec to guard");
    options.guarded = std::stoul(args[1]);
    return options;
  }
  std::vector<std::string> files;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--out" && options.command == Options::Command::Record) {
      if (i + 1 >= args.size()) throw OptionsError("--out needs a value");
      files.push_back(args[++i]);
    } else if (arg.starts_with('-') && arg.size() > 1) {
      throw OptionsError("unknown option: " + arg);
    } else if (options.command == Options::Command::Replay || options.command == Options::Command::Summary) {
      files.push_back(arg);
    } else {
      throw OptionsError(std::string(word).append(" takes no ").append(arg));
    }
  }
  const bool takesFile = options.command == Options::Command::Record || options.command == Options::Command::Replay ||
                         options.command == Options::Command::Summary;
  if (takesFile && files.size() != 1)
    throw OptionsError(
        word + (options.command == Options::Command::Record ? " needs --out FILE, once" : " needs one recording"));
  if (takesFile) options.file = files[0];
  return options;
}

}  // namespace recorder
