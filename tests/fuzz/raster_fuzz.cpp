// Polygons with corners anywhere in the 16-bit range, filled and outlined by
// the rasteriser and by the plain reference: any pixel that differs, or any
// span off the page, is a finding. The input is the corners as little-endian
// 16-bit x, y pairs (3 to 16 corners; the seed corpus holds quads).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/raster.h"

namespace reference_calls {  // raster_reference.cpp
void fill(const int16_t *pts, int n, uint8_t *px);
void line(int x1, int y1, int x2, int y2, uint8_t *px);
}  // namespace reference_calls

namespace {

constexpr int W = graph::kWidth, H = graph::kHeight;

struct MaskSink {
  uint8_t *px;
  void span(int y, int x0, int x1) {
    if (y < 0 || y >= H || x0 < 0 || x0 > x1 || x1 >= W) {
      std::fprintf(stderr, "span off the page: row %d, %d to %d\n", y, x0, x1);
      std::abort();
    }
    std::memset(px + y * W + x0, 1, static_cast<size_t>(x1 - x0 + 1));
  }
};

uint8_t got[W * H], want[W * H];

void compare(const char *what, const int16_t *pts, int n) {
  if (std::memcmp(got, want, sizeof got) == 0) return;
  int first = 0;
  while (got[first] == want[first]) first++;
  std::fprintf(stderr, "%s differs from the reference at (%d, %d):", what, first % W, first / W);
  for (int i = 0; i < n; i++) std::fprintf(stderr, " %d,%d", pts[2 * i], pts[2 * i + 1]);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int n = static_cast<int>(size / 4);
  if (n < 3) return 0;
  if (n > graph::raster::kMaxPoints) n = graph::raster::kMaxPoints;
  int16_t pts[2 * graph::raster::kMaxPoints];
  for (int i = 0; i < 2 * n; i++) pts[i] = static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8);

  std::memset(got, 0, sizeof got);
  std::memset(want, 0, sizeof want);
  MaskSink sink{got};
  graph::raster::fill_polygon(n, pts, sink);
  reference_calls::fill(pts, n, want);
  compare("fill", pts, n);

  // The outline, edge by edge, in both directions.
  for (int i = 0; i < n; i++) {
    int j = (i + 1) % n;
    int x1 = pts[2 * i], y1 = pts[2 * i + 1], x2 = pts[2 * j], y2 = pts[2 * j + 1];
    std::memset(got, 0, sizeof got);
    std::memset(want, 0, sizeof want);
    graph::raster::draw_line(x1, y1, x2, y2, sink);
    reference_calls::line(x1, y1, x2, y2, want);
    compare("line", pts + 2 * i, 2);
    std::memset(got, 0, sizeof got);
    graph::raster::draw_line(x2, y2, x1, y1, sink);
    compare("reversed line", pts + 2 * i, 2);
  }
  return 0;
}
