// The line and fill rules against plain reference definitions, on small
// pictures and on random shapes with corners anywhere in the 16-bit range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/raster.h"
#include "tests/raster_reference.h"

namespace {

constexpr int W = graph::kWidth, H = graph::kHeight;

// The sink handed to the rasteriser, which reports each run of pixels through span() with both
// ends included. The assertion comes before the write, so a span off the page fails the test
// without touching memory outside px.
struct Mask {
  std::vector<uint8_t> px = std::vector<uint8_t>(W * H, 0);
  int spans = 0;
  void span(int y, int x0, int x1) {
    ASSERT_TRUE(y >= 0 && y < H && x0 >= 0 && x0 <= x1 && x1 < W) << y << " " << x0 << " " << x1;
    spans++;
    for (int x = x0; x <= x1; x++) px[y * W + x] = 1;
  }
  bool at(int x, int y) const { return px[y * W + x] != 0; }
  // The top-left w x h corner as rows of '#' and '.'.
  std::string corner(int w, int h) const {
    std::string s;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) s += at(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

Mask fill(std::vector<int16_t> pts) {
  Mask m;
  graph::raster::fill_polygon(static_cast<int>(pts.size() / 2), pts.data(), m);
  return m;
}

Mask line(int x1, int y1, int x2, int y2) {
  Mask m;
  graph::raster::draw_line(x1, y1, x2, y2, m);
  return m;
}

// The reference sets bytes in px directly, so spans stays 0 here and only the pixels can be
// compared.
Mask reference_line(int x1, int y1, int x2, int y2) {
  Mask m;
  raster_reference::line(x1, y1, x2, y2, m.px.data());
  return m;
}

Mask reference_fill(const std::vector<int16_t> &pts) {
  Mask m;
  raster_reference::fill(pts.data(), static_cast<int>(pts.size() / 2), m.px.data());
  return m;
}

int differences(const Mask &a, const Mask &b) {
  if (a.px == b.px) return 0;  // the usual case, compared at memcmp speed
  int d = 0;
  for (int i = 0; i < W * H; i++) d += a.px[i] != b.px[i];
  return d;
}

TEST(Line, DrawsBothEndPointsAndClipsToThePage) {
  // Halves round toward +y: the exact rows are 0, 0.5, 1, 1.5, 2.
  EXPECT_EQ(line(0, 0, 4, 2).corner(6, 4),
            "#.....\n"
            ".##...\n"
            "...##.\n"
            "......\n");
  // The end point x = 640 is one past the last column, so clipping must leave exactly columns 0 to
  // 639.
  Mask horizon = line(0, 205, 640, 205);
  int lit = 0;
  for (int x = 0; x < W; x++) lit += horizon.at(x, 205);
  EXPECT_EQ(lit, 640);
  EXPECT_EQ(line(3, 1, 3, 1).corner(5, 3), ".....\n...#.\n.....\n");
  // Wholly left of the page: the sink must not be called at all.
  EXPECT_EQ(line(-10, -10, -1, 400).spans, 0);
}

// Where random corners are drawn from: x in [x_lo, x_hi], y in [y_lo, y_hi].
struct Spread {
  int x_lo, x_hi, y_lo, y_hi;
};
constexpr Spread kNear = {-80, 720, -40, 390};             // on the page or just past it
constexpr Spread kAround = {-2000, 2600, -1500, 1800};     // most edges cross a side of the page
constexpr Spread kAnywhere = {-32768, 32767, -32768, 32767};

int16_t pick(std::mt19937 &rng, int lo, int hi) {
  return static_cast<int16_t>(std::uniform_int_distribution<int>(lo, hi)(rng));
}

TEST(Line, IsTheSameInBothDirectionsAndMatchesTheReference) {
  // Lines that lie on the page, that reach far past it, that enter and leave
  // it across its sides (where the steps beside it are skipped), and flat
  // ones drawn a run at a time, crossing the top and bottom.
  struct Case {
    const char *what;
    Spread from, to;
    bool flat;  // |dy| at most |dx| / 4
  };
  const Case cases[] = {
      {"near", kNear, kNear, false},
      {"one end anywhere", kAnywhere, kNear, false},
      {"across the sides", kAround, kAround, false},
      {"flat, across the top and bottom", kAround, kAround, true},
      {"flat, one end anywhere", kAnywhere, kNear, true},
      {"anywhere", kAnywhere, kAnywhere, false},
  };
  std::mt19937 rng(7);
  for (const Case &c : cases) {
    for (int i = 0; i < 300; i++) {
      int x1 = pick(rng, c.from.x_lo, c.from.x_hi), y1 = pick(rng, c.from.y_lo, c.from.y_hi);
      int x2 = pick(rng, c.to.x_lo, c.to.x_hi), y2 = pick(rng, c.to.y_lo, c.to.y_hi);
      if (c.flat) {
        int rise = std::abs(x2 - x1) / 4;
        y2 = std::clamp(y1 + pick(rng, -rise, rise), -32768, 32767);
      }
      Mask forward = line(x1, y1, x2, y2);
      ASSERT_EQ(differences(forward, reference_line(x1, y1, x2, y2)), 0)
          << c.what << ": " << x1 << "," << y1 << " " << x2 << "," << y2;
      ASSERT_EQ(differences(forward, line(x2, y2, x1, y1)), 0) << c.what;
    }
  }
}

TEST(Line, CrossingASideOfThePageMatchesTheReference) {
  // Every short line from just inside a side of the page to just outside it,
  // at every slope: the last or first step on the page falls on every place
  // of the rounding, so an off-by-one where the steps beside the page are
  // cut off, or where a run ends at the side, shows.
  Mask got, want;
  for (int side = 0; side < 4; side++) {
    for (int in = 0; in < 20; in++) {
      for (int out = 1; out <= 20; out++) {
        for (int across = -30; across <= 30; across++) {
          // Along the axis through the side: from `in` inside to `out` outside.
          int a1 = side % 2 ? in : (side < 2 ? W : H) - 1 - in;
          int a2 = side % 2 ? -out : (side < 2 ? W : H) - 1 + out;
          int b1 = side < 2 ? 170 : 320, b2 = b1 + across;
          int x1 = side < 2 ? a1 : b1, y1 = side < 2 ? b1 : a1;
          int x2 = side < 2 ? a2 : b2, y2 = side < 2 ? b2 : a2;
          graph::raster::draw_line(x1, y1, x2, y2, got);
          raster_reference::line(x1, y1, x2, y2, want.px.data());
          // Only the line's box is compared and cleared again.
          int x_lo = std::max(0, std::min(x1, x2)), x_hi = std::min(W - 1, std::max(x1, x2));
          int y_lo = std::max(0, std::min(y1, y2)), y_hi = std::min(H - 1, std::max(y1, y2));
          for (int y = y_lo; y <= y_hi; y++) {
            for (int x = x_lo; x <= x_hi; x++) {
              ASSERT_EQ(got.at(x, y), want.at(x, y))
                  << "at " << x << "," << y << " of " << x1 << "," << y1 << " " << x2 << "," << y2;
              got.px[y * W + x] = want.px[y * W + x] = 0;
            }
          }
        }
      }
    }
  }
}

TEST(Line, FlatLinesOfOneTwoAndThreeRunsMatchTheReference) {
  // A flat line is drawn a run at a time, and one that holds one or two runs
  // on the page takes a shorter way than longer ones: every short flat line,
  // whole or cut by a side, at every length and rise that gives it one to
  // four runs, is compared, in its box only.
  Mask got, want;
  for (int x1 : {-60, -13, -1, 0, 5, 560, 601, 630}) {
    for (int length = 4; length <= 90; length++) {
      for (int rise : {-3, -2, -1, 1, 2, 3}) {
        int x2 = x1 + length, y1 = 100, y2 = y1 + rise;
        graph::raster::draw_line(x1, y1, x2, y2, got);
        raster_reference::line(x1, y1, x2, y2, want.px.data());
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); y++) {
          for (int x = std::max(0, x1); x <= std::min(W - 1, x2); x++) {
            ASSERT_EQ(got.at(x, y), want.at(x, y)) << "at " << x << "," << y << " of " << x1 << "," << y1 << " " << x2
                                                   << "," << y2;
            got.px[y * W + x] = want.px[y * W + x] = 0;
          }
        }
      }
    }
  }
}

// On row 0 the crossings are x = 0 and 4. Pixel 0 is in because a crossing lies on it, pixel 4
// because one lies to its left; pixel 5 has two to its left and is out.
TEST(Fill, SquareFillsItsTopAndLeftEdgesNotItsBottomRow) {
  // Rows 0..3 of a square from y 0 to 4; row 4 is the outline's.
  EXPECT_EQ(fill({0, 0, 4, 0, 4, 4, 0, 4}).corner(6, 6),
            "#####.\n"
            "#####.\n"
            "#####.\n"
            "#####.\n"
            "......\n"
            "......\n");
}

// On row 3 both diagonals cross at x = 3, so no pixel has an odd count to its left; the one pixel
// is lit only because a crossing lies exactly on it.
TEST(Fill, SelfCrossingQuadFillsBothLobesOnce) {
  // A bow tie: corners behind the camera give such quads.
  EXPECT_EQ(fill({0, 0, 6, 0, 0, 6, 6, 6}).corner(8, 7),
            "#######.\n"
            ".#####..\n"
            "..###...\n"
            "...#....\n"
            "..###...\n"
            ".#####..\n"
            "........\n");
}

TEST(Fill, DegenerateQuadsFillNothingOrALine) {
  EXPECT_EQ(fill({5, 5, 5, 5, 5, 5, 5, 5}).spans, 0);
  EXPECT_EQ(fill({0, 3, 9, 3, 4, 3, 1, 3}).spans, 0);  // all on one row
  EXPECT_EQ(differences(fill({2, 0, 2, 9, 2, 4, 2, 1}), reference_fill({2, 0, 2, 9, 2, 4, 2, 1})), 0);
}

TEST(Fill, CornersFarOffThePageFillOnlyTheVisiblePart) {
  Mask whole = fill({-32768, -32768, 32767, -32768, 32767, 32767, -32768, 32767});
  // One span per row, already cut to the page.
  EXPECT_EQ(whole.spans, H);
  for (int i = 0; i < W * H; i++) ASSERT_TRUE(whole.px[i]);
  std::vector<int16_t> sliver = {30000, 100, 30000, 101, -32768, 250, -32768, 100};
  EXPECT_EQ(differences(fill(sliver), reference_fill(sliver)), 0);
}

TEST(Fill, RandomPolygonsMatchTheReference) {
  // Quads on the page, with corners far past it, and with edges crossing its
  // sides (where rows beside the page are skipped and whole rows filled
  // without stepping); slivers steeper than a page width a row; polygons of
  // up to 16 corners, whose rows hold more than two crossings.
  struct Case {
    const char *what;
    Spread spread;
    int corners;     // 0: 3 to 16
    bool one_far;    // one corner anywhere in the 16-bit range
    bool sliver;     // a band a few rows high from far left to far right
  };
  const Case cases[] = {
      {"near", kNear, 4, false, false},
      {"a corner anywhere", kNear, 4, true, false},
      {"across the sides", kAround, 4, false, false},
      {"anywhere", kAnywhere, 4, false, false},
      {"slivers", kNear, 4, false, true},
      {"many corners across the sides", kAround, 0, false, false},
  };
  std::mt19937 rng(11);
  for (const Case &c : cases) {
    for (int i = 0; i < 40; i++) {
      int n = c.corners ? c.corners : pick(rng, 3, graph::raster::kMaxPoints);
      std::vector<int16_t> pts(2 * n);
      for (int k = 0; k < n; k++) {
        pts[2 * k] = pick(rng, c.spread.x_lo, c.spread.x_hi);
        pts[2 * k + 1] = pick(rng, c.spread.y_lo, c.spread.y_hi);
      }
      if (c.one_far) {
        pts[0] = pick(rng, -32768, 32767);
        pts[1] = pick(rng, -32768, 32767);
      }
      if (c.sliver) {
        int16_t left = pick(rng, -32768, -1000), right = pick(rng, 1640, 32767);
        int16_t y = pick(rng, -20, 360), rise = pick(rng, -400, 400), high = pick(rng, 1, 12);
        pts = {left, y, right, static_cast<int16_t>(y + rise), right, static_cast<int16_t>(y + rise + high),
               left, static_cast<int16_t>(y + high)};
      }
      std::string corners;
      for (int k = 0; k < n; k++)
        corners += " " + std::to_string(pts[2 * k]) + "," + std::to_string(pts[2 * k + 1]);
      ASSERT_EQ(differences(fill(pts), reference_fill(pts)), 0) << c.what << ":" << corners;
    }
  }
}

}  // namespace
