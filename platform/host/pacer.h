// Frame pacing for the back-ends: the program's loop runs as fast as it draws,
// so a back-end holds the frame rate at the moment a page is shown. It sleeps,
// never spins, and keeps to a fixed schedule so that the rate does not drift.
#pragma once

#include <chrono>

namespace host {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  // 0 frames per second: unpaced.
  explicit Pacer(int fps);
  // EGASCENE_FPS (its catalogue row): 1 to 1000, or 0 for unpaced; the
  // row's default when unset or invalid, and then, if it was set, its text
  // in *invalid.
  static int fps_from_environment(const char **invalid = nullptr);
  // The rate when EGASCENE_FPS gives none.
  static int default_fps();

  int fps() const { return fps_; }
  Clock::duration period() const { return period_; }
  // The moment the next frame may begin; call once per shown page.
  Clock::time_point next_deadline();
  // While on, frames that fell behind keep their places in the schedule
  // (they are being run at once, on purpose) rather than starting a new one.
  void run_behind(bool on) { behind_ = on; }
  // Sleeps until `deadline`; returns early when a quit is requested.
  static void sleep_until(Clock::time_point deadline);
  // next_deadline() and sleep_until() in one.
  void wait();

 private:
  int fps_;
  Clock::duration period_{};
  Clock::time_point deadline_{};
  bool started_ = false;
  bool behind_ = false;
};

}  // namespace host
