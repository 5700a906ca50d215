/*
 * Gives the size and pixel shape of an output picture and fills it from a page, row by row when
 * stretched.
 */
#include "tools/replay/picture.h"

#include <cstring>

#include "platform/ega_palette.h"

namespace replay {

PictureShape picture_shape(bool aspect) {
  if (aspect) return {host::kWidth, kAspectHeight, 1, 1};
  return {host::kWidth, host::kHeight, ega::kPixelsPerUnitX, ega::kPixelsPerUnitY};
}

void make_picture(const std::uint8_t *page, bool aspect, std::uint8_t *out) {
  if (!aspect) {
    std::memcpy(out, page, host::kPageBytes);
    return;
  }
  // Rows 0, 1, 2, 3 come from source rows 0, 0, 1, 2, and row 479 from 349, the last.
  for (int r = 0; r < kAspectHeight; r++) {
    std::memcpy(out + r * host::kWidth, page + aspect_source_row(r) * host::kWidth, host::kWidth);
  }
}

}  // namespace replay
