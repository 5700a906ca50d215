// Every benchmark is a figure beside a floor measured in the same run. The
// report at the end prints each figure as a ratio to its floor.
#pragma once

#include <string>

namespace figures {

enum class Per { call, item };

// `figure` is compared with `floor` (both benchmark names): time per call, or
// per item counted by the benchmark (a pixel, a byte), over the same of the
// floor. `goal` is the largest ratio that meets the goal, 0 for none.
void compare(const std::string &figure, const std::string &floor, Per per, double goal);

}  // namespace figures
