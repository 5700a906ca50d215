// The visible page as 32-bit pixels for the window: each palette index
// becomes its colour as 0xFFRRGGBB, either 1:1 into a texture that the GPU
// stretches, or stretched here by nearest neighbour into a window surface.
// Only the rows that changed are converted.
#pragma once

#include <cstdint>

namespace window {

// The 16 colours as 0xFFRRGGBB.
extern const std::uint32_t kArgbPalette[16];

struct RowSpan {
  int first = 0, end = 0;  // rows [first, end); empty when first == end
  bool empty() const { return first >= end; }
};

// The rows in which two pages differ, from the first to the last differing.
RowSpan changed_rows(const std::uint8_t *a, const std::uint8_t *b);

// Page rows `rows` 1:1; `out` is the output of the first of them, rows
// `out_pitch` pixels apart.
void page_to_argb(const std::uint8_t *page, RowSpan rows, std::uint32_t *out, int out_pitch);

// The page stretched over a `w` x `h` area, each output pixel the page pixel
// under its centre; only output rows that show page rows `rows` are written.
// `out` is the area's top left. Returns the output rows written.
RowSpan page_to_scaled_argb(const std::uint8_t *page, RowSpan rows, int w, int h, std::uint32_t *out,
                            int out_pitch);

}  // namespace window
