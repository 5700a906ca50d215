/*
 * Copies a page for a picture file, whole or stretched to 4:3 by repeating rows; the caller sizes
 * `out` from picture_shape with the same `aspect` value.
 */
#include "platform/host/picture.h"

#include <cstring>

#include "platform/ega_palette.h"

namespace host {

PictureShape picture_shape(bool aspect) {
  if (aspect) return {kWidth, kAspectHeight, 1, 1};
  return {kWidth, kHeight, ega::kPixelsPerUnitX, ega::kPixelsPerUnitY};
}

void make_picture(const std::uint8_t *page, bool aspect, std::uint8_t *out) {
  if (!aspect) {
    std::memcpy(out, page, kPageBytes);
    return;
  }
  for (int r = 0; r < kAspectHeight; r++) {
    std::memcpy(out + r * kWidth, page + aspect_source_row(r) * kWidth, kWidth);
  }
}

}  // namespace host
