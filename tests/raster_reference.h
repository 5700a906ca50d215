// Plain reference definitions of the line and fill rules of platform/graphics/raster.h:
// pixel by pixel, in 64-bit arithmetic, with no clipping tricks. Slow on
// purpose; shared by the raster tests and the raster fuzz target.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace raster_reference {

constexpr int kWidth = 640, kHeight = 350;

// floor(a / b) for b > 0
inline int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Every step along the major axis of the whole line, the minor coordinate
// rounded with halves toward +infinity; sets the pixels on the page to 1 in
// `px` (kWidth * kHeight bytes, row by row).
inline void line(int x1, int y1, int x2, int y2, uint8_t *px) {
  int64_t dx = x2 - x1, dy = y2 - y1;
  bool x_major = std::llabs(dx) >= std::llabs(dy);
  int64_t a0 = x_major ? x1 : y1, b0 = x_major ? y1 : x1, a1 = x_major ? x2 : y2, b1 = x_major ? y2 : x2;
  if (a1 < a0) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  // Steps whose major coordinate lies off the page cannot land on it.
  const int64_t last = x_major ? kWidth - 1 : kHeight - 1;
  for (int64_t a = a0 < 0 ? 0 : a0; a <= a1 && a <= last; a++) {
    int64_t b = a1 == a0 ? b0 : b0 + floor_div(2 * (a - a0) * (b1 - b0) + (a1 - a0), 2 * (a1 - a0));
    int64_t x = x_major ? a : b, y = x_major ? b : a;
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) px[y * kWidth + x] = 1;
  }
}

// Pixel (x, y) is inside when an odd number of crossings lie strictly left
// of it, or one lies exactly on it; an edge crosses row y when
// min <= y < max of its end rows. Sets the pixels inside to 1 in `px`.
// A crossing c lies left of x exactly when floor(c) < x, so each row counts
// crossings by their floors.
inline void fill(const int16_t *pts, int n, uint8_t *px) {
  if (n < 3) return;
  for (int y = 0; y < kHeight; y++) {
    int starts[kWidth + 1] = {};  // crossings whose floor is x - 1
    int on[kWidth] = {};          // crossings exactly at x
    for (int i = 0; i < n; i++) {
      int j = (i + 1) % n;
      int64_t xa = pts[2 * i], ya = pts[2 * i + 1], xb = pts[2 * j], yb = pts[2 * j + 1];
      if (ya == yb) continue;
      if (yb < ya) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      if (y < ya || y >= yb) continue;
      // crossing = xa + (y - ya)(xb - xa)/(yb - ya) = num / den
      int64_t num = xa * (yb - ya) + (y - ya) * (xb - xa), den = yb - ya;
      int64_t fl = floor_div(num, den);
      bool exact = fl * den == num;
      if (fl < kWidth - 1) starts[fl + 1 < 0 ? 0 : fl + 1]++;
      if (exact && fl >= 0 && fl < kWidth) on[fl]++;
    }
    int left = 0;
    for (int x = 0; x < kWidth; x++) {
      left += starts[x];
      if (left % 2 == 1 || on[x] > 0) px[y * kWidth + x] = 1;
    }
  }
}

}  // namespace raster_reference
