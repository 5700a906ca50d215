// One line on a terminal that says how far a long run has come, redrawn in
// place; nothing when standard error is no terminal (a log, a test).
#pragma once

#include <chrono>
#include <cstdint>

namespace replay {

class ProgressLine {
 public:
  ProgressLine();
  // Frame `done` of `total`; shown from one second into the run on, four
  // times a second at most.
  void update(std::int64_t done, std::int64_t total);
  // Takes the line away, so that the next message starts a clean line.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  bool terminal_ = false, shown_ = false;
  Clock::time_point start_, next_;
};

}  // namespace replay
