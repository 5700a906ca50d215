// egascene's option table: what the parser makes of each command line.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tools/egascene/options.h"
#include "tools/replay/options.h"

namespace {

struct ParseCase {
  std::vector<std::string> args;
  bool help, version;
  const char *error;
};

TEST(EgasceneOptions, EachArgumentIsAnOptionOfTheTableOrAnError) {
  const ParseCase cases[] = {
      {{}, false, false, ""},
      {{"--help"}, true, false, ""},
      {{"-h"}, true, false, ""},
      {{"--version"}, false, true, ""},
      {{"--version", "--help"}, true, true, ""},
      {{"--help=yes"}, false, false, "--help takes no value"},
      {{"--bogus"}, false, false, "unknown option '--bogus'"},
      {{"--bogus=1"}, false, false, "unknown option '--bogus=1'"},
      {{"-x"}, false, false, "unknown option '-x'"},
      {{"--"}, false, false, "unknown option '--'"},
      {{"--help", "stray"}, true, false, "unexpected argument 'stray'"},  // a good option does not hide a bad one
      {{"--he"}, false, false, "unknown option '--he'"},                 // no abbreviations
  };
  for (const auto &c : cases) {
    std::string what = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    cli::Parsed p = cli::parse_options(c.args);
    EXPECT_EQ(p.error, c.error) << what;
    if (p.error.empty()) {
      EXPECT_EQ(p.options.help, c.help) << what;
      EXPECT_EQ(p.options.version, c.version) << what;
    }
  }
}

// Options with a value, as later rows will have them: both spellings, a
// missing value, and the row's own check of the value.
TEST(EgasceneOptions, ValueComesAfterTheNameOrAfterAnEqualsSign) {
  static std::string taken;
  const std::array<cli::Option, 1> table{{
      {{"--record", nullptr, "FILE", "record the keys to FILE"},
       [](cli::Options *, const std::string &value) {
         taken = value;
         return value == "bad" ? std::string("--record cannot take 'bad'") : std::string();
       }},
  }};
  const struct {
    std::vector<std::string> args;
    const char *value, *error;
  } cases[] = {
      {{"--record", "keys.txt"}, "keys.txt", ""},
      {{"--record=keys.txt"}, "keys.txt", ""},
      {{"--record="}, "", ""},
      {{"--record", "--help"}, "--help", ""},  // the next argument is the value, whatever it looks like
      {{"--record=a=b"}, "a=b", ""},
      {{"--record"}, "", "--record needs a value (FILE)"},
      {{"--record", "bad"}, "bad", "--record cannot take 'bad'"},
  };
  for (const auto &c : cases) {
    taken.clear();
    cli::Parsed p = cli::parse_options(table, c.args);
    EXPECT_EQ(p.error, c.error) << c.args[0];
    EXPECT_EQ(taken, c.value) << c.args[0];
  }
}

// The options that stand for settings: each keeps the setting and its value,
// in the order given, once its setting's row takes the value; a value it does
// not take is the option's error.
TEST(EgasceneOptions, SettingOptionsKeepTheirSettingOrSayWhatIsWrong) {
  using Settings = std::vector<std::pair<std::string, std::string>>;
  const struct {
    std::vector<std::string> args;
    Settings settings;
    const char *error;
  } cases[] = {
      {{"--fullscreen"}, {{"EGASCENE_FULLSCREEN", "on"}}, ""},
      {{"--fullscreen=yes"}, {}, "--fullscreen takes no value"},
      {{"--scale", "nearest"}, {{"EGASCENE_SCALE", "nearest"}}, ""},
      {{"--scale=even"}, {{"EGASCENE_SCALE", "even"}}, ""},
      {{"--scale", "linear"}, {}, "--scale linear is not even or nearest"},
      {{"--fps", "0"}, {{"EGASCENE_FPS", "0"}}, ""},
      {{"--fps=1000"}, {{"EGASCENE_FPS", "1000"}}, ""},
      {{"--fps", "1001"}, {}, "--fps 1001 is not a whole number from 0 to 1000"},
      {{"--fps", "35fps"}, {}, "--fps 35fps is not a whole number from 0 to 1000"},
      {{"--fps="}, {}, "--fps needs a value"},
      {{"--display", "headless"}, {{"EGASCENE_DISPLAY", "headless"}}, ""},
      {{"--display", "canvas"}, {}, "--display canvas is not a display of this build ("},
      {{"--fps", "35", "--scale", "nearest", "--fps", "10"},
       {{"EGASCENE_FPS", "35"}, {"EGASCENE_SCALE", "nearest"}, {"EGASCENE_FPS", "10"}}, ""},  // the last one wins
  };
  for (const auto &c : cases) {
    const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    cli::Parsed p = cli::parse_options(c.args);
    EXPECT_EQ(p.error.substr(0, std::string(c.error).size()), c.error) << what;
    EXPECT_EQ(p.error.empty(), std::string(c.error).empty()) << what;
    if (p.error.empty()) {
      EXPECT_EQ(p.options.settings, c.settings) << what;
    }
  }
}

// egascene-replay's rows: each option's value where it goes, and the errors
// in the tool's own words.
TEST(ReplayOptions, EachOptionTakesItsValueOrSaysWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char *error;
  } cases[] = {
      {{"--keys", "Up*3", "--frames=10", "--trace", "-", "--png=a.png", "--pngs", "d", "--gif", "g.gif", "--aspect"}, ""},
      {{"--keys="}, ""},  // an empty script: no key
      {{"--keys"}, "--keys needs a value"},
      {{"--png="}, "--png needs a value"},
      {{"--keys-file", ""}, "--keys-file needs a value"},
      {{"--keys", "Up", "--keys-file", "f"}, "give at most one of --keys and --keys-file"},
      {{"--frames", "1000000001"}, "--frames needs a whole number from 0 to 1000000000, not '1000000001'"},
      {{"--frames", "-1"}, "--frames needs a whole number from 0 to 1000000000, not '-1'"},
      {{"--aspect=1"}, "--aspect takes no value"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unknown option 'stray'"},
  };
  for (const auto &c : cases) {
    replay::OptionsResult r = replay::parse_options(c.args);
    EXPECT_EQ(r.error, c.error) << c.args[0];
    EXPECT_EQ(r.ok, *c.error == 0) << c.args[0];
  }
  replay::OptionsResult r = replay::parse_options(cases[0].args);
  EXPECT_EQ(r.options.keys, "Up*3");
  EXPECT_EQ(r.options.frames, 10);
  EXPECT_EQ(r.options.trace, "-");
  EXPECT_EQ(r.options.png, "a.png");
  EXPECT_EQ(r.options.pngs_dir, "d");
  EXPECT_EQ(r.options.gif, "g.gif");
  EXPECT_TRUE(r.options.aspect);
}

}  // namespace
