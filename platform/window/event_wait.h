// Waiting for window events without SDL's own blocking wait. That wait wakes
// itself through a second X connection, which can still be addressing a
// window that has just been destroyed when the program ends; the X library
// then ends the process with status 1. Asking SDL for events costs several
// reads of the connection each time, so on X11 it is asked only when the
// connection or the X library's queue has something.
#pragma once

#include <SDL2/SDL_video.h>

#include <chrono>

struct _XDisplay;

namespace window {

class EventWait {
 public:
  using Clock = std::chrono::steady_clock;

  // The X connection behind `window`; without one (other video drivers)
  // attached() is false and SDL is asked every time.
  void attach(SDL_Window *window);
  bool attached() const { return fd_ >= 0; }

  // Events read into the X library's queue already (by a round trip while
  // drawing), where the descriptor no longer shows them.
  bool queued() const;
  // Events in that queue or readable on the connection.
  bool pending() const;
  // Sleeps until the connection has input (true; also when a signal comes)
  // or `deadline` (false).
  bool wait_until(Clock::time_point deadline) const;

 private:
  int fd_ = -1;
  _XDisplay *display_ = nullptr;
};

}  // namespace window
