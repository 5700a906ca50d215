// The layout of the two pages in video memory, and what the DOS device tells
// the DOS tools.
#pragma once

#include <stdint.h>

#include "platform/graphics/page_size.h"

namespace dos::screen {

using graph::kHeight;
using graph::kWidth;
constexpr uint16_t kPlaneBytes = kWidth / 8 * kHeight;  // 28000 per page and plane

constexpr uint16_t page_offset(int16_t page) { return page ? 0x8000 : 0; }

// Paced (the default): showing a page waits for the display to take it.
void set_paced(bool paced);

// count bytes of plane 0 to 3 of a page from offset on.
void read_plane(int16_t page, uint8_t plane, uint16_t offset, uint8_t *data, uint16_t count);

}  // namespace dos::screen
