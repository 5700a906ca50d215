#include "platform/window/page_pixels.h"

#include <bit>
#include <cstring>

#include "platform/ega_palette.h"
#include "platform/host/display.h"

namespace window {
namespace {

using host::kHeight;
using host::kWidth;

constexpr std::uint32_t argb(int i) {
  return 0xFF000000u | static_cast<std::uint32_t>(ega::kPalette[i][0]) << 16 |
         static_cast<std::uint32_t>(ega::kPalette[i][1]) << 8 | ega::kPalette[i][2];
}

// The page coordinate under the centre of output pixel `i` of `n`.
inline int source_of(int i, int n, int size) {
  return static_cast<int>((2LL * i + 1) * size / (2LL * n));
}

// Each page pixel of a row as k equal output pixels, written two output
// pixels to one 64-bit store where the step allows it.
void widen_row(const std::uint8_t *src, int k, std::uint32_t *dst);

}  // namespace

const std::uint32_t kArgbPalette[16] = {
    argb(0), argb(1), argb(2),  argb(3),  argb(4),  argb(5),  argb(6),  argb(7),
    argb(8), argb(9), argb(10), argb(11), argb(12), argb(13), argb(14), argb(15),
};

namespace {

static_assert(std::endian::native == std::endian::little, "pairs are stored left pixel first");

std::uint64_t pair(std::uint32_t left, std::uint32_t right) {
  return static_cast<std::uint64_t>(right) << 32 | left;  // little-endian: left first in memory
}

// Two page pixels at a time: index (left & 15) | (right & 15) << 4.
struct PairTable {
  std::uint64_t entries[256];
  PairTable() {
    for (int i = 0; i < 256; i++) entries[i] = pair(kArgbPalette[i & 15], kArgbPalette[i >> 4]);
  }
};
const PairTable kPairs;

void widen_row(const std::uint8_t *src, int k, std::uint32_t *dst) {
  if (k == 1) {
    for (int x = 0; x < kWidth; x += 2, dst += 2) {
      std::uint64_t two = kPairs.entries[(src[x] & 15) | (src[x + 1] & 15) << 4];
      std::memcpy(dst, &two, sizeof two);
    }
    return;
  }
  if (k % 2 == 0) {
    for (int x = 0; x < kWidth; x++) {
      std::uint64_t two = kPairs.entries[(src[x] & 15) * 17];  // the same colour twice
      for (int j = 0; j < k; j += 2, dst += 2) std::memcpy(dst, &two, sizeof two);
    }
    return;
  }
  for (int x = 0; x < kWidth; x++) {
    std::uint32_t c = kArgbPalette[src[x] & 15];
    for (int j = 0; j < k; j++) *dst++ = c;
  }
}

}  // namespace

RowSpan changed_rows(const std::uint8_t *a, const std::uint8_t *b) {
  auto same = [&](int y) { return std::memcmp(a + y * kWidth, b + y * kWidth, kWidth) == 0; };
  RowSpan r{0, kHeight};
  while (r.first < r.end && same(r.first)) r.first++;
  while (r.end > r.first && same(r.end - 1)) r.end--;
  return r;
}

void page_to_argb(const std::uint8_t *page, RowSpan rows, std::uint32_t *out, int out_pitch) {
  for (int y = rows.first; y < rows.end; y++, out += out_pitch) {
    const std::uint8_t *src = page + y * kWidth;
    // Masked, so that a stray value cannot read past the palette.
    for (int x = 0; x < kWidth; x++) out[x] = kArgbPalette[src[x] & 15];
  }
}

RowSpan page_to_scaled_argb(const std::uint8_t *page, RowSpan rows, int w, int h, std::uint32_t *out,
                            int out_pitch) {
  RowSpan written{0, 0};
  if (w <= 0 || h <= 0 || rows.empty()) return written;
  // Exact steps across a row: the page column under the centre of output
  // pixel x is (2x + 1) * 640 / 2w, kept as a whole part and a remainder.
  const int den = 2 * w, q = 2 * kWidth / den, r = 2 * kWidth % den;
  int last_source = -1;
  const std::uint32_t *last_out = nullptr;
  for (int oy = 0; oy < h; oy++) {
    int sy = source_of(oy, h, kHeight);
    if (sy < rows.first) continue;
    if (sy >= rows.end) break;
    if (written.empty()) written.first = oy;
    written.end = oy + 1;
    std::uint32_t *dst = out + static_cast<std::ptrdiff_t>(oy) * out_pitch;
    if (sy == last_source) {  // a page row spread over several output rows
      std::memcpy(dst, last_out, static_cast<std::size_t>(w) * sizeof *dst);
      continue;
    }
    const std::uint8_t *src = page + sy * kWidth;
    if (w % kWidth == 0) {  // whole steps across, the default: k equal pixels per page pixel
      widen_row(src, w / kWidth, dst);
      last_source = sy;
      last_out = dst;
      continue;
    }
    int sx = kWidth / den, rem = kWidth % den;
    for (int x = 0; x < w; x++) {
      dst[x] = kArgbPalette[src[sx] & 15];
      sx += q;
      rem += r;
      if (rem >= den) {
        rem -= den;
        sx++;
      }
    }
    last_source = sy;
    last_out = dst;
  }
  return written;
}

}  // namespace window
