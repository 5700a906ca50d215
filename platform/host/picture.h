// A page as a picture file shows it: as it is (640 x 350, pixels 48:35 tall)
// or stretched to 4:3 with square pixels (640 x 480). The replay tools and
// the window's screenshots write these.
#pragma once

#include <cstdint>

#include "platform/host/display.h"

namespace host {

inline constexpr int kAspectHeight = 480;

// Output row r of a 4:3 picture is source row floor(r * 350 / 480): every
// row is kept, and 130 of them are shown twice.
constexpr int aspect_source_row(int r) { return r * kHeight / kAspectHeight; }

struct PictureShape {
  int width = kWidth, height = kHeight;
  int per_unit_x, per_unit_y;  // pHYs: pixel shape
};

PictureShape picture_shape(bool aspect);

// Writes the picture of `page` (kPageBytes indices) into `out`, which holds
// width * height bytes of the shape.
void make_picture(const std::uint8_t *page, bool aspect, std::uint8_t *out);

}  // namespace host
