// Waiting for window events without SDL's own blocking wait. That wait wakes
// itself through a second X connection, which can still be addressing a
// window that has just been destroyed when the program ends; the X library
// then ends the process with status 1.
#pragma once

#include <SDL2/SDL_video.h>

namespace window {

// The descriptor on which the window's events arrive, or -1 where the video
// driver does not have one (then SDL_WaitEventTimeout is used).
int event_descriptor(SDL_Window *window);

// Sleeps until `fd` has input or `ms` milliseconds pass (or a signal comes).
void wait_for_input(int fd, int ms);

}  // namespace window
