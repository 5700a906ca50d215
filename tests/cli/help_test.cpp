// Help, version and command-line errors of the built programs, as a new user
// meets them: in a directory without the driver file and with no display, so
// that anything that started the program would show.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/host/display.h"
#include "tests/harness.h"
#include "tools/egascene/options.h"
#include "session/key_script.h"
#include "tools/replay/dos/options.h"

namespace {

using harness::TempDir;

harness::ProcessResult run(const char *program, const std::vector<std::string> &args) {
  TempDir dir;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return harness::run_process(argv, dir.path(), {"PATH=/usr/bin:/bin", "HOME=/tmp"});
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The program prints the catalogue's help (whose rows the catalogue's tests
// follow into it), in lines a terminal of 80 columns shows whole.
TEST(EgasceneHelp, PrintsTheCatalogueForTheDisplaysOfTheBuild) {
  auto r = run(EGASCENE_BINARY, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("usage: egascene [--help] [--version] ", 0), 0u) << r.out;
  EXPECT_EQ(r.out, cli::help_text());
  for (const host::Backend &b : host::backends()) EXPECT_TRUE(has(r.out, std::string("\n  ") + b.name + " ")) << b.name;
  for (const std::string &line : lines_of(r.out)) EXPECT_LE(line.size(), 80u) << line;
}

TEST(EgasceneHelp, VersionIsTheProjectsOwn) {
  EXPECT_EQ(run(EGASCENE_BINARY, {"--version"}).out, "egascene " EGASCENE_VERSION "\n");
  EXPECT_EQ(run(EGASCENE_REPLAY, {"--version"}).out, "egascene-replay " EGASCENE_VERSION "\n");
  EXPECT_EQ(run(EGASCENE_DOS_REPLAY, {"--version"}).out, "egascene-dos-replay " EGASCENE_VERSION "\n");
}

// Not ignored, and nothing starts: one line with a hint, status 2.
TEST(EgasceneHelp, BadArgumentIsAnErrorWithAHint) {
  const struct {
    std::vector<std::string> args;
    const char *err;
  } cases[] = {
      {{"--bogus"}, "egascene: unknown option '--bogus' (see egascene --help)\n"},
      {{"stray"}, "egascene: unexpected argument 'stray' (see egascene --help)\n"},
      {{"--version=2"}, "egascene: --version takes no value (see egascene --help)\n"},
      {{"--help", "--bogus"}, "egascene: unknown option '--bogus' (see egascene --help)\n"},
  };
  for (const auto &c : cases) {
    auto r = run(EGASCENE_BINARY, c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, c.err);
  }
}

// The help's key names are the parser's: each one listed types a key, and
// names the parser refuses are not listed.
TEST(ReplayHelp, ListsTheKeyNamesTheScriptTakes) {
  auto r = run(EGASCENE_REPLAY, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("usage: egascene-replay ", 0), 0u) << r.out;
  std::size_t at = r.out.find("key names: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::size_t end = r.out.find(',', at);
  std::istringstream names(r.out.substr(at + 11, end - at - 11));
  std::vector<std::string> listed;
  for (std::string name; names >> name;) listed.push_back(name);
  for (const char *name : {"Esc", "Space", "Up", "PgDn", "F1", "F10"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  for (const std::string &name : listed) {
    std::uint16_t word = 0;
    EXPECT_TRUE(replay::key_word_for_name(name, &word)) << name;
  }
  for (const char *refused : {"F11", "F0", "esc", "Insert"}) {
    std::uint16_t word = 0;
    EXPECT_FALSE(replay::key_word_for_name(refused, &word)) << refused;
    EXPECT_EQ(std::find(listed.begin(), listed.end(), refused), listed.end()) << refused;
  }
  for (const std::string &line : lines_of(r.out)) EXPECT_LE(line.size(), 80u) << line;
}

// Without a script, a frame count or an output there is nothing to do: the
// usage on standard error and status 2, not a silent success.
TEST(ReplayHelp, NothingToDoPrintsTheUsage) {
  for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"--aspect"}}) {
    auto r = run(EGASCENE_REPLAY, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("usage: egascene-replay ", 0), 0u) << r.err;
    EXPECT_TRUE(has(r.err, "egascene-replay: nothing to do")) << r.err;
  }
}

// The DOS replay's host half: its help on standard output; its usage, with
// status 2, for no command or a command without its operand; and each
// command takes its own options alone, not the other's nor egascene-replay's
// others, which it would not use.
TEST(DosReplayHelp, HelpUsageAndEachCommandsOwnOptions) {
  const std::string usage = dos_replay::usage(), hint = " (see egascene-dos-replay --help)\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, dos_replay::help_text(), ""},
      {{"-h"}, 0, dos_replay::help_text(), ""},
      {{}, 2, "", usage},
      {{"keys"}, 2, "", usage},
      {{"convert"}, 2, "", usage},
      {{"replay"}, 2, "", "egascene-dos-replay: unknown command 'replay'" + hint},
      {{"--bogus"}, 2, "", "egascene-dos-replay: unknown option '--bogus'" + hint},
      {{"keys", "--keys", "Up", "--trace", "t.jsonl", "KEYS.BIN"}, 2, "",
       "egascene-dos-replay: unknown option '--trace'" + hint},
      {{"convert", ".", "--keys", "Up"}, 2, "", "egascene-dos-replay: unknown option '--keys'" + hint},
      {{"convert", ".", "--from", "3"}, 2, "", "egascene-dos-replay: unknown option '--from'" + hint},
      {{"convert", ".", "--gif", "g.gif"}, 2, "", "egascene-dos-replay: --gif is not made from a DOS replay" + hint},
      {{"convert", ".", "--video=v.webm"}, 2, "", "egascene-dos-replay: --video is not made from a DOS replay" + hint},
      {{"keys", "--frames", "x", "KEYS.BIN"}, 2, "",
       "egascene-dos-replay: --frames needs a whole number from 0 to 1000000000, not 'x'" + hint},
  };
  for (const auto &c : cases) {
    auto r = run(EGASCENE_DOS_REPLAY, c.args);
    const std::string named = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(r.status, c.status) << named;
    EXPECT_EQ(r.out, c.out) << named;
    EXPECT_EQ(r.err, c.err) << named;
  }
  EXPECT_EQ(usage.rfind("usage: egascene-dos-replay keys [--keys SCRIPT] ", 0), 0u) << usage;
  for (const std::string &line : lines_of(dos_replay::help_text())) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
