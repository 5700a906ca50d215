/*
 * Window events are awaited with poll and ppoll on the socket of SDL's own X connection, which
 * attach must have found first; Xlib's queue is looked at separately, without reading the socket.
 */
#include "platform/window/event_wait.h"

#include <SDL2/SDL_syswm.h>
#include <poll.h>

#include <cerrno>

namespace window {

void EventWait::attach(SDL_Window *window) {
  fd_ = -1;
  display_ = nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    display_ = info.info.x11.display;
    fd_ = ConnectionNumber(display_);
  }
#else
  (void)window;
#endif
}

bool EventWait::queued() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  return display_ && XEventsQueued(display_, QueuedAlready) > 0;
#else
  return false;
#endif
}

bool EventWait::pending() const {
  if (queued()) return true;
  pollfd p{fd_, POLLIN, 0};
  // A timeout of 0 only looks. poll ignores a negative descriptor, so with nothing attached the
  // answer is false.
  return poll(&p, 1, 0) != 0;
}

bool EventWait::wait_until(Clock::time_point deadline) const {
  auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return false;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  // With 1.5 s left this is 1 s and 500000000 ns.
  timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  pollfd p{fd_, POLLIN, 0};
  int n = ppoll(&p, 1, &timeout, nullptr);
  return n != 0 || errno == EINTR;
}

}  // namespace window
