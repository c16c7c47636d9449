#include "simulator/edsim/Options.h"

#include <algorithm>
#include <tuple>

#include "simulator/LevelFile.h"
#include "simulator/Text.h"
#include "simulator/VariantText.h"

namespace simulator {

const char* const kUsage =
    "usage: edsim /register | /unregister | --quit\n"
    "       edsim [LEVEL.json] [--select 0,1,2] [--current N] [--version VALUE]\n"
    "             [--save-on-exit FILE] [--svg FILE]\n";

namespace {

template <typename T>
T Number(std::string_view text, const std::string& what) {
  T value{};
  if (!ReadNumber(text, value)) throw OptionsError(what + ": \"" + std::string(text) + "\" is not a valid number");
  return value;
}

std::string Next(std::span<const std::string> args, size_t& i) {
  if (i + 1 >= args.size()) throw OptionsError(args[i] + " needs a value");
  return args[++i];
}

}  // namespace

Options ParseOptions(std::span<const std::string> args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "/register" || arg == "--register") {
      options.command = Options::Command::Register;
    } else if (arg == "/unregister" || arg == "--unregister") {
      options.command = Options::Command::Unregister;
    } else if (arg == "--quit") {
      options.command = Options::Command::Quit;
    } else if (arg == "-Embedding" || arg == "/Embedding") {
      options.embedding = true;
    } else if (arg == "--select") {
      std::vector<int32_t> sectors;
      const std::string list = Next(args, i);
      for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        sectors.push_back(Number<int32_t>(std::string_view(list).substr(start, comma - start), "--select"));
        start = comma + 1;
      }
      options.select = std::move(sectors);
    } else if (arg == "--current") {
      options.current = Number<int32_t>(Next(args, i), "--current");
    } else if (arg == "--version") {
      options.version = Next(args, i);
      try {
        ParseVariant(*options.version);  // refuse a bad value now, not when a client asks
      } catch (const VariantTextError& e) {
        throw OptionsError("--version: " + e.Message());
      }
    } else if (arg == "--save-on-exit") {
      options.saveOnExit = Next(args, i);
    } else if (arg == "--svg") {
      options.svg = Next(args, i);
    } else if (!arg.empty() && arg[0] != '-' && options.level.empty()) {
      options.level = arg;
    } else {
      throw OptionsError("unknown argument \"" + arg + "\"");
    }
  }
  if (options.command != Options::Command::Run && args.size() != 1)
    throw OptionsError(args[0] + " takes no other arguments");
  return options;
}

void ApplySelection(const Options& options, Document& document) {
  const auto before = std::tuple(document.selection, document.currentSector, document.currentSurface);
  if (options.select) document.selection = *options.select;
  if (options.current) {
    document.currentSector = *options.current;
    const bool inRange = *options.current >= 0 && *options.current < document.level.SectorCount();
    document.currentSurface = inRange && !document.level.GetSector(*options.current).surfaces.empty() ? 0 : -1;
  }
  try {
    CheckDocument(document, "the command line");
  } catch (const LevelFileError& e) {
    std::tie(document.selection, document.currentSector, document.currentSurface) = before;
    throw OptionsError(e.Message());
  }
}

}  // namespace simulator
