// Every benchmark is a figure beside a floor measured in the same run. The
// report at the end prints each figure as a ratio to its floor.
//
// A ratio between two benchmarks run one after the other does not hold on
// these machines: a page memset alone switches between two speeds, a factor
// of two apart, for seconds at a time. So each ratio of two cases is taken
// from short batches of the figure and its floor in alternation, the order
// swapped every pair, as the median of the pair ratios.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace figures {

enum class Per { call, item };

// A piece of work measured by repeating it. `prepare` runs before every batch
// and `finish` after it, outside the timing (the other case of a pair shares
// the state they set up and put back); `check` runs after every batch and
// names what went wrong, empty when all is well; `items` counts what one
// repetition does (pixels, bytes), 0 for none.
struct Case {
  std::function<void(std::int64_t)> repeat;  // the work, n times over
  std::int64_t items = 0;
  std::function<void()> prepare = {};
  std::function<std::string()> check = {};
  std::function<void()> finish = {};
};

// `body` n times in a loop of its own, so that no call through a pointer is
// timed with each repetition.
template <class Body>
std::function<void(std::int64_t)> times(Body body) {
  return [body](std::int64_t n) mutable {
    for (std::int64_t i = 0; i < n; i++) body();
  };
}

// Registers `work` as a Google Benchmark named `name` and as a case that
// comparisons can pair.
void add(const std::string &name, Case work);

// `figure` is compared with `floor` (both benchmark names): time per call, or
// per item, over the same of the floor. `goal` is the largest ratio that meets
// the goal, 0 for none. Two added cases are measured in alternating pairs;
// other benchmarks only from their Google Benchmark medians, marked as such.
void compare(const std::string &figure, const std::string &floor, Per per, double goal);

}  // namespace figures
