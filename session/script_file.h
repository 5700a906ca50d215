// The key script of a run, from --keys or --keys-file: read (at most
// kMaxScriptBytes), checked, and kept as text for the run to walk.
#pragma once

#include <cstdint>
#include <string>

#include "session/replay_options.h"

namespace replay {

struct KeyScript {
  std::string text;
  std::int64_t frames = 0;  // its length
};

// Returns 0, or 2 when the file cannot be read, is too large or the script
// does not parse; `error` is then one line, the script's bytes escaped.
// Running out of memory throws std::bad_alloc.
int load_key_script(const Options &options, KeyScript *script, std::string *error);

// The same for the script in the file at `path` alone.
int load_key_script_file(const std::string &path, KeyScript *script, std::string *error);

}  // namespace replay
