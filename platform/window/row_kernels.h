// The inner loops of the page conversion, once per instruction set: a page
// row widened through a table and stored into every window row it covers,
// and blended rows. Internal to page_pixels.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ega_palette.h"
#include "platform/host/display.h"
#include "platform/window/page_pixels.h"

namespace window::kernels {

// One page row of a whole-step stretch (`step` window pixels per page pixel,
// 1 or 2) into its own window rows, and its blended row with the page row
// above; or `width` page pixels of it, from `row` on.
struct RowJob {
  const std::uint8_t *row;     // palette indices
  const std::uint8_t *above;   // the row above, when `blended` is set
  int weight;                  // of `row` in the blended row
  std::uint32_t *blended;      // null: no blended row
  std::uint32_t *own;          // the first own row
  int own_count;
  std::ptrdiff_t pitch;        // between own rows, in pixels
  int width = host::kWidth;    // a multiple of kColumnStep
};
// What every loop's width is a multiple of.
constexpr int kColumnStep = 32;
using WholeStep = void (*)(const RowJob &job);

// Mixes two widened rows of `n` pixels into `out`, `weight`/256 of `b`.
using BlendLine = void (*)(const std::uint32_t *a, const std::uint32_t *b, int weight, std::uint32_t *out, int n);

// `count` chunks of a page row already 1:1 in `line` (kWidth pixels and 16
// more to read past) into `out`, eight pixels a chunk.
using WidenLine = void (*)(const std::uint32_t *line, const Chunk *chunks, int count, std::uint32_t *out);

struct Set {
  WholeStep step1, step2;
  BlendLine blend_line;
  WidenLine widen_line;
};

// The loops for `isa`, which must be available (never Isa::best).
const Set &for_isa(Isa isa);
// Whether this build and this processor have `isa`.
bool has(Isa isa);

// Palette index i as 0xFFRRGGBB.
constexpr std::uint32_t argb(int i) {
  return 0xFF000000u | static_cast<std::uint32_t>(ega::kPalette[i][0]) << 16 |
         static_cast<std::uint32_t>(ega::kPalette[i][1]) << 8 | ega::kPalette[i][2];
}

// Two page pixels as one table index, masked so that a stray value cannot
// read past the table.
inline int pair_index(const std::uint8_t *p) { return (p[0] & 15) | (p[1] & 15) << 4; }

}  // namespace window::kernels
