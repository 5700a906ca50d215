#include "platform/window/layout.h"

#include <algorithm>

namespace window {

Rect picture_rect(int w, int h) {
  if (w <= 0 || h <= 0) return Rect{0, 0, 0, 0};
  // Compare w/h with 4/3 in integers: wider outputs get bars at the sides.
  long long pw = w, ph = h;
  if (pw * 3 > ph * 4) {
    pw = ph * 4 / 3;
  } else {
    ph = pw * 3 / 4;
  }
  int rw = static_cast<int>(pw), rh = static_cast<int>(ph);
  return Rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
}

int default_scale(int usable_w, int usable_h, int frame_w, int frame_h) {
  return std::max(1, std::min((usable_w - frame_w) / 640, (usable_h - frame_h) / 480));
}

}  // namespace window
