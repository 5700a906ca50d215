// The device of the host builds: the two pages in memory, shown through a
// display back-end (window, terminal, browser, headless), which also delivers
// the keys.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graphics/core.h"
#include "platform/graphics/services.h"
#include "platform/graphics/hooks.h"
#include "platform/host/host.h"
#include "platform/host/travel.h"
#include "platform/graphics/surface.h"

namespace host {
namespace {

alignas(64) std::uint8_t pages[2][kPageBytes];
std::uint8_t touched[2][kHeight];  // rows drawn or cleared since take_touched_rows
std::unique_ptr<Display> display;
std::unique_ptr<Display> forced;

// A run of one row. Runs of up to 128 pixels, nearly all of a frame's, are
// stored inline as overlapping words and blocks: a call to memset costs more
// than the stores, and every register live across it is saved. Longer runs
// go to the library's memset, their length hidden from the compiler: knowing
// from the rasteriser that a run is at most 640 bytes, g++ would expand it
// inline into `rep stos`, several times slower at these lengths.
inline void fill_run(std::uint8_t *first, std::uint8_t colour, std::size_t count) {
  if (count <= 16) {
    if (count >= 8) {
      std::uint64_t v = colour * 0x0101010101010101ull;
      std::memcpy(first, &v, 8);
      std::memcpy(first + count - 8, &v, 8);
    } else if (count >= 4) {
      std::uint32_t v = colour * 0x01010101u;
      std::memcpy(first, &v, 4);
      std::memcpy(first + count - 4, &v, 4);
    } else {
      first[0] = first[count / 2] = first[count - 1] = colour;
    }
    return;
  }
#if defined(__GNUC__)
  if (count <= 128) {
    using Block = std::uint8_t __attribute__((vector_size(16)));
    Block v = {};
    v += colour;
    std::uint8_t *last = first + count - 16;  // the first 64 and the last 64 cover the run
    std::memcpy(first, &v, 16);
    std::memcpy(last, &v, 16);
    if (count > 32) {
      std::memcpy(first + 16, &v, 16);
      std::memcpy(last - 16, &v, 16);
    }
    if (count > 64) {
      std::memcpy(first + 32, &v, 16);
      std::memcpy(first + 48, &v, 16);
      std::memcpy(last - 32, &v, 16);
      std::memcpy(last - 48, &v, 16);
    }
    return;
  }
#endif
#if defined(__GNUC__) && !defined(__clang__)
  asm("" : "+r"(count));
#endif
  std::memset(first, colour, count);
}

struct Pages {
  struct Sink {
    std::uint8_t *page;
    std::uint8_t *rows;  // the page's touched rows
    std::uint8_t colour;
    void span(int y, int x0, int x1) const {
      rows[y] = 1;
      std::uint8_t *first = page + y * kWidth + x0;
      if (x0 == x1) {  // the steep lines of outlines: one pixel a row
        *first = colour;
      } else {
        fill_run(first, colour, static_cast<std::size_t>(x1 - x0 + 1));
      }
    }
  };
  static Sink sink(int page, std::uint8_t colour) { return Sink{pages[page], touched[page], colour}; }
};

}  // namespace

void use_display(std::unique_ptr<Display> d) { forced = std::move(d); }
const std::uint8_t *page_pixels(int page) { return pages[page & 1]; }

void take_touched_rows(std::uint8_t (*rows)[kHeight]) {
  std::memcpy(rows, touched, sizeof touched);
  std::memset(touched, 0, sizeof touched);
}

void poll_display() {
  if (display) display->poll();
}

void end_if_quit_requested() {
  if (!quit_requested()) return;
  restorecrtmode();
  std::exit(0);
}

}  // namespace host

using namespace host;

// The first back-end that really starts is the adapter, unless one is forced.
bool graph::surface::detect() {
  if (forced) {
    std::string why;
    display = opened(std::move(forced), &why);
  } else {
    display = detect_display();
  }
  if (!display) return false;
  reset_keys();  // nothing typed yet on a fresh adapter
  return true;
}

// The pages are memory: there is no mode to switch.
void graph::surface::enter_mode() {}

void graph::surface::leave() {
  if (!display) return;
  display->close();
  display.reset();
}

void graph::surface::clear(int page, int y_first, int y_last, int x_first, int x_last) {
  std::memset(touched[page] + y_first, 1, static_cast<std::size_t>(y_last - y_first + 1));
  std::uint8_t *row = pages[page] + y_first * kWidth;
  std::size_t rows = static_cast<std::size_t>(y_last - y_first + 1);
  if (x_first == 0 && x_last == kWidth - 1) {  // whole rows are one block
    std::memset(row, 0, rows * kWidth);
    return;
  }
  for (; rows; rows--, row += kWidth) std::memset(row + x_first, 0, static_cast<std::size_t>(x_last - x_first + 1));
}

void graph::surface::clear_rows(int page, int y_first, int y_last, const int16_t *first, const int16_t *last) {
  for (int y = y_first; y <= y_last; y++) {
    if (first[y] > last[y]) continue;
    touched[page][y] = 1;
    fill_run(pages[page] + y * kWidth + first[y], 0, static_cast<std::size_t>(last[y] - first[y] + 1));
  }
}

// The place where back-ends pace, and where a move through the history is
// made; a requested quit ends the program here.
void graph::surface::show(int page) {
  if (display && !unseen()) display->show(pages[page]);
  while (make_asked_move() && display) display->show(pages[graph::visual_page()]);
  end_if_quit_requested();
}

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { graph::core::line<Pages>(x1, y1, x2, y2); }
void fillpoly(int16_t numpoints, const int16_t *polypoints) { graph::core::fillpoly<Pages>(numpoints, polypoints); }
