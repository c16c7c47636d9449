// edsim: the simulated editor as a program. Natively it loads a level, prints what it holds, and writes
// its picture and the level again; on Windows it is also the "JED.App" local server (edsim/Server.h).

#include <cstdio>
#include <string>
#include <vector>

#include "simulator/edsim/Options.h"
#include "simulator/model/LevelFile.h"
#include "simulator/model/Summary.h"
#include "simulator/picture/SvgPainter.h"
#ifdef _WIN32
#include "simulator/edsim/Server.h"
#endif

namespace {

using simulator::Document;
using simulator::Options;

Document Load(const Options& options) {
  Document document = options.level.empty() ? Document{} : simulator::LoadLevelFile(options.level);
  for (const std::string& warning : simulator::LevelWarnings(document, options.level))
    std::fprintf(stderr, "edsim: %s\n", warning.c_str());
  simulator::ApplySelection(options, document);
  return document;
}

#ifndef _WIN32
int Run(const Options& options) {
  const Document document = Load(options);
  for (const std::string& line : simulator::Summarize(document, 0, 50)) std::printf("%s\n", line.c_str());
  if (!options.svg.empty()) simulator::SaveSvgFile(options.svg, document, options.view);
  if (!options.saveOnExit.empty()) simulator::SaveLevelFile(options.saveOnExit, document);
  return 0;
}
#else
int Run(const Options& options) {
  switch (options.command) {
    case Options::Command::Register: return simulator::RegisterThisServer();
    case Options::Command::Unregister: return simulator::UnregisterThisServer();
    case Options::Command::Quit: return simulator::QuitRunningServer();
    case Options::Command::Help:  // main answers it
    case Options::Command::Run: break;
  }
  return simulator::Serve(options, Load(options));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    const Options options = simulator::ParseOptions(args);
    if (options.command == Options::Command::Help) {
      std::fputs(simulator::kUsage, stdout);
      return 0;
    }
    return Run(options);
  } catch (const simulator::OptionsError& e) {
    std::fprintf(stderr, "edsim: %s\n\n%s", e.Message().c_str(), simulator::kUsage);
    return 2;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "edsim: %s\n", e.Message().c_str());
  }
  return 1;
}
