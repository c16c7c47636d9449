// edsim: the simulated editor as a program. Natively it loads a level, prints what it holds, and writes
// its picture and the level again; on Windows it is also the "JED.App" local server (edsim/Server.h), a
// program without a console of its own (edsim/Console.h) that reads its command line in UTF-16.

#include <string>
#include <vector>

#include "simulator/edsim/Console.h"
#include "simulator/edsim/Options.h"
#include "simulator/model/LevelFile.h"
#include "simulator/model/Summary.h"
#include "simulator/picture/SvgPainter.h"
#ifdef _WIN32
#include "simulator/edsim/Server.h"
#include "win32/Utf16.h"
#endif

namespace {

using simulator::Document;
using simulator::Options;

Document Load(const Options& options) {
  Document document = options.level.empty() ? Document{} : simulator::LoadLevelFile(options.level);
  for (const std::string& warning : simulator::LevelWarnings(document, options.level))
    simulator::console::Warn("edsim: " + warning + "\n");
  simulator::ApplySelection(options, document);
  return document;
}

#ifndef _WIN32
int Run(const Options& options) {
  const Document document = Load(options);
  for (const std::string& line : simulator::Summarize(document, 0, 50)) simulator::console::Print(line + "\n");
  if (!options.svg.empty()) simulator::SaveSvgFile(options.svg, document, options.view);
  if (!options.saveOnExit.empty()) simulator::SaveLevelFile(options.saveOnExit, document);
  return 0;
}
#else
int Run(const Options& options) {
  switch (options.command) {
    case Options::Command::Register: return simulator::RegisterThisServer(options);
    case Options::Command::Unregister: return simulator::UnregisterThisServer(options);
    case Options::Command::Quit: return simulator::QuitRunningServer();
    case Options::Command::Help:  // Main answers it
    case Options::Command::Run: break;
  }
  return simulator::Serve(options, Load(options));
}
#endif

// The program's name as the command line gives it, and the arguments after it, in UTF-8.
int Main(const std::string& program, const std::vector<std::string>& args) {
  simulator::console::Attach();
  try {
    Options options = simulator::ParseOptions(args);
    options.program = program;
    if (options.command == Options::Command::Help) {
      simulator::console::Print(simulator::kUsage);
      return 0;
    }
    return Run(options);
  } catch (const simulator::OptionsError& e) {
    simulator::console::Fail("edsim: " + e.Message() + "\n\n" + simulator::kUsage);
    return 2;
  } catch (const rtl::Exception& e) {
    simulator::console::Fail("edsim: " + e.Message() + "\n");
  }
  return 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(win32::Narrow(argv[i]));
  return Main(win32::Narrow(argv[0]), args);
}
#else
int main(int argc, char** argv) { return Main(argv[0], std::vector<std::string>(argv + 1, argv + argc)); }
#endif
