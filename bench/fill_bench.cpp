// fillpoly, fill and outline as the program calls it, on quads of several
// shapes: time per painted pixel beside memset per pixel, and quads whose
// corners lie far outside the page beside their visible part.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/scene.h"
#include "platform/graphics/services.h"
#include "platform/graphics/raster.h"

namespace {

struct Quad {
  const char *name;
  int16_t pts[8];
  const char *visible_part;  // the quad drawing the same pixels from on-page corners
  double goal;               // per pixel against memset; 0 for none
};

const Quad kQuads[] = {
    {"large", {8, 4, 632, 10, 626, 346, 2, 340}, nullptr, 1.5},
    {"page", {0, 0, 639, 0, 639, 349, 0, 349}, nullptr, 1.5},
    {"small", {300, 170, 310, 171, 309, 181, 299, 180}, nullptr, 0},
    {"thin", {0, 10, 639, 330, 639, 333, 0, 13}, nullptr, 0},
    {"mostly_off", {-600, -300, 200, -300, 200, 100, -600, 100}, nullptr, 0},
    {"mostly_off_part", {0, 0, 200, 0, 200, 100, 0, 100}, nullptr, 0},
    // A diamond reaching 31,000 pixels past every side covers the whole page.
    {"far_diamond", {320, -32000, 32000, 175, 320, 32000, -31360, 175}, "page", 0},
    // A band 10 rows high from x -30,000 to 30,000, nearly level on the page.
    {"far_band", {-30000, 150, 30000, 190, 30000, 200, -30000, 160}, "far_band_part", 0},
    {"far_band_part", {0, 170, 639, 170, 639, 180, 0, 180}, nullptr, 0},
};

struct Span {
  int y, x0, x1;
};

// The runs that fillpoly writes, fill then outline, in its order.
std::vector<Span> runs_of(const int16_t *pts) {
  struct Recorder {
    std::vector<Span> spans;
    void span(int y, int x0, int x1) { spans.push_back({y, x0, x1}); }
  } recorder;
  graph::raster::fill_polygon(4, pts, recorder);
  for (int i = 0; i < 4; i++) {
    int j = (i + 1) % 4;
    graph::raster::draw_line(pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1], recorder);
  }
  return recorder.spans;
}

// The pixels that fillpoly paints, fill and outline, each counted once.
int64_t painted_pixels(const int16_t *pts) {
  static uint8_t mask[graph::kWidth * graph::kHeight];
  std::memset(mask, 0, sizeof mask);
  struct Marker {
    void span(int y, int x0, int x1) { std::memset(mask + y * graph::kWidth + x0, 1, x1 - x0 + 1); }
  } marker;
  graph::raster::fill_polygon(4, pts, marker);
  for (int i = 0; i < 4; i++) {
    int j = (i + 1) % 4;
    graph::raster::draw_line(pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1], marker);
  }
  int64_t n = 0;
  for (uint8_t m : mask) n += m;
  return n;
}

// The floor of a quad drawn run by run: the same runs written as the page
// does (memset, one store for a single pixel), their places already known.
void write_runs(const std::vector<Span> &runs) {
  static uint8_t page[graph::kWidth * graph::kHeight];
  for (const Span &s : runs) {
    uint8_t *first = page + s.y * graph::kWidth + s.x0;
    if (s.x0 == s.x1) {
      *first = 1;
    } else {
      std::memset(first, 1, s.x1 - s.x0 + 1);
    }
  }
  benchmark::ClobberMemory();
}

const bool registered = [] {
  for (const Quad &q : kQuads) {
    const int64_t pixels = painted_pixels(q.pts);
    std::string name = std::string("BM_Fillpoly/") + q.name;
    figures::add(name, {figures::times([&q] {
                          fillpoly(4, q.pts);
                          benchmark::ClobberMemory();
                        }),
                        pixels, [] {
                          scene::start();
                          setcolor(2);
                        }});
    std::string runs = std::string("BM_MemsetRuns/") + q.name;
    figures::add(runs, {figures::times([spans = runs_of(q.pts)] { write_runs(spans); }), pixels});
    figures::compare(name, "BM_MemsetPage", figures::Per::item, q.goal);
    figures::compare(runs, "BM_MemsetPage", figures::Per::item, 0);
    figures::compare(name, runs, figures::Per::call, 0);
    if (q.visible_part)
      figures::compare(name, std::string("BM_Fillpoly/") + q.visible_part, figures::Per::call, 1.05);
  }
  figures::compare("BM_Fillpoly/mostly_off", "BM_Fillpoly/mostly_off_part", figures::Per::call, 0);
  return true;
}();

}  // namespace
