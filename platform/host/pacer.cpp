/*
 * Turns a frame rate into deadlines on a steady clock and sleeps up to them. Each deadline is the
 * previous one plus a period, not the wake-up time plus a period, so late wake-ups do not add up.
 * At rate 0 the deadline is the present and the sleep ends at once.
 */
#include "platform/host/pacer.h"

#include <time.h>

#include <cerrno>

#include "catalogue/catalogue.h"
#include "platform/host/host.h"

namespace host {

Pacer::Pacer(int fps) : fps_(fps) {
  if (fps_ > 0) period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / fps_;
}

int Pacer::fps_from_environment(const char **invalid) {
  const catalogue::Reading r = catalogue::read(catalogue::setting("EGASCENE_FPS"));
  if (invalid && r.invalid) *invalid = r.invalid;
  return static_cast<int>(r.number);
}

int Pacer::default_fps() { return static_cast<int>(catalogue::fallback_number("EGASCENE_FPS")); }

Pacer::Clock::time_point Pacer::next_deadline() {
  Clock::time_point now = Clock::now();
  if (fps_ == 0) return now;
  if (!started_) {
    started_ = true;
    deadline_ = now;
  }
  deadline_ += period_;
  // Fallen behind by more than a frame (a stall, a slow machine): start a
  // new schedule rather than rushing to catch up.
  if (deadline_ < now && !behind_) deadline_ = now + period_;
  return deadline_;
}

void Pacer::sleep_until(Clock::time_point deadline) {
  for (;;) {
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero() || quit_requested()) return;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // EINTR loops back, where the quit flag is looked at and the time left worked out afresh;
    // another error gives up the wait.
    if (nanosleep(&ts, nullptr) != 0 && errno != EINTR) return;
  }
}

void Pacer::wait() { sleep_until(next_deadline()); }

}  // namespace host
