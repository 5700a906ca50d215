// The command line of egascene-dos-replay as catalogue rows: its two
// commands, each with its own options (egascene-replay's rows of the same
// names, taken the same way), and the options given without one. The
// parser, the help, the man page, the completion and the reference read them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "catalogue/options.h"
#include "tools/replay/options.h"

namespace dos_replay {

struct Command {
  const char *name, *before, *after, *does;  // as catalogue::Subcommand
  std::vector<replay::Option> table;
};

std::span<const Command> commands();
std::span<const replay::Option> option_table();  // --help, --version

// The rows as the help, the man page, the completion and the reference read them.
catalogue::Program program();

// What the command line asks for.
struct Parsed {
  const Command *command = nullptr;  // nullptr: none (the options alone, or nothing to do)
  std::string operand;               // the command's DIR or KEYS.BIN
  replay::Options options;
  std::string error;  // one line; "" when the arguments are good
  int status = 0;     // the exit status of `error`
};

// The arguments after the program's name. A command without its operand,
// or no command and no option, is neither good nor an error: the usage.
Parsed parse(const std::vector<std::string> &args);

std::string usage();
std::string help_text();

}  // namespace dos_replay
