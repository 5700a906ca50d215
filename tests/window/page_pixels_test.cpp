// The page as window pixels: the colours, the even and the nearest stretch to
// every window size, the fast conversion against the plain one, the rows
// redrawn after a change, and where the picture sits in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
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

// Every size the window tests show the picture at: one and two whole steps,
// the resized windows, full screen on 1600 x 1080 and 1920 x 1080, the
// smallest window, the page's own size, and smaller than the page.
const Size kSizes[] = {{640, 480},  {1280, 960}, {666, 500}, {700, 525}, {1440, 1080}, {1000, 750},
                       {320, 240},  {640, 350},  {1920, 1440}, {333, 250}, {905, 679}, {1366, 768}};

// The same with pseudo-random pixels over it: edges everywhere, and stray
// values above 15.
std::vector<std::uint8_t> noisy_page(unsigned seed) {
  auto page = test_page();
  std::mt19937 rng(seed);
  for (int i = 0; i < 20000; i++) page[rng() % page.size()] = static_cast<std::uint8_t>(rng());
  return page;
}

std::vector<std::uint32_t> converted(window::Scaler &scaler, const std::vector<std::uint8_t> &page,
                                     window::Isa isa = window::Isa::best) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(scaler.width()) * scaler.height(), kUntouched);
  scaler.convert(page.data(), RowSpan{0, kHeight}, out.data(), scaler.width(), isa);
  return out;
}

class Nearest : public testing::TestWithParam<Size> {};

// Plain nearest neighbour: each window pixel shows the page pixel under its
// centre, so whole steps give equal squares and other sizes stay sharp.
TEST_P(Nearest, EachPixelShowsThePagePixelUnderItsCentre) {
  auto [w, h] = GetParam();
  auto page = test_page();
  window::Scaler scaler;
  ASSERT_TRUE(scaler.resize(w, h, window::Filter::nearest));
  auto out = converted(scaler, page);
  for (int y = 0; y < h; y++) {
    int sy = static_cast<int>(std::floor((y + 0.5) * kHeight / h));
    for (int x = 0; x < w; x++) {
      int sx = static_cast<int>(std::floor((x + 0.5) * kWidth / w));
      ASSERT_EQ(out[static_cast<std::size_t>(y) * w + x], colour(page[sy * kWidth + sx])) << x << "," << y;
    }
  }
}

std::string size_name(const testing::TestParamInfo<Size> &info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Nearest, testing::ValuesIn(kSizes), size_name);

// How a line of page pixels came out along one axis of the window: for each
// page pixel the window pixels in its own colour, and the pixels between two
// neighbours that are in neither colour.
struct Thickness {
  std::vector<int> own, between;
  std::string error;
};

// `seen` are the window pixels along the axis; page pixel i has colour
// `colour_of(i)`, and neighbours differ.
template <class ColourOf>
Thickness thickness(const std::vector<std::uint32_t> &seen, int sources, ColourOf colour_of) {
  Thickness t{std::vector<int>(sources), std::vector<int>(sources), ""};
  int s = 0;
  for (std::size_t i = 0; i < seen.size() && t.error.empty(); i++) {
    std::uint32_t c = seen[i];
    if (c == colour_of(s) && t.between[s] == 0) {
      t.own[s]++;
    } else if (s + 1 < sources && c == colour_of(s + 1)) {
      t.own[++s]++;
    } else if (s + 1 < sources) {
      // Blended: every channel between the two colours, and not both ends.
      std::uint32_t a = colour_of(s), b = colour_of(s + 1);
      for (int shift = 0; shift < 32; shift += 8) {
        int ca = a >> shift & 255, cb = b >> shift & 255, cc = c >> shift & 255;
        if (cc < std::min(ca, cb) || cc > std::max(ca, cb)) t.error = "pixel " + std::to_string(i) + " is no blend";
      }
      t.between[s]++;
    } else {
      t.error = "pixel " + std::to_string(i) + " past the last page pixel";
    }
  }
  if (t.error.empty() && s != sources - 1) t.error = "ended at page pixel " + std::to_string(s);
  return t;
}

// Colours that differ from their neighbours in every channel.
std::uint32_t line_colour(int i) {
  static const int cycle[] = {1, 14, 4, 11, 15, 0};
  return colour(cycle[i % 6]);
}

void expect_even(const Thickness &t, int sources, int outputs, const std::string &what) {
  ASSERT_EQ(t.error, "") << what;
  const int n = outputs / sources;
  for (int i = 0; i < sources; i++) {
    bool end = i == 0 || i == sources - 1;  // the picture's edges may keep one more
    if (end) {
      EXPECT_TRUE(t.own[i] == n || t.own[i] == n + 1) << what << ": page pixel " << i << " has " << t.own[i];
    } else {
      EXPECT_EQ(t.own[i], n) << what << ": page pixel " << i;
    }
    EXPECT_LE(t.between[i], 1) << what << ": after page pixel " << i;
    if (outputs % sources == 0) {
      EXPECT_EQ(t.between[i], 0) << what << ": whole steps blend nothing";
    }
  }
}

class Even : public testing::TestWithParam<Size> {};

// Lines of one page pixel come out equally thick everywhere: each page row
// (and column) has the same number of window rows in its own colour, with at
// most one blended row between neighbours.
TEST_P(Even, EveryPageRowAndColumnTheSameThickness) {
  auto [w, h] = GetParam();
  if (w < kWidth || h < kHeight) GTEST_SKIP() << "smaller than the page: nearest";
  window::Scaler scaler;
  ASSERT_TRUE(scaler.resize(w, h, window::Filter::even));
  std::vector<std::uint8_t> rows(host::kPageBytes), columns(host::kPageBytes);
  static const std::uint8_t cycle[] = {1, 14, 4, 11, 15, 0};
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      rows[y * kWidth + x] = cycle[y % 6];
      columns[y * kWidth + x] = cycle[x % 6];
    }
  auto down = converted(scaler, rows), across = converted(scaler, columns);
  for (int x : {0, w / 3, w - 1}) {
    std::vector<std::uint32_t> seen;
    for (int y = 0; y < h; y++) seen.push_back(down[static_cast<std::size_t>(y) * w + x]);
    expect_even(thickness(seen, kHeight, line_colour), kHeight, h, "rows at x " + std::to_string(x));
  }
  for (int y : {0, h / 2, h - 1}) {
    std::vector<std::uint32_t> seen(across.begin() + static_cast<std::ptrdiff_t>(y) * w,
                                    across.begin() + static_cast<std::ptrdiff_t>(y + 1) * w);
    expect_even(thickness(seen, kWidth, line_colour), kWidth, w, "columns at y " + std::to_string(y));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Even, testing::ValuesIn(kSizes), size_name);

TEST(Even, NearestNeighbourWouldFailTheThicknessRule) {
  // 350 rows into 960 by nearest neighbour: 2 or 3 rows each, which the rule
  // above must see.
  window::Scaler scaler;
  ASSERT_TRUE(scaler.resize(1280, 960, window::Filter::nearest));
  std::vector<std::uint8_t> rows(host::kPageBytes);
  static const std::uint8_t cycle[] = {1, 14, 4, 11, 15, 0};
  for (int y = 0; y < kHeight; y++) std::memset(&rows[y * kWidth], cycle[y % 6], kWidth);
  auto down = converted(scaler, rows);
  std::vector<std::uint32_t> seen;
  for (int y = 0; y < 960; y++) seen.push_back(down[static_cast<std::size_t>(y) * 1280]);
  Thickness t = thickness(seen, kHeight, line_colour);
  ASSERT_EQ(t.error, "");
  EXPECT_NE(*std::min_element(t.own.begin() + 1, t.own.end() - 1), *std::max_element(t.own.begin() + 1, t.own.end() - 1));
}

// The obviously right conversion: every window pixel from the taps, across
// first (rounded), then down.
std::vector<std::uint32_t> plain(const window::Scaler &scaler, const std::vector<std::uint8_t> &page) {
  const int w = scaler.width(), h = scaler.height();
  auto pixel = [&](int sx, int sy) { return colour(page[sy * kWidth + sx] & 15); };
  auto across = [&](int x, int sy) {
    window::Tap t = scaler.across()[x];
    return t.weight ? window::blend(pixel(t.source, sy), pixel(t.source + 1, sy), t.weight) : pixel(t.source, sy);
  };
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; y++) {
    window::Tap t = scaler.down()[y];
    for (int x = 0; x < w; x++) {
      std::uint32_t c = across(x, t.source);
      out[static_cast<std::size_t>(y) * w + x] = t.weight ? window::blend(c, across(x, t.source + 1), t.weight) : c;
    }
  }
  return out;
}

TEST(Blend, EachChannelRoundedOnItsOwn) {
  // 0xAA * 3/4 + 0x55 / 4 = 148.75, 0xFF / 4 = 63.75, 0xFF * 3/4 = 191.25;
  // 0xFF / 2 = 127.5, rounded up.
  EXPECT_EQ(window::blend(0xFFAA00FFu, 0xFF55FF00u, 64), 0xFF9540BFu);
  EXPECT_EQ(window::blend(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF808080u);
  EXPECT_EQ(window::blend(0xFF123456u, 0xFF123456u, 77), 0xFF123456u);
}

struct Isas {
  window::Isa isa;
  const char *name;
};

class FastConversion : public testing::TestWithParam<std::tuple<Size, window::Filter, Isas>> {};

// The table-widened, vectorised conversion gives what the plain one gives,
// whole and for changed rows only: rows that show no changed page row are
// left alone, and every row that does is written.
TEST_P(FastConversion, SameAsThePlainOneWholeAndInPart) {
  auto [size, filter, isa] = GetParam();
  if (!window::isa_available(isa.isa)) GTEST_SKIP() << isa.name << " not on this processor";
  window::Scaler scaler;
  ASSERT_TRUE(scaler.resize(size.w, size.h, filter));
  auto before = noisy_page(1), after = noisy_page(2);
  // In a larger surface, one pixel off its alignment.
  const int pitch = size.w + 7;
  std::vector<std::uint32_t> surface(static_cast<std::size_t>(pitch) * (size.h + 1), kUntouched);
  std::uint32_t *area = surface.data() + 1;
  RowSpan all = scaler.convert(before.data(), RowSpan{0, kHeight}, area, pitch, isa.isa);
  EXPECT_EQ(all.first, 0);
  EXPECT_EQ(all.end, size.h);
  auto expect_shows = [&](const std::vector<std::uint8_t> &page, const std::string &what) {
    auto want = plain(scaler, page);
    for (int y = 0; y < size.h; y++)
      for (int x = 0; x < size.w; x++)
        ASSERT_EQ(area[static_cast<std::ptrdiff_t>(y) * pitch + x], want[static_cast<std::size_t>(y) * size.w + x])
            << what << " at " << x << "," << y;
    for (int y = 0; y < size.h; y++)
      for (int x = size.w; x < pitch - 1; x++) ASSERT_EQ(area[static_cast<std::ptrdiff_t>(y) * pitch + x], kUntouched);
  };
  expect_shows(before, "whole");
  for (RowSpan change : {RowSpan{0, 1}, RowSpan{100, 102}, RowSpan{349, 350}, RowSpan{1, 349}}) {
    auto page = before;
    std::memcpy(page.data() + change.first * kWidth, after.data() + change.first * kWidth,
                static_cast<std::size_t>(change.end - change.first) * kWidth);
    RowSpan written = scaler.convert(page.data(), change, area, pitch, isa.isa);
    std::string what = "rows " + std::to_string(change.first) + "-" + std::to_string(change.end);
    expect_shows(page, what);
    // Exactly the area rows that show a changed page row.
    for (int y = 0; y < size.h; y++) {
      window::Tap t = scaler.down()[y];
      bool shows = (t.source >= change.first && t.source < change.end) ||
                   (t.weight > 0 && t.source + 1 >= change.first && t.source + 1 < change.end);
      EXPECT_EQ(y >= written.first && y < written.end, shows) << what << ", area row " << y;
    }
    scaler.convert(before.data(), change, area, pitch, isa.isa);
  }
  // A change in some columns only: converting just those leaves the area
  // as a whole conversion would, and every area pixel that changed lies in
  // area_columns, whose first and last columns show a changed one.
  const auto shown_before = plain(scaler, before);
  for (RowSpan columns : {RowSpan{0, 1}, RowSpan{31, 33}, RowSpan{300, 301}, RowSpan{639, 640}, RowSpan{100, 400}}) {
    const RowSpan rows{100, 140};
    auto page = before;
    for (int y = rows.first; y < rows.end; y++)
      for (int x = columns.first; x < columns.end; x++) page[y * kWidth + x] = static_cast<std::uint8_t>(page[y * kWidth + x] ^ 5);
    const std::string what = "columns " + std::to_string(columns.first) + "-" + std::to_string(columns.end);
    const RowSpan written = scaler.convert(page.data(), rows, area, pitch, isa.isa, columns);
    expect_shows(page, what);
    const RowSpan across = scaler.area_columns(columns);
    const auto shown_after = plain(scaler, page);
    for (int y = 0; y < size.h; y++) {
      for (int x = 0; x < size.w; x++) {
        const std::size_t i = static_cast<std::size_t>(y) * size.w + x;
        if (shown_after[i] == shown_before[i]) continue;
        ASSERT_TRUE(y >= written.first && y < written.end && x >= across.first && x < across.end)
            << what << ": area pixel " << x << "," << y << " changed outside";
      }
    }
    // Smaller than the page, a changed column may show nowhere.
    if (size.w >= kWidth) {
      EXPECT_FALSE(across.empty()) << what;
    }
    for (int x : across.empty() ? std::vector<int>{} : std::vector<int>{across.first, across.end - 1}) {
      const window::Tap t = scaler.across()[static_cast<std::size_t>(x)];
      const bool shows = (t.source >= columns.first && t.source < columns.end) ||
                         (t.weight > 0 && t.source + 1 >= columns.first && t.source + 1 < columns.end);
      EXPECT_TRUE(shows) << what << ": area column " << x << " shows none of them";
    }
    scaler.convert(before.data(), rows, area, pitch, isa.isa);
  }
  // Rows repeated in bands, as a picture's sky and ground repeat them.
  auto banded = noisy_page(3);
  for (int y = 0; y < kHeight; y++)
    if (y % 7) std::memcpy(banded.data() + y * kWidth, banded.data() + (y - y % 7) * kWidth, kWidth);
  scaler.convert(banded.data(), RowSpan{0, kHeight}, area, pitch, isa.isa);
  expect_shows(banded, "rows repeated");
  auto part = banded;
  std::memcpy(part.data() + 100 * kWidth, after.data() + 100 * kWidth, kWidth);
  scaler.convert(part.data(), RowSpan{100, 106}, area, pitch, isa.isa);
  expect_shows(part, "rows repeated, in part");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FastConversion,
    testing::Combine(testing::ValuesIn(kSizes), testing::Values(window::Filter::even, window::Filter::nearest),
                     testing::Values(Isas{window::Isa::portable, "portable"}, Isas{window::Isa::sse2, "sse2"},
                                     Isas{window::Isa::avx2, "avx2"})),
    [](const auto &info) {
      Size s = std::get<0>(info.param);
      return std::to_string(s.w) + "x" + std::to_string(s.h) +
             (std::get<1>(info.param) == window::Filter::even ? "Even" : "Nearest") + std::get<2>(info.param).name;
    });

// Changed rows in runs, in order: rows a few apart join one run, and the
// number of runs has a cap, the last run then reaching to the last change.
TEST(ChangedRows, RunsOfDifferingRows) {
  auto a = test_page();
  auto b = a;
  EXPECT_TRUE(window::changed_rows(a.data(), b.data()).empty());
  auto change = [&](int row) { b[row * kWidth + 639] ^= 1; };
  auto runs = [&] {
    std::vector<std::pair<int, int>> v;
    window::RowRuns r = window::changed_rows(a.data(), b.data());
    for (int i = 0; i < r.count; i++) v.emplace_back(r.runs[i].first, r.runs[i].end);
    return v;
  };
  change(5);
  EXPECT_EQ(runs(), (std::vector<std::pair<int, int>>{{5, 6}}));
  change(kHeight - 1);
  change(8);  // 3 rows on: the same run
  EXPECT_EQ(runs(), (std::vector<std::pair<int, int>>{{5, 9}, {kHeight - 1, kHeight}}));
  // Each run knows the columns its rows differ in, from the first to the last.
  b[6 * kWidth + 9] ^= 1;
  b[6 * kWidth + 17] ^= 1;
  const window::RowRuns told_columns = window::changed_rows(a.data(), b.data());
  ASSERT_EQ(told_columns.count, 2);
  EXPECT_EQ(told_columns.columns[0].first, 9);
  EXPECT_EQ(told_columns.columns[0].end, kWidth);
  EXPECT_EQ(told_columns.columns[1].first, kWidth - 1);
  b[6 * kWidth + 9] ^= 1;
  b[6 * kWidth + 17] ^= 1;
  b[(kHeight - 1) * kWidth + 639] ^= 1;
  b[(kHeight - 1) * kWidth + 8] ^= 1;  // the first byte of a word
  b[(kHeight - 1) * kWidth + 15] ^= 1;  // and the last of it
  EXPECT_EQ(window::changed_rows(a.data(), b.data()).columns[1].first, 8);
  EXPECT_EQ(window::changed_rows(a.data(), b.data()).columns[1].end, 16);
  b[(kHeight - 1) * kWidth + 8] ^= 1;
  b[(kHeight - 1) * kWidth + 15] ^= 1;
  b[(kHeight - 1) * kWidth + 639] ^= 1;
  b = a;
  for (int i = 0; i < 20; i++) change(10 * i);
  auto many = runs();
  ASSERT_EQ(many.size(), static_cast<std::size_t>(window::RowRuns::kMax));
  EXPECT_EQ(many[0], std::make_pair(0, 1));
  EXPECT_EQ(many.back(), std::make_pair(150, 191));
  // Only the rows it is told may differ are compared.
  b = a;
  change(5);
  change(200);
  std::vector<std::uint8_t> compared(kHeight, 0);
  compared[200] = compared[201] = 1;
  window::RowRuns told = window::changed_rows(a.data(), b.data(), compared.data());
  ASSERT_EQ(told.count, 1);
  EXPECT_EQ(told.runs[0].first, 200);
  EXPECT_EQ(told.runs[0].end, 201);
}

struct Fit {
  int w, h;
  window::Rect rect;
};

class PictureRect : public testing::TestWithParam<Fit> {};

TEST_P(PictureRect, LargestFourByThreeCentred) {
  EXPECT_EQ(window::picture_rect(GetParam().w, GetParam().h), GetParam().rect);
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureRect,
                         testing::Values(Fit{1280, 960, {0, 0, 1280, 960}}, Fit{1920, 1080, {240, 0, 1440, 1080}},
                                         Fit{800, 1000, {0, 200, 800, 600}}, Fit{641, 480, {0, 0, 640, 480}},
                                         Fit{0, 0, {0, 0, 0, 0}}),
                         [](const auto &info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

TEST(DefaultScale, WholeStepsThatFitTheDesktopWithTheFrame) {
  struct Case {
    int usable_w, usable_h, frame_w, frame_h, steps;
  } cases[] = {
      {1280, 1024, 0, 0, 2},     // no window manager: 1280 x 960 fills the width
      {1280, 1024, 2, 25, 1},    // a frame 1 px each side: 1282 px would not fit
      {1600, 1080, 2, 25, 2},    // 1282 x 985
      {1920, 1053, 16, 40, 2},   // a panel takes some height
      {1920, 1010, 2, 60, 1},    // 960 + 60 > 1010
      {3840, 2160, 2, 25, 4},
      {600, 400, 2, 25, 1},      // never below one step
  };
  for (const Case &c : cases)
    EXPECT_EQ(window::default_scale(c.usable_w, c.usable_h, c.frame_w, c.frame_h), c.steps)
        << c.usable_w << "x" << c.usable_h << " with " << c.frame_w << "x" << c.frame_h;
}

}  // namespace
