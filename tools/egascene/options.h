// The command line of egascene. The program itself takes none: these options
// belong to the start-up around it. Each option is one row of the table in
// options.cpp, which the parser and the help text both read.
#pragma once

#include <span>
#include <string>
#include <vector>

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
};

struct Option {
  const char *name;   // "--help"
  const char *alias;  // "-h", or nullptr
  const char *value;  // its value as the help names it ("FILE"); nullptr for none
  const char *help;   // what it does, for --help
  // Stores the option (with its value, when it takes one); an error, one
  // line, when the value is not one it takes, else "".
  std::string (*take)(Options *options, const std::string &value);
};

std::span<const Option> option_table();

struct Parsed {
  Options options;
  std::string error;  // one line naming the bad argument; "" when all are good
};

// The arguments after the program's name, by the rows of `table`. A value is
// given as `--name VALUE` or `--name=VALUE`.
Parsed parse_options(std::span<const Option> table, const std::vector<std::string> &args);
inline Parsed parse_options(const std::vector<std::string> &args) { return parse_options(option_table(), args); }

// The settings of the files not given as options, from the environment
// (`get` is getenv); an error, one line, when they contradict each other.
std::string take_environment(Options *options, const char *(*get)(const char *));

// egascene --help: usage, options, settings, keys, displays of this build.
std::string help_text();

}  // namespace cli
