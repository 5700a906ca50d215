// The graphics services, once for every build: their state (pages, colours,
// fill style), the argument rules, page-flip detection and the driver file
// with its error codes. The device below (platform/graphics/surface.h) stores and
// shows the pixels. Freestanding, so that the DOS build compiles it as it is.
#include "platform/graphics/core.h"

#include "platform/graphics/driver_file.h"
#include "platform/graphics/driver_io.h"
#include "platform/graphics/errors.h"
#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/graphics/raster.h"
#include "platform/graphics/surface.h"

namespace {

constexpr const char *kDriverName = "EGAVGA";
constexpr const char *kDriverFile = graph::driver_file::kFileName;

struct State {
  bool running;
  int16_t result;
  int16_t mode_count;
  int16_t active, visual;
  uint8_t colour, fill_colour;
  bool last_call_set_active;
  graph::Hooks *hooks;
  int64_t flips;
  bool painting;
} g = {false, grOk, 0, 0, 0, 15, 15, false, nullptr, 0, true};

using graph::kHeight;
using graph::kWidth;

// What was drawn on each page since it was last cleared, so that clearing it
// costs what was drawn rather than the page: on row y at most the columns
// first[y] to last[y] (first > last: none), all of it on rows top to bottom
// (top > bottom: nothing), or anything anywhere once `whole`. A drawing call
// notes the box of its points, which holds every pixel it paints.
struct Drawn {
  bool whole;
  int16_t top, bottom;
  int32_t noted;  // the cost of clearing every noted box apart: at least that of clearing the rows
  int16_t first[kHeight], last[kHeight];
} drawn[2];

// Clearing row by row costs about this much more a row than its pixels, in
// pixels of one clear of the whole page (a call, and on the adapter the masks
// at both ends of the run).
constexpr int32_t kRowCost = 256;
constexpr int32_t kPagePixels = (int32_t)kWidth * kHeight;

void nothing_drawn(Drawn &d, int top, int bottom) {
  for (int y = top; y <= bottom; y++) {
    d.first[y] = kWidth;
    d.last[y] = -1;
  }
  d.whole = false;
  d.top = kHeight;
  d.bottom = -1;
  d.noted = 0;
}

void clear_page(int page) {
  graph::surface::clear(page, 0, kHeight - 1, 0, kWidth - 1);
  nothing_drawn(drawn[page], 0, kHeight - 1);
}

// The box from (x_lo, y_lo) to (x_hi, y_hi) may be drawn on `page`.
void note(int page, int32_t x_lo, int32_t y_lo, int32_t x_hi, int32_t y_hi) {
  Drawn &d = drawn[page];
  if (x_lo < 0) x_lo = 0;
  if (y_lo < 0) y_lo = 0;
  if (x_hi > kWidth - 1) x_hi = kWidth - 1;
  if (y_hi > kHeight - 1) y_hi = kHeight - 1;
  if (d.whole || x_lo > x_hi || y_lo > y_hi) return;
  int32_t rows = y_hi - y_lo + 1;
  int32_t cost = (x_hi - x_lo + 1 + kRowCost) * rows;
  if (cost >= kPagePixels) {  // its rows alone cost a whole clear
    d.whole = true;
    return;
  }
  d.noted = d.noted + cost < kPagePixels ? d.noted + cost : kPagePixels;
  if (y_lo < d.top) d.top = (int16_t)y_lo;
  if (y_hi > d.bottom) d.bottom = (int16_t)y_hi;
  int16_t lo = (int16_t)x_lo, hi = (int16_t)x_hi;
  for (int32_t y = y_lo; y <= y_hi; y++) {  // without branches, so that it vectorises
    d.first[y] = d.first[y] < lo ? d.first[y] : lo;
    d.last[y] = d.last[y] > hi ? d.last[y] : hi;
  }
}

// Clears what was drawn on the page since it was last cleared: the runs of
// its rows, or the whole page where that costs less.
void clear_drawn(int page) {
  Drawn &d = drawn[page];
  if (d.whole) {
    clear_page(page);
    return;
  }
  if (d.top > d.bottom) return;  // nothing drawn since
  if (d.noted >= kPagePixels) {  // the boxes overlap: what their rows cost decides
    int32_t cost = 0;
    for (int y = d.top; y <= d.bottom; y++) {
      if (d.first[y] <= d.last[y]) cost += d.last[y] - d.first[y] + 1 + kRowCost;
    }
    if (cost >= kPagePixels) {
      clear_page(page);
      return;
    }
  }
  graph::surface::clear_rows(page, d.top, d.bottom, d.first, d.last);
  nothing_drawn(d, d.top, d.bottom);
}

// Both pages black, page 0 active and visible, the default colours.
void start_mode() {
  graph::surface::enter_mode();
  clear_page(0);
  clear_page(1);
  g.active = g.visual = 0;
  g.colour = g.fill_colour = 15;
  g.last_call_set_active = false;
}

// The driver file, judged in this order: one that cannot be opened is not
// found; one that does not begin as a driver file is invalid, whatever its
// size; one that does but is larger than any driver may be cannot be loaded;
// the rest must be valid throughout. At most one byte past the limit is read.
int16_t load_driver(const char *directory, graph::driver_file::Driver *driver) {
  char driver_text[graph::driver_file::kMaxBytes + 1];  // needed only while starting
  int handle = graph::driver_io::open(directory, kDriverFile);
  if (handle == graph::driver_io::kNoFile) return grFileNotFound;
  if (handle < 0) return grIOerror;
  uint32_t length = 0;
  bool read_failed = false;
  while (length < sizeof driver_text) {
    int32_t n = graph::driver_io::read(handle, driver_text + length, sizeof driver_text - length);
    if (n < 0) read_failed = true;
    if (n <= 0) break;
    length += (uint32_t)n;
  }
  graph::driver_io::close(handle);
  if (read_failed) return grIOerror;
  if (!graph::driver_file::starts_as_driver(driver_text, length)) return grInvalidDriver;
  if (length > graph::driver_file::kMaxBytes) return grNoLoadMem;
  if (!graph::driver_file::parse(driver_text, length, kDriverName, driver)) return grInvalidDriver;
  return grOk;
}

}  // namespace

namespace graph {
void set_hooks(Hooks *hooks) { g.hooks = hooks; }
Hooks *hooks() { return g.hooks; }
int active_page() { return g.active; }
int visual_page() { return g.visual; }
bool running() { return g.running; }
int64_t flips() { return g.flips; }

Moment moment() { return Moment{g.active, g.visual, g.colour, g.fill_colour, g.flips}; }

// At a flip the last call was the visual page's, so no flip is pending.
void resume(const Moment &m) {
  g.active = m.active;
  g.visual = m.visual;
  g.colour = m.colour;
  g.fill_colour = m.fill_colour;
  g.flips = m.flips;
  g.last_call_set_active = false;
  clear_page(0);
  clear_page(1);
}

void set_painting(bool on) { g.painting = on; }
bool painting() { return g.painting; }
}  // namespace graph

void initgraph(int16_t *graphdriver, int16_t *graphmode, const char *pathtodriver) {
  if (g.running) restorecrtmode();
  if (*graphdriver != 0 || !graph::surface::detect()) {
    g.result = grNotDetected;
    return;
  }
  graph::driver_file::Driver driver;
  int16_t code = load_driver(pathtodriver ? pathtodriver : "", &driver);
  if (code != grOk) {
    graph::surface::leave();
    g.result = code;
    return;
  }
  *graphdriver = 9;  // the EGA/VGA driver
  *graphmode = (int16_t)(driver.mode_count - 1);
  g.mode_count = driver.mode_count;
  g.running = true;
  g.result = grOk;
  g.flips = 0;
  start_mode();
}

int16_t graphresult(void) {
  int16_t r = g.result;
  g.result = grOk;
  return r;
}

const char *grapherrormsg(int16_t errorcode) { return graph::errors::message(errorcode, kDriverFile); }

// Mode 1, the 640 x 350 two-page mode, is the one these services draw in.
void setgraphmode(int16_t mode) {
  if (!g.running) return;
  g.last_call_set_active = false;
  if (mode != 1 || mode >= g.mode_count) {
    g.result = grInvalidMode;
    return;
  }
  start_mode();
  graph::surface::show(0);
}

void restorecrtmode(void) {
  if (!g.running) return;
  g.running = false;
  graph::surface::leave();
  if (g.hooks) g.hooks->on_close();
}

void setactivepage(int16_t page) {
  if (!g.running || page < 0 || page > 1) return;
  g.active = page;
  g.last_call_set_active = true;
}

void setvisualpage(int16_t page) {
  if (!g.running || page < 0 || page > 1) return;
  bool flip = g.last_call_set_active;
  g.last_call_set_active = false;
  g.visual = page;
  if (flip) g.flips++;
  if (g.hooks) g.hooks->on_show(page, flip);
  graph::surface::show(page);
}

void cleardevice(void) {
  g.last_call_set_active = false;
  if (!g.running) return;
  clear_drawn(g.active);
}

void setcolor(int16_t color) {
  g.last_call_set_active = false;
  if (color < 0 || color > 15) {
    g.result = grError;
    return;
  }
  g.colour = (uint8_t)color;
}

// Solid (1) fills in the colour; empty (0) fills in the background colour.
void setfillstyle(int16_t pattern, int16_t color) {
  g.last_call_set_active = false;
  if (pattern < 0 || pattern > 1 || color < 0 || color > 15) {
    g.result = grError;
    return;
  }
  g.fill_colour = pattern == 0 ? 0 : (uint8_t)color;
}

namespace graph::core {

bool begin_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Pen *pen) {
  g.last_call_set_active = false;
  if (!g.running || !g.painting) return false;
  note(g.active, x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
  *pen = Pen{g.active, g.colour, g.fill_colour};
  return true;
}

bool begin_fill(int16_t numpoints, const int16_t *polypoints, Pen *pen) {
  g.last_call_set_active = false;
  if (!g.running || numpoints < 2 || numpoints > graph::raster::kMaxPoints) return false;
  if (g.hooks) g.hooks->on_fill(polypoints, numpoints, g.fill_colour, g.colour);
  if (!g.painting) return false;
  int32_t x_lo = polypoints[0], x_hi = x_lo, y_lo = polypoints[1], y_hi = y_lo;
  for (int i = 1; i < numpoints; i++) {
    int32_t x = polypoints[2 * i], y = polypoints[2 * i + 1];
    if (x < x_lo) x_lo = x;
    if (x > x_hi) x_hi = x;
    if (y < y_lo) y_lo = y;
    if (y > y_hi) y_hi = y;
  }
  note(g.active, x_lo, y_lo, x_hi, y_hi);
  *pen = Pen{g.active, g.colour, g.fill_colour};
  return true;
}

}  // namespace graph::core
