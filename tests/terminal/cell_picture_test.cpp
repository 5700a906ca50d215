// The picture's place on the terminal and the rule that keeps thin lines
// when the page is scaled down to cells.
#include "platform/terminal/cell_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using terminal::CellPicture;
using terminal::fit_picture;
using terminal::Layout;

constexpr int kW = 640, kH = 350;

struct FitCase {
  int cols, rows;
  Layout expected;
};

TEST(FitPicture, LargestFourByThreeAreaCentred) {
  const FitCase cases[] = {
      {80, 24, {80, 24, 8, 0, 64, 24}},      // rows limit: 64 x 48 half-cell pixels
      {200, 60, {200, 60, 20, 0, 160, 60}},
      {80, 50, {80, 50, 0, 10, 80, 30}},     // columns limit
      {81, 24, {81, 24, 8, 0, 64, 24}},
      {3, 1, {3, 1, 0, 0, 3, 1}},            // the smallest picture
      {2, 10, {2, 10, 0, 0, 0, 0}},          // too narrow: nothing drawn
      {1000, 300, {1000, 300, 180, 30, 640, 240}},  // no larger than a cell per page column
      {65535, 65535, {65535, 65535, 32447, 32647, 640, 240}},
      {0, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const FitCase &c : cases) EXPECT_EQ(fit_picture(c.cols, c.rows), c.expected) << c.cols << "x" << c.rows;
}

TEST(RarestColour, WinsOverBlackAndOverCommonerColours) {
  const std::uint32_t page[16] = {100000, 5000, 640, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9000};
  const std::uint32_t tied[16] = {100, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
  EXPECT_EQ(terminal::rarest_colour(1u << 0, page), 0);
  EXPECT_EQ(terminal::rarest_colour(1u << 0 | 1u << 15, page), 15);   // anything beats black
  EXPECT_EQ(terminal::rarest_colour(1u << 1 | 1u << 15, page), 1);
  EXPECT_EQ(terminal::rarest_colour(1u << 1 | 1u << 2 | 1u << 15, page), 2);
  EXPECT_EQ(terminal::rarest_colour(1u << 2 | 1u << 15, tied), 2);      // ties: lower index
}

// The last picture pixel whose share of the page starts at or before page
// pixel `at` (shares are even splits, rounded down): the one that shows it.
int shown_by(int at, int picture, int page) {
  int r = 0;
  while (r + 1 < picture && static_cast<long>(r + 1) * page / picture <= at) r++;
  return r;
}

// Picture pixel (x, y) of a reduced picture: half-cell rows.
int picture_pixel(const CellPicture &p, const Layout &l, int x, int y) {
  std::uint8_t cell = p.cells()[(y / 2) * l.width + x];
  return (y & 1) ? terminal::cell_bottom(cell) : terminal::cell_top(cell);
}

// The horizon (row 205, colour 1) between a white area above and black
// below, and a blue box with a one-pixel green outline, as the scene draws
// them: at every terminal size each of these lines shows wherever it lies.
TEST(CellPicture, ThinLinesShowAtEverySize) {
  std::vector<std::uint8_t> page(kW * kH, 0);
  std::memset(page.data(), 15, 150 * kW);  // a white area well above the horizon
  std::memset(page.data() + 205 * kW, 1, kW);
  for (int y = 250; y <= 300; y++)
    for (int x = 483; x <= 581; x++) page[y * kW + x] = (y == 250 || y == 300 || x == 483 || x == 581) ? 2 : 1;

  // Terminals where the rows limit the picture, then where the columns do.
  // From four rows on, the horizon's picture pixels reach neither the white
  // area nor the box.
  std::vector<Layout> layouts;
  for (int rows = 4; rows <= 200; rows += rows < 100 ? 1 : 10) layouts.push_back(fit_picture(1000, rows));
  for (int cols = 11; cols <= 700; cols += cols < 400 ? 3 : 25) layouts.push_back(fit_picture(cols, 1000));
  CellPicture picture(kW, kH);
  for (const Layout &l : layouts) {
    picture.set_layout(l);
    picture.reduce(page.data());
    const int cols = l.cols, rows = l.rows;
    auto px = [&](int page_x) { return shown_by(page_x, l.width, kW); };
    auto py = [&](int page_y) { return shown_by(page_y, 2 * l.height, kH); };
    for (int x = 0; x < l.width; x++)
      ASSERT_EQ(picture_pixel(picture, l, x, py(205)), 1) << cols << "x" << rows << " column " << x;
    ASSERT_EQ(picture_pixel(picture, l, px(483), py(275)), 2) << cols << "x" << rows;
    ASSERT_EQ(picture_pixel(picture, l, px(581), py(275)), 2) << cols << "x" << rows;
    ASSERT_EQ(picture_pixel(picture, l, px(530), py(250)), 2) << cols << "x" << rows;
    ASSERT_EQ(picture_pixel(picture, l, px(530), py(300)), 2) << cols << "x" << rows;
    ASSERT_EQ(picture_pixel(picture, l, 0, 0), 15) << cols << "x" << rows;
    ASSERT_EQ(picture_pixel(picture, l, 0, 2 * l.height - 1), 0) << cols << "x" << rows;
  }
}

// Where the picture has more rows than the page, page rows repeat and none
// is lost or read past.
TEST(CellPicture, TallerThanThePageRepeatsRows) {
  std::vector<std::uint8_t> page(kW * kH, 0);
  page[205 * kW + 639] = 4;  // the last pixel of the horizon row
  page[349 * kW + 639] = 6;  // the page's last pixel
  CellPicture picture(kW, kH);
  Layout l = fit_picture(1000, 400);  // 640 x 480 picture pixels
  ASSERT_GT(2 * l.height, kH);
  picture.set_layout(l);
  picture.reduce(page.data());
  EXPECT_EQ(picture_pixel(picture, l, l.width - 1, 2 * l.height - 1), 6);
  EXPECT_EQ(picture_pixel(picture, l, l.width - 1, shown_by(205, 2 * l.height, kH)), 4);
  EXPECT_EQ(picture_pixel(picture, l, l.width - 1, shown_by(205, 2 * l.height, kH) + 2), 0);
  EXPECT_EQ(picture_pixel(picture, l, l.width - 2, 2 * l.height - 1), 0);
}

}  // namespace
