/*
 * Redraws a percentage on standard error at times set by a steady clock, and keeps in shown_
 * whether there is a line to erase.
 */
#include "session/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace replay {

ProgressLine::ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {
  next_ = start_ + std::chrono::seconds(1);
}

void ProgressLine::update(std::int64_t done, std::int64_t total) {
  if (!terminal_ || total <= 0) return;
  const Clock::time_point now = Clock::now();
  if (now < next_) return;
  next_ = now + std::chrono::milliseconds(250);
  shown_ = true;
  // No newline: \r returns to the line's start and \x1b[K erases what a longer text left behind.
  std::fprintf(stderr, "\regascene-replay: frame %lld of %lld (%lld%%)\x1b[K", static_cast<long long>(done),
               static_cast<long long>(total), static_cast<long long>(done * 100 / total));
  std::fflush(stderr);
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace replay
