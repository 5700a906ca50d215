// The command line of egascene-replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

struct Options {
  std::optional<std::string> keys;       // --keys SCRIPT
  std::optional<std::string> keys_file;  // --keys-file FILE
  std::optional<std::int64_t> frames;    // --frames N
  std::string trace;                     // --trace FILE, "-" for standard output
  std::string png, pngs_dir, gif;        // --png FILE, --pngs DIR, --gif FILE
  bool aspect = false;                   // --aspect
  bool help = false;                     // --help
  bool version = false;                  // --version
  // A script, a frame count or an output: without one there is nothing to do.
  bool has_work() const { return keys || keys_file || frames || !trace.empty() || !png.empty() || !pngs_dir.empty() || !gif.empty(); }
};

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
