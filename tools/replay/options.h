// The command line of egascene-replay.
#pragma once

#include <string>
#include <vector>

#include "session/replay_options.h"

namespace replay {

struct OptionsResult {
  bool ok = false;
  Options options;
  std::string error;  // when not ok: one line
};

// Every option also takes the --name=value form.
OptionsResult parse_options(const std::vector<std::string> &args);

extern const char kUsage[];

// egascene-replay --help: usage, options, settings, the key script and its key names.
std::string help_text();

}  // namespace replay
