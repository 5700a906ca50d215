// The graphics services, once for every build: their state (pages, colours,
// fill style), the argument rules, page-flip detection and the driver file
// with its error codes. The device below (platform/surface.h) stores and
// shows the pixels. Freestanding, so that the DOS build compiles it as it is.
#include "platform/graph_core.h"

#include "platform/driver_file.h"
#include "platform/driver_io.h"
#include "platform/graph_errors.h"
#include "platform/graph_hooks.h"
#include "platform/graph_services.h"
#include "platform/raster.h"
#include "platform/surface.h"

namespace {

constexpr const char *kDriverName = "EGAVGA";
constexpr const char *kDriverFile = "EGAVGA.BGI";

struct State {
  bool running;
  int16_t result;
  int16_t mode_count;
  int16_t active, visual;
  uint8_t colour, fill_colour;
  bool last_call_set_active;
  graph::Hooks *hooks;
  int32_t flips;
} g = {false, grOk, 0, 0, 0, 15, 15, false, nullptr, 0};

void clear_page(int page) { surface::clear(page, 0, surface::kHeight - 1, 0, surface::kWidth - 1); }

// Both pages black, page 0 active and visible, the default colours.
void start_mode() {
  surface::enter_mode();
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
int16_t load_driver(const char *directory, driver_file::Driver *driver) {
  char driver_text[driver_file::kMaxBytes + 1];  // needed only while starting
  int handle = driver_io::open(directory, kDriverFile);
  if (handle == driver_io::kNoFile) return grFileNotFound;
  if (handle < 0) return grIOerror;
  uint32_t length = 0;
  bool read_failed = false;
  while (length < sizeof driver_text) {
    int32_t n = driver_io::read(handle, driver_text + length, sizeof driver_text - length);
    if (n < 0) read_failed = true;
    if (n <= 0) break;
    length += (uint32_t)n;
  }
  driver_io::close(handle);
  if (read_failed) return grIOerror;
  if (!driver_file::starts_as_driver(driver_text, length)) return grInvalidDriver;
  if (length > driver_file::kMaxBytes) return grNoLoadMem;
  if (!driver_file::parse(driver_text, length, kDriverName, driver)) return grInvalidDriver;
  return grOk;
}

}  // namespace

namespace graph {
void set_hooks(Hooks *hooks) { g.hooks = hooks; }
int active_page() { return g.active; }
int visual_page() { return g.visual; }
bool running() { return g.running; }
int32_t flips() { return g.flips; }
}  // namespace graph

void initgraph(int16_t *graphdriver, int16_t *graphmode, const char *pathtodriver) {
  if (g.running) restorecrtmode();
  if (*graphdriver != 0 || !surface::detect()) {
    g.result = grNotDetected;
    return;
  }
  driver_file::Driver driver;
  int16_t code = load_driver(pathtodriver ? pathtodriver : "", &driver);
  if (code != grOk) {
    surface::leave();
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

const char *grapherrormsg(int16_t errorcode) { return graph_errors::message(errorcode, kDriverFile); }

// Mode 1, the 640 x 350 two-page mode, is the one these services draw in.
void setgraphmode(int16_t mode) {
  if (!g.running) return;
  g.last_call_set_active = false;
  if (mode != 1 || mode >= g.mode_count) {
    g.result = grInvalidMode;
    return;
  }
  start_mode();
  surface::show(0);
}

void restorecrtmode(void) {
  if (!g.running) return;
  g.running = false;
  surface::leave();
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
  surface::show(page);
}

void cleardevice(void) {
  g.last_call_set_active = false;
  if (!g.running) return;
  clear_page(g.active);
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

namespace graph_core {

bool begin_line(Pen *pen) {
  g.last_call_set_active = false;
  if (!g.running) return false;
  *pen = Pen{g.active, g.colour, g.fill_colour};
  return true;
}

bool begin_fill(int16_t numpoints, const int16_t *polypoints, Pen *pen) {
  g.last_call_set_active = false;
  if (!g.running || numpoints < 2 || numpoints > raster::kMaxPoints) return false;
  if (g.hooks) g.hooks->on_fill(polypoints, numpoints, g.fill_colour, g.colour);
  *pen = Pen{g.active, g.colour, g.fill_colour};
  return true;
}

}  // namespace graph_core
