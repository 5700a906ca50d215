// The command line of egascene. The program itself takes none: these options
// belong to the start-up around it. Each option is one row of the table in
// options.cpp (a catalogue row, catalogue/options.h), which the parser, the
// help text and the reference all read.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/options.h"

namespace cli {

// A file an option or its environment setting names.
struct FileSetting {
  std::string path;  // empty: not asked for
  std::string from;  // "--record", or "EGASCENE_RECORD" when the setting gave it
};

struct Options {
  bool help = false;     // --help
  bool version = false;  // --version
  FileSetting record;    // --record FILE
  FileSetting trace;     // --trace FILE
  FileSetting play;      // --play FILE or --play-then-quit FILE
  bool then_quit = false;
  // What the options that stand for settings (--fps: EGASCENE_FPS) gave, in
  // their order: set over the environment's before anything reads them.
  std::vector<std::pair<std::string, std::string>> settings;
  long long seek = -1;   // --seek N: with a script to play, start held at frame N
};

using Option = catalogue::Option<Options>;
using Parsed = catalogue::Parsed<Options>;

std::span<const Option> option_table();

// The arguments after the program's name, by the rows of `table`.
inline Parsed parse_options(std::span<const Option> table, const std::vector<std::string> &args) {
  return catalogue::parse_options(table, args);
}
inline Parsed parse_options(const std::vector<std::string> &args) { return parse_options(option_table(), args); }

// The settings of the files not given as options, from the environment
// (`get` is getenv); an error, one line, when they contradict each other.
std::string take_environment(Options *options, const char *(*get)(const char *));

// egascene --help: usage, options, settings, keys, displays of this build.
std::string help_text();

}  // namespace cli
