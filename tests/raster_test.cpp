// The line and fill rules against plain reference definitions, on small
// pictures and on random shapes with corners anywhere in the 16-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "tests/raster_reference.h"

namespace {

// The reference writes into a mask with its own 640 by 350 page, so these sizes must equal it, or
// its rows would land in the wrong place or past the end of the vector.
constexpr int W = raster::kWidth, H = raster::kHeight;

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

// Corners are given flat as x, y, x, y, so eight numbers make a quad.
Mask fill(std::vector<int16_t> pts) {
  Mask m;
  raster::fill_polygon(static_cast<int>(pts.size() / 2), pts.data(), m);
  return m;
}

Mask line(int x1, int y1, int x2, int y2) {
  Mask m;
  raster::draw_line(x1, y1, x2, y2, m);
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

// Compares pixels only: two masks are equal even if a row was delivered in a different number of
// spans.
int differences(const Mask &a, const Mask &b) {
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

TEST(Line, IsTheSameInBothDirectionsAndMatchesTheReference) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> near(-50, 700), far(-32768, 32767);
  for (int i = 0; i < 300; i++) {
    // Every third line starts anywhere in the 16-bit range while its other end stays near the
    // page, which exercises long clipped lines. Halving near gives rows from -25 to 350, just past
    // both edges.
    bool wide = i % 3 == 0;
    int x1 = wide ? far(rng) : near(rng), y1 = wide ? far(rng) : near(rng) / 2;
    int x2 = near(rng), y2 = near(rng) / 2;
    Mask forward = line(x1, y1, x2, y2);
    ASSERT_EQ(differences(forward, reference_line(x1, y1, x2, y2)), 0) << x1 << "," << y1 << " " << x2 << "," << y2;
    ASSERT_EQ(differences(forward, line(x2, y2, x1, y1)), 0);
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

TEST(Fill, RandomQuadsMatchTheReference) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> near(-80, 720), far(-32768, 32767);
  for (int i = 0; i < 60; i++) {
    std::vector<int16_t> pts(8);
    for (int c = 0; c < 8; c++) {
      // In every fourth quad the values 0, 3 and 6 are far: the x of the first corner, the y of
      // the second and the x of the fourth.
      bool wide = (i % 4 == 0) && (c % 3 == 0);
      pts[c] = static_cast<int16_t>(wide ? far(rng) : (c % 2 ? near(rng) / 2 : near(rng)));
    }
    ASSERT_EQ(differences(fill(pts), reference_fill(pts)), 0)
        << pts[0] << "," << pts[1] << " " << pts[2] << "," << pts[3] << " " << pts[4] << "," << pts[5] << " "
        << pts[6] << "," << pts[7];
  }
}

}  // namespace
