// What the desktop around the window offers, asked of the X server directly
// where SDL does not know it: whether a window manager can put the window
// into full screen, the size of the frame it adds, whether the server
// renders directly. Off X11 the answers are the safe guesses.
#pragma once

#include <SDL2/SDL_video.h>

namespace window {

struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
  int width() const { return left + right; }
  int height() const { return top + bottom; }
};

// The frame the window manager will put round `window` (not yet shown),
// asked for before the window is mapped, waiting at most `wait_ms`. No
// window manager: no frame. A manager that does not answer: a guess.
Frame frame_before_mapping(SDL_Window *window, int wait_ms);

// Whether a window manager that puts windows into full screen
// (_NET_WM_STATE_FULLSCREEN) is running; without one the window covers the
// screen itself. True off X11.
bool fullscreen_managed(SDL_Window *window);

// Whether the X server behind `window` offers direct rendering (DRI2 or
// DRI3); true off X11.
bool direct_rendering(SDL_Window *window);

}  // namespace window
