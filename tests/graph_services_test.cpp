// The rules of the graphics services that every build shares: what counts as
// a page flip, which arguments are refused and how, where drawing lands.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/host/host.h"
#include "tests/harness.h"

namespace {

struct Shows : graph::Hooks {
  std::vector<bool> flips;
  int fills = 0;
  void on_show(int, bool flip) override { flips.push_back(flip); }
  void on_fill(const int16_t *, int, int, int) override { fills++; }
};

// Graphics started, with `shows` watching instead of the session.
struct Watched {
  harness::GraphicsSession session;
  Shows shows;
  Watched() { graph::set_hooks(&shows); }
};

int pixel(int page, int x, int y) { return host::page_pixels(page)[y * 640 + x]; }

const int16_t kSquare[] = {100, 100, 120, 100, 120, 120, 100, 120};

struct FlipCase {
  const char *rule;
  bool set_active_first;
  std::function<void()> between;
  bool flip;
};

const FlipCase kFlipCases[] = {
    {"ActivePageThenVisualPageIsAFlip", true, [] {}, true},
    {"ActivePageSetAgainIsStillAFlip", true, [] { setactivepage(0); }, true},
    {"VisualPageAloneIsNoFlip", false, [] {}, false},
    {"ColourBetweenBreaksIt", true, [] { setcolor(2); }, false},
    {"FillStyleBetweenBreaksIt", true, [] { setfillstyle(SOLID_FILL, 1); }, false},
    {"ClearBetweenBreaksIt", true, [] { cleardevice(); }, false},
    {"LineBetweenBreaksIt", true, [] { line(0, 0, 5, 5); }, false},
    {"FillBetweenBreaksIt", true, [] { fillpoly(4, kSquare); }, false},
};

void PrintTo(const FlipCase &c, std::ostream *os) { *os << c.rule; }

class PageFlip : public testing::TestWithParam<FlipCase> {};

TEST_P(PageFlip, IsSetActivePageDirectlyFollowedBySetVisualPage) {
  Watched w;
  if (GetParam().set_active_first) setactivepage(1);
  GetParam().between();
  setvisualpage(0);
  ASSERT_EQ(w.shows.flips.size(), 1u);
  EXPECT_EQ(w.shows.flips[0], GetParam().flip);
}

INSTANTIATE_TEST_SUITE_P(Rules, PageFlip, testing::ValuesIn(kFlipCases),
                         [](const auto &info) { return std::string(info.param.rule); });

struct RefusedCase {
  const char *rule;
  std::function<void()> call;
  int16_t result;
  int square_inside, square_edge;  // colours of a square filled and outlined after the call
};

// Before each call: outline colour 2, fill colour 1.
const RefusedCase kRefusedCases[] = {
    {"ColourAbove15", [] { setcolor(16); }, grError, 1, 2},
    {"NegativeColour", [] { setcolor(-1); }, grError, 1, 2},
    {"UnknownFillPattern", [] { setfillstyle(2, 4); }, grError, 1, 2},
    {"FillColourAbove15", [] { setfillstyle(SOLID_FILL, 16); }, grError, 1, 2},
    {"EmptyFillIsTheBackground", [] { setfillstyle(0, 4); }, grOk, 0, 2},
    {"ModeOtherThanOne", [] { setgraphmode(0); }, grInvalidMode, 1, 2},
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.rule; }

class Arguments : public testing::TestWithParam<RefusedCase> {};

TEST_P(Arguments, ARefusedCallReportsItsCodeAndChangesNothing) {
  harness::GraphicsSession graphics;
  setcolor(2);
  setfillstyle(SOLID_FILL, 1);
  GetParam().call();
  EXPECT_EQ(graphresult(), GetParam().result);
  fillpoly(4, kSquare);
  EXPECT_EQ(pixel(0, 110, 110), GetParam().square_inside);
  EXPECT_EQ(pixel(0, 100, 110), GetParam().square_edge);
}

INSTANTIATE_TEST_SUITE_P(Rules, Arguments, testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return std::string(info.param.rule); });

TEST(Drawing, LandsOnTheActivePageAndClearingClearsOnlyIt) {
  harness::GraphicsSession graphics;
  setcolor(2);
  setactivepage(1);
  setvisualpage(0);
  line(0, 10, 639, 10);
  setactivepage(7);  // no such page: drawing stays on page 1
  line(0, 20, 639, 20);
  EXPECT_EQ(pixel(1, 320, 10), 2);
  EXPECT_EQ(pixel(1, 320, 20), 2);
  EXPECT_EQ(pixel(0, 320, 10), 0);
  setactivepage(0);
  line(0, 30, 639, 30);
  setactivepage(1);
  cleardevice();
  EXPECT_EQ(pixel(1, 320, 10), 0);
  EXPECT_EQ(pixel(0, 320, 30), 2);
}

// A display that keeps what it shows compares only the rows drawn or
// cleared since it last asked: those are exactly the rows with ink here, on
// the page drawn on, and nothing is told twice.
TEST(Drawing, TheRowsDrawnOrClearedOnEachPageAreTold) {
  harness::GraphicsSession graphics;
  std::uint8_t rows[2][host::kHeight];
  setactivepage(1);
  setvisualpage(0);
  cleardevice();
  host::take_touched_rows(rows);
  setcolor(2);
  line(10, 40, 300, 60);
  const int16_t quad[] = {100, 100, 200, 100, 200, 120, 100, 120};
  fillpoly(4, quad);
  host::take_touched_rows(rows);
  for (int y = 0; y < host::kHeight; y++) {
    bool ink = false;
    for (int x = 0; x < 640; x++) ink |= pixel(1, x, y) != 0;
    EXPECT_EQ(rows[1][y] != 0, ink) << "row " << y;
    EXPECT_EQ(rows[0][y], 0) << "row " << y;
  }
  host::take_touched_rows(rows);
  for (int y = 0; y < host::kHeight; y++) EXPECT_EQ(rows[1][y], 0) << "told again: row " << y;
  // Clearing tells at least the rows it cleared ink from.
  setactivepage(0);
  line(0, 200, 639, 210);
  host::take_touched_rows(rows);
  cleardevice();
  host::take_touched_rows(rows);
  for (int y = 200; y <= 210; y++) EXPECT_EQ(rows[0][y], 1) << "cleared: row " << y;
  for (int y = 0; y < host::kHeight; y++) EXPECT_EQ(rows[1][y], 0) << "row " << y;
}

TEST(Drawing, NothingBeforeGraphicsStartOrAfterTheTextModeIsBack) {
  Shows shows;
  {
    harness::GraphicsSession graphics;
    graph::set_hooks(&shows);
    const int16_t too_many[34] = {};
    fillpoly(1, kSquare);
    fillpoly(17, too_many);
    EXPECT_EQ(shows.fills, 0);  // too few or too many corners: not a polygon
  }
  graph::set_hooks(&shows);
  fillpoly(4, kSquare);
  setvisualpage(1);
  EXPECT_EQ(shows.fills, 0);
  EXPECT_TRUE(shows.flips.empty());
  EXPECT_FALSE(graph::running());
  graph::set_hooks(nullptr);
}

}  // namespace
