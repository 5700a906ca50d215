// The page as window pixels: the colours, the stretch to any window size and
// the rows redrawn after a change, and where the picture sits in the window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ega_palette.h"
#include "platform/host/display.h"
#include "platform/window/layout.h"
#include "platform/window/page_pixels.h"

namespace {

using host::kHeight;
using host::kWidth;
using window::RowSpan;

// Marks pixels nobody wrote. Its top byte is 0x12 while every colour here has 0xFF there, so no
// drawn pixel can be mistaken for it.
constexpr std::uint32_t kUntouched = 0x12345678;

// Works out the expected pixel from the palette separately from the code under test: opaque alpha,
// then red, green and blue, so index 1 is 0xFF0000AA.
std::uint32_t colour(int index) {
  const std::uint8_t *c = ega::kPalette[index];
  return 0xFF000000u + c[0] * 65536u + c[1] * 256u + c[2];
}

// A page with every colour in stripes and a few single odd pixels.
std::vector<std::uint8_t> test_page() {
  // Stripes are 7 pixels wide and 5 high, so the pixel at (7, 5) has colour 2. Three corners then
  // get values that differ from their stripe, which shows up a picture shifted or cut at an edge.
  std::vector<std::uint8_t> page(host::kPageBytes);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) page[y * kWidth + x] = static_cast<std::uint8_t>((x / 7 + y / 5) % 16);
  page[0] = 15;
  page[kWidth - 1] = 14;
  page[(kHeight - 1) * kWidth] = 13;
  return page;
}

TEST(PagePixels, EveryColourAtItsPlaceLeavingThePaddingAlone) {
  auto page = test_page();
  // A pitch wider than the page tells pitch and width apart: code that stepped by the width would
  // slant the picture and write into the three spare columns.
  const int pitch = kWidth + 3;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * kHeight, kUntouched);
  window::page_to_argb(page.data(), RowSpan{0, kHeight}, out.data(), pitch);
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) ASSERT_EQ(out[y * pitch + x], colour(page[y * kWidth + x])) << x << "," << y;
    for (int x = kWidth; x < pitch; x++) ASSERT_EQ(out[y * pitch + x], kUntouched);
  }
  // Literal values pin down colour() itself, which otherwise reads the same palette as the code it
  // checks.
  EXPECT_EQ(colour(1), 0xFF0000AAu);
  EXPECT_EQ(colour(6), 0xFFAA5500u);
}

TEST(PagePixels, StrayValuesStayInThePalette) {
  // 0xF1 is outside the 16 colours; only its low four bits count, so it must be drawn as colour 1.
  std::vector<std::uint8_t> page(host::kPageBytes, 0xF1);
  std::vector<std::uint32_t> out(host::kPageBytes);
  window::page_to_argb(page.data(), RowSpan{0, kHeight}, out.data(), kWidth);
  EXPECT_EQ(out[0], colour(1));
}

struct Size {
  int w, h;
};

class Stretch : public testing::TestWithParam<Size> {};

// Each window pixel shows the page pixel under its centre: whole steps give
// equal squares, other sizes stay sharp.
TEST_P(Stretch, EachPixelShowsThePagePixelUnderItsCentre) {
  auto [w, h] = GetParam();
  auto page = test_page();
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, kUntouched);
  RowSpan written = window::page_to_scaled_argb(page.data(), RowSpan{0, kHeight}, w, h, out.data(), w);
  EXPECT_EQ(written.first, 0);
  EXPECT_EQ(written.end, h);
  for (int y = 0; y < h; y++) {
    // The centre of row y lies at y + 0.5. At height 700 rows 0 and 1 map to 0.25 and 0.75, both
    // page row 0; at height 960 rows 0 to 2 show page row 0 and row 3, at 1.28, shows page row 1.
    int sy = static_cast<int>(std::floor((y + 0.5) * kHeight / h));
    for (int x = 0; x < w; x++) {
      int sx = static_cast<int>(std::floor((x + 0.5) * kWidth / w));
      ASSERT_EQ(out[static_cast<std::size_t>(y) * w + x], colour(page[sy * kWidth + sx])) << x << "," << y;
    }
  }
}

// The first two sizes are whole multiples of the page, the others repeat rows or columns unevenly,
// and 333 x 250 is smaller than the page, so some page pixels are skipped.
INSTANTIATE_TEST_SUITE_P(Sizes, Stretch,
                         testing::Values(Size{640, 350}, Size{1280, 700}, Size{640, 480}, Size{1280, 960},
                                         Size{1440, 1080}, Size{1920, 1440}, Size{2560, 1920},
                                         Size{333, 250}));

TEST(Stretch, OnlyTheRowsShowingChangedPageRows) {
  auto page = test_page();
  const int w = 1280, h = 960;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, kUntouched);
  // The span's end is exclusive, so page rows 100 and 101 changed. At height 960 their centres
  // cover window rows 274 to 279, and only those six may be written.
  RowSpan written = window::page_to_scaled_argb(page.data(), RowSpan{100, 102}, w, h, out.data(), w);
  for (int y = 0; y < h; y++) {
    int sy = static_cast<int>(std::floor((y + 0.5) * kHeight / h));
    bool inside = sy >= 100 && sy < 102;
    EXPECT_EQ(y >= written.first && y < written.end, inside) << y;
    // One column stands for the whole row here; the colours themselves are checked by the full
    // stretch above.
    EXPECT_EQ(out[static_cast<std::size_t>(y) * w + 5] != kUntouched, inside) << y;
  }
}

TEST(ChangedRows, FromFirstToLastDifferingRow) {
  auto a = test_page();
  auto b = a;
  EXPECT_TRUE(window::changed_rows(a.data(), b.data()).empty());
  // Flipping a bit in the last column of row 5 makes sure the comparison reaches the end of a row.
  b[5 * kWidth + 639] ^= 1;
  RowSpan one = window::changed_rows(a.data(), b.data());
  EXPECT_EQ(one.first, 5);
  EXPECT_EQ(one.end, 6);
  // Two distant changes give one span from 5 to the page's end, including the equal rows between
  // them.
  b[(kHeight - 1) * kWidth] ^= 1;
  RowSpan two = window::changed_rows(a.data(), b.data());
  EXPECT_EQ(two.first, 5);
  EXPECT_EQ(two.end, kHeight);
}

struct Fit {
  int w, h;
  window::Rect rect;
};

class PictureRect : public testing::TestWithParam<Fit> {};

TEST_P(PictureRect, LargestFourByThreeCentred) {
  EXPECT_EQ(window::picture_rect(GetParam().w, GetParam().h), GetParam().rect);
}

// For 1920 x 1080 the height limits the picture: 1080 * 4 / 3 = 1440 wide, leaving (1920 - 1440) /
// 2 = 240 on the left. At 641 x 480 the odd spare column goes to the right, and an empty window
// gives an empty rectangle.
INSTANTIATE_TEST_SUITE_P(Windows, PictureRect,
                         testing::Values(Fit{1280, 960, {0, 0, 1280, 960}}, Fit{1920, 1080, {240, 0, 1440, 1080}},
                                         Fit{800, 1000, {0, 200, 800, 600}}, Fit{641, 480, {0, 0, 640, 480}},
                                         Fit{0, 0, {0, 0, 0, 0}}));

// One step is 640 x 480 and the tighter direction decides: 1920 x 1053 holds three steps across
// but only two down, so the scale is 2.
TEST(DefaultScale, WholeStepsThatFitTheDesktop) {
  EXPECT_EQ(window::default_scale(1280, 1024), 2);
  EXPECT_EQ(window::default_scale(1920, 1053), 2);   // a panel takes some height
  EXPECT_EQ(window::default_scale(3840, 2160), 4);
  EXPECT_EQ(window::default_scale(1024, 768), 1);
  EXPECT_EQ(window::default_scale(600, 400), 1);     // never below one step
}

}  // namespace
