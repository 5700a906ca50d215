// The command line of egascene-replay: one catalogue row per option
// (catalogue/options.h), read by the parser, the help and the reference.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "catalogue/options.h"
#include "session/replay_options.h"

namespace replay {

using Option = catalogue::Option<Options>;

std::span<const Option> option_table();

struct OptionsResult {
  bool ok = false;
  Options options;
  std::string error;  // when not ok: one line
};

// Every option also takes the --name=value form.
OptionsResult parse_options(const std::vector<std::string> &args);

// The usage lines, for --help and for a run with nothing to do.
std::string usage();

// egascene-replay --help: usage, options, settings, the key script and its key names.
std::string help_text();

}  // namespace replay
