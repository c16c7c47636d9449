// jedrec's command line: each command with what it takes, and the mistakes it refuses in words.

#include <gtest/gtest.h>

#include "recorder/core/Options.h"

namespace recorder {
namespace {

using Command = Options::Command;

// Parses each command line and checks every field of the result, not just those the command uses.
// For record the value of --out lands in file, since that is its recording; for level the
// recording is the plain argument and --out fills out, in either order. A -h after record asks for
// help even though the --out that record needs is absent.
TEST(Options, EachCommandWithWhatItTakes) {
  const struct {
    std::vector<std::string> args;
    Command command;
    std::string file;
    // Rows that leave out these last fields expect them empty or zero, so a value put into the
    // wrong field shows up.
    std::string out = "";
    std::string edsim = "";
    unsigned long guarded = 0;
  } cases[] = {
      {{"record", "--out", "run.jsonl"}, Command::Record, "run.jsonl"},
      {{"replay", "run.jsonl"}, Command::Replay, "run.jsonl"},
      {{"summary", "Läufe/run 1.jsonl"}, Command::Summary, "Läufe/run 1.jsonl"},
      {{"level", "run.jsonl", "--out", "level.json"}, Command::Level, "run.jsonl", "level.json"},
      {{"level", "--out", "level.json", "run.jsonl"}, Command::Level, "run.jsonl", "level.json"},
      {{"compare", "run.jsonl"}, Command::Compare, "run.jsonl"},
      {{"compare", "run.jsonl", "--edsim", "C:\\edsim.exe"}, Command::Compare, "run.jsonl", "", "C:\\edsim.exe"},
      {{"stop"}, Command::Stop, ""},
      {{"restore"}, Command::Restore, ""},
      {{"-Embedding"}, Command::Embedding, ""},
      {{"--guard", "4242"}, Command::Guard, "", "", "", 4242},
      {{"--help"}, Command::Help, ""},
      {{"record", "-h"}, Command::Help, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Options options = ParseOptions(c.args);
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.file, c.file);
    EXPECT_EQ(options.out, c.out);
    EXPECT_EQ(options.edsim, c.edsim);
    EXPECT_EQ(options.guarded, c.guarded);
  }
}

// Each row must make ParseOptions throw an OptionsError with exactly this message. A missing and a
// repeated --out of record share one sentence, whereas level has one for each. The process id "-1"
// has to be refused as text, because guarded is unsigned and could not hold it.
TEST(Options, MistakesAreRefusedInWords) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "no command given"},
      {{"--verbose"}, "unknown option: --verbose"},
      {{"play", "run.jsonl"}, "unknown command: play"},
      {{"record"}, "record needs --out FILE, once"},
      {{"record", "--out"}, "--out needs a value"},
      {{"record", "--out", "a", "--out", "b"}, "record needs --out FILE, once"},
      {{"record", "run.jsonl"}, "record takes no run.jsonl"},
      {{"replay"}, "replay needs one recording"},
      {{"summary", "a.jsonl", "b.jsonl"}, "summary needs one recording"},
      {{"replay", "--out", "a.jsonl"}, "unknown option: --out"},
      {{"stop", "now"}, "stop takes no now"},
      {{"level", "run.jsonl"}, "level needs --out LEVEL.json"},
      {{"level", "--out", "a.json"}, "level needs one recording"},
      {{"level", "run.jsonl", "--out", "a.json", "--out", "b.json"}, "level takes --out once"},
      {{"compare", "run.jsonl", "--edsim"}, "--edsim needs a value"},
      {{"compare", "run.jsonl", "--out", "a.json"}, "unknown option: --out"},
      {{"level", "run.jsonl", "--out", "a.json", "--edsim", "e.exe"}, "unknown option: --edsim"},
      {{"--guard"}, "--guard needs the process id of the jedrec to guard"},
      {{"--guard", "-1"}, "--guard needs the process id of the jedrec to guard"},
      {{"--guard", "12", "13"}, "--guard needs the process id of the jedrec to guard"},
  };
  for (const auto& c : cases) {
    // The error labels the case here, not the first argument as above: the first row has no
    // arguments, and front() on an empty vector is undefined.
    SCOPED_TRACE(c.error);
    try {
      ParseOptions(c.args);
      // Reached only when ParseOptions returns normally, so an accepted mistake fails the test
      // instead of passing unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const OptionsError& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
}

}  // namespace
}  // namespace recorder
