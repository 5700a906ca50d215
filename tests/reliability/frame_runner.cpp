/*
 * Runs the program's main function inside the test process and stops it with an exception thrown
 * at a flip. Counter and CountingDisplay both add to one RunResult, and each flip turns its
 * running totals into the numbers of the frame just completed.
 */
#include "tests/reliability/frame_runner.h"

#include <memory>

#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/runtime/program_main.h"
#include "tests/harness.h"


namespace reliability {
namespace {

struct StopRun {};

class CountingDisplay : public host::Display {
 public:
  explicit CountingDisplay(DisplayCounts *counts) : counts_(counts) {}
  bool open(std::string *) override { return true; }
  void show(const std::uint8_t *) override { counts_->shows++; }
  void poll() override { counts_->polls++; }
  void close() override { counts_->closes++; }

 private:
  DisplayCounts *counts_;
};

class Counter : public graph::Hooks {
 public:
  Counter(std::int64_t limit, FrameHook &hook, RunResult &result, std::int64_t *fills, std::int64_t *polls)
      : limit_(limit), hook_(hook), result_(result), fills_(fills), polls_(polls) {}
  void on_fill(const std::int16_t *, int, int, int) override { result_.fills++; }
  void on_show(int, bool flip) override {
    if (!flip) return;
    // With a limit of 2, the first flip stores nothing, the second stores frame 1 at index 0, and
    // the third stores frame 2 at index 1 and throws, leaving `frames` at 2.
    std::int64_t done = result_.frames;  // frame just completed
    if (done > 0) {
      if (fills_) fills_[done - 1] = result_.fills - fills_at_start_;
      if (polls_) polls_[done - 1] = result_.display.polls - polls_at_start_;
    }
    if (done == limit_) throw StopRun{};
    result_.frames++;
    // The new baselines are taken before the hook runs, so work it causes counts towards the frame
    // that begins.
    fills_at_start_ = result_.fills;
    polls_at_start_ = result_.display.polls;
    hook_.at_frame_start(result_.frames);
  }

 private:
  std::int64_t limit_;
  FrameHook &hook_;
  RunResult &result_;
  std::int64_t *fills_, *polls_;
  std::int64_t fills_at_start_ = 0, polls_at_start_ = 0;
};

}  // namespace

RunResult run_program(std::int64_t frames, FrameHook &hook, std::int64_t *per_frame_fills,
                      std::int64_t *per_frame_polls) {
  harness::reset_world();
  host::key_buffer().clear();
  RunResult result;
  Counter counter(frames, hook, result, per_frame_fills, per_frame_polls);
  graph::set_hooks(&counter);
  host::use_display(std::make_unique<CountingDisplay>(&result.display));
  try {
    __real_main();
  } catch (const StopRun &) {
  }
  // The counter is a local of this function, so the layer must let go of it before the return.
  graph::set_hooks(nullptr);
  restorecrtmode();  // the display back, as the program's own shutdown would
  return result;
}

}  // namespace reliability
