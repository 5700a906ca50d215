// Golden runs: a scenario's key script replayed, reduced to the hash of each
// frame's picture and the last trace line, and compared with the stored run.
#pragma once

#include <string>
#include <vector>

namespace golden {

struct Run {
  std::vector<std::string> hashes;  // frame 1 onward
  std::string last_line;
};

// The scenarios in the source tree, by name (file name without .scenario).
std::vector<std::string> scenario_names();
std::string scenario_path(const std::string &name);
std::string golden_path(const std::string &name);

// Replays the scenario file (a key script with # comment lines) with the
// built tool; throws on failure.
Run replay(const std::string &name);

std::string format(const std::string &name, const Run &run);
// Throws when the text is not a golden file.
Run parse(const std::string &text);

}  // namespace golden
