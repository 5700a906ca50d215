// The program's own start-up and frame loop, in this process, on a display
// that only counts what it is asked to do. Nothing here allocates once the
// run has started, so a test can count the program's own allocations.
#pragma once

#include <cstdint>

#include "platform/host/display.h"
#include "platform/host/host.h"

namespace reliability {

// Calls into the display, since the last reset.
struct DisplayCounts {
  std::int64_t shows = 0, polls = 0, closes = 0;
};

class FrameHook {
 public:
  virtual ~FrameHook() = default;
  // At the flip that begins frame k (1, 2, ...), before its key step: the
  // place to type keys. Frame k - 1 is complete.
  virtual void at_frame_start(std::int64_t /*k*/) {}
};

struct RunResult {
  std::int64_t frames = 0;  // frames begun
  DisplayCounts display;
  std::int64_t fills = 0;   // fillpoly calls that reached the layer
};

// Runs from a fresh world until frame `frames` + 1 would begin (the hook
// must not type Esc: the program would end this process). Fills and
// display calls are counted per run; `per_frame_fills` / `per_frame_polls`,
// when given, receive the counts of frames 1 to `frames`.
RunResult run_program(std::int64_t frames, FrameHook &hook, std::int64_t *per_frame_fills = nullptr,
                      std::int64_t *per_frame_polls = nullptr);

}  // namespace reliability
