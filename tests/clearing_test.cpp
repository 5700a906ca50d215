// cleardevice clears only what was drawn since the page was last cleared:
// whatever was drawn, on whichever page, across whichever side of the page,
// the cleared page is black all over and the other page keeps its picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/services.h"
#include "platform/host/host.h"
#include "tests/harness.h"

namespace {

constexpr int kPixels = host::kPageBytes;

std::vector<std::uint8_t> picture(int page) {
  const std::uint8_t *p = host::page_pixels(page);
  return std::vector<std::uint8_t>(p, p + kPixels);
}

// The first lit pixel of the page as "x,y", or "" when it is black.
std::string first_lit(int page) {
  const std::uint8_t *p = host::page_pixels(page);
  for (int i = 0; i < kPixels; i++)
    if (p[i]) return std::to_string(i % host::kWidth) + "," + std::to_string(i / host::kWidth);
  return "";
}

// cleardevice on the active page, checked: that page black, the other as it was.
void clear_and_check(int active, const std::string &after) {
  std::vector<std::uint8_t> other = picture(1 - active);
  cleardevice();
  ASSERT_EQ(first_lit(active), "") << "page " << active << " after " << after;
  ASSERT_TRUE(picture(1 - active) == other) << "page " << 1 - active << " changed, after " << after;
}

TEST(ClearDevice, ClearsEverythingDrawnOnThePageAndNothingElse) {
  // Random programs of the services: lines and polygons on the page, across
  // its sides, far past them and covering it whole; page switches and flips
  // in between; each cleardevice checked.
  struct Spread {
    int lo_x, hi_x, lo_y, hi_y;
  };
  const Spread spreads[] = {{0, 639, 0, 349},               // on the page
                            {-40, 680, -40, 390},           // across its sides
                            {-32768, 32767, -32768, 32767}};  // anywhere
  harness::GraphicsSession session;
  std::mt19937 rng(18);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int active = 0;
  std::string done;  // what ran since the last check, for the message
  for (int step = 0; step < 4000; step++) {
    const Spread &s = spreads[pick(0, 2)];
    switch (pick(0, 9)) {
      case 0:
        active = pick(0, 1);
        setactivepage(static_cast<int16_t>(active));
        done += " active " + std::to_string(active);
        break;
      case 1:
        setvisualpage(static_cast<int16_t>(pick(0, 1)));
        done += " visual";
        break;
      case 2:
        setcolor(static_cast<int16_t>(pick(1, 15)));
        setfillstyle(SOLID_FILL, static_cast<int16_t>(pick(1, 15)));
        break;
      case 3:
      case 4: {
        int16_t x1 = static_cast<int16_t>(pick(s.lo_x, s.hi_x)), y1 = static_cast<int16_t>(pick(s.lo_y, s.hi_y));
        int16_t x2 = static_cast<int16_t>(pick(s.lo_x, s.hi_x)), y2 = static_cast<int16_t>(pick(s.lo_y, s.hi_y));
        line(x1, y1, x2, y2);
        done += " line";
        break;
      }
      case 5: {  // the whole page, then more on top
        const int16_t page[] = {0, 0, 639, 0, 639, 349, 0, 349};
        fillpoly(4, page);
        done += " page";
        break;
      }
      case 6:
      case 7:
      case 8: {
        int16_t pts[8];
        for (int i = 0; i < 4; i++) {
          pts[2 * i] = static_cast<int16_t>(pick(s.lo_x, s.hi_x));
          pts[2 * i + 1] = static_cast<int16_t>(pick(s.lo_y, s.hi_y));
        }
        fillpoly(4, pts);
        done += " fill";
        break;
      }
      default:
        clear_and_check(active, done);
        if (HasFatalFailure()) return;
        done.clear();
    }
  }
  for (int page : {0, 1}) {
    setactivepage(static_cast<int16_t>(page));
    clear_and_check(page, done + " (at the end)");
  }
}

}  // namespace
