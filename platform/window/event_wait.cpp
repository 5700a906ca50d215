/*
 * Finds the X11 connection's descriptor behind an SDL window, and sleeps in poll(2) on a
 * descriptor.
 */
#include "platform/window/event_wait.h"

#include <SDL2/SDL_syswm.h>
#include <poll.h>

namespace window {

int event_descriptor(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // Must be set before the query, which fails on an unfilled version.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

void wait_for_input(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // The result is dropped, so callers cannot tell input from a timeout; a negative `ms` waits
  // without limit.
  poll(&p, 1, ms);
}

}  // namespace window
