// Where the picture goes in the window: a 350-line page filled a 4:3 screen.
#pragma once

namespace window {

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect &) const = default;
};

// The largest 4:3 area centred in an output of `w` x `h` pixels; the rest is
// black bars.
Rect picture_rect(int w, int h);

// The whole number of 640 x 480 steps for the first window: as many as fit
// the desktop's usable area with the window manager's frame round them
// (`frame_w` and `frame_h` in all), at least 1.
int default_scale(int usable_w, int usable_h, int frame_w, int frame_h);

}  // namespace window
