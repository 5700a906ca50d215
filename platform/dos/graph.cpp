// The graphics services on the adapter itself: mode 10h (640 x 350, 16
// colours, pages at A000:0000 and A000:8000), drawn plane-parallel through the
// graphics controller's set/reset and bit mask. Clipping, fill and line rules
// are the shared rasteriser's, so every build draws the same pixels.
#include "platform/dos/bios.h"
#include "platform/dos/screen.h"
#include "platform/driver_file.h"
#include "platform/graph_errors.h"
#include "platform/graph_hooks.h"
#include "platform/graph_services.h"
#include "platform/raster.h"

namespace {

constexpr const char *kDriverName = "EGAVGA";
constexpr const char *kDriverFile = "EGAVGA.BGI";
constexpr uint8_t kGraphicsMode = 0x10;

// Graphics controller registers.
constexpr uint16_t kGcPort = 0x3CE;
constexpr uint8_t kSetReset = 0, kEnableSetReset = 1, kDataRotate = 3, kReadMap = 4,
                  kGcMode = 5, kBitMask = 8;
constexpr uint16_t kSequencerPort = 0x3C4;
constexpr uint8_t kMapMask = 2;

// Input status register 1 of a colour adapter; bit 3 is high during the
// vertical retrace, at whose start the adapter takes the new start address.
constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint8_t kInRetrace = 0x08;

struct State {
  bool running;
  int16_t result;
  int16_t mode_count;
  uint8_t text_mode;  // the mode in force before initgraph
  int16_t active, visual;
  uint8_t colour, fill_colour;
  bool paced;  // the page shown is on the screen before drawing goes on
  bool last_call_set_active;
  graph::Hooks *hooks;
} g = {false, grOk, 0, 3, 0, 0, 15, 15, true, false, nullptr};

char driver_text[driver_file::kMaxBytes + 1];

void gc(uint8_t reg, uint8_t value) { bios::out16(kGcPort, (uint16_t)(reg | (value << 8))); }

// Every write lands in all four planes in the set/reset colour, under the bit
// mask; the data written does not matter.
void prepare_planes() {
  bios::out16(kSequencerPort, (uint16_t)(kMapMask | (0x0F << 8)));
  gc(kEnableSetReset, 0x0F);
  gc(kDataRotate, 0);
  gc(kGcMode, 0);
}

struct PlaneSink {
  uint16_t base;  // offset of the page in the segment
  void span(int y, int x0, int x1) {
    uint16_t row = (uint16_t)(base + y * (screen::kWidth / 8));
    uint16_t first = (uint16_t)(row + (x0 >> 3)), last = (uint16_t)(row + (x1 >> 3));
    uint8_t left = (uint8_t)(0xFF >> (x0 & 7));
    uint8_t right = (uint8_t)(0xFF << (7 - (x1 & 7)));
    if (first == last) {
      gc(kBitMask, left & right);
      bios::video_touch(first);
      return;
    }
    gc(kBitMask, left);
    bios::video_touch(first);
    if (last - first > 1) {
      gc(kBitMask, 0xFF);
      bios::video_fill((uint16_t)(first + 1), (uint16_t)(last - first - 1));
    }
    gc(kBitMask, right);
    bios::video_touch(last);
  }
};

PlaneSink sink_in(uint8_t colour) {
  gc(kSetReset, colour);
  return PlaneSink{screen::page_offset(g.active)};
}

void clear_page(int page) {
  prepare_planes();
  gc(kSetReset, 0);
  gc(kBitMask, 0xFF);
  bios::video_fill(screen::page_offset(page), screen::kPlaneBytes);
}

// Reads and checks the driver file in the current directory; grOk or the
// start-up error code.
int16_t load_driver(driver_file::Driver *driver) {
  int handle = bios::dos_open_read(kDriverFile);
  if (handle < 0) return grFileNotFound;
  int16_t code = grOk;
  uint16_t length = 0;
  if (bios::dos_is_device((uint16_t)handle)) {
    code = grFileNotFound;
  } else {
    for (;;) {
      int n = bios::dos_read((uint16_t)handle, driver_text + length,
                             (uint16_t)(sizeof driver_text - length));
      if (n < 0) {
        code = grIOerror;
        break;
      }
      if (n == 0) break;
      length = (uint16_t)(length + n);
      if (length > driver_file::kMaxBytes) {  // larger than any driver may be
        code = grNoLoadMem;
        break;
      }
    }
  }
  bios::dos_close((uint16_t)handle);
  if (code == grOk && !driver_file::parse(driver_text, length, kDriverName, driver))
    code = grInvalidDriver;
  return code;
}

// Waits for the next vertical retrace to begin, so that the page just asked
// for is the one on the screen before the other page is drawn over: no torn
// pictures, and the frame loop keeps step with the display (70 Hz on a VGA,
// 60 on an EGA). Bounded, so that an adapter without the status bit cannot
// hang the program.
void wait_for_retrace() {
  uint32_t n = 0;
  while ((bios::in8(kStatusPort) & kInRetrace) && ++n < 0x100000) {
  }
  n = 0;
  while (!(bios::in8(kStatusPort) & kInRetrace) && ++n < 0x100000) {
  }
}

void enter_mode() {
  bios::set_video_mode(kGraphicsMode);
  clear_page(0);
  clear_page(1);
  bios::show_video_page(0);
  g.active = g.visual = 0;
  g.colour = g.fill_colour = 15;
}

}  // namespace

namespace screen {
int16_t visual_page() { return g.visual; }
int16_t active_page() { return g.active; }
bool running() { return g.running; }
void set_paced(bool paced) { g.paced = paced; }
}  // namespace screen

void graph::set_hooks(graph::Hooks *hooks) { g.hooks = hooks; }

// The path is ignored: the driver file is read from the current directory.
void initgraph(int16_t *graphdriver, int16_t *graphmode, const char *) {
  if (g.running) restorecrtmode();
  if (*graphdriver != 0 || !bios::has_ega_or_vga()) {
    g.result = grNotDetected;
    return;
  }
  driver_file::Driver driver;
  int16_t code = load_driver(&driver);
  if (code != grOk) {
    g.result = code;
    return;
  }
  *graphdriver = 9;  // the EGA/VGA driver
  *graphmode = (int16_t)(driver.mode_count - 1);
  g.mode_count = driver.mode_count;
  g.text_mode = bios::video_mode();
  g.running = true;
  g.result = grOk;
  enter_mode();
}

int16_t graphresult(void) {
  int16_t r = g.result;
  g.result = grOk;
  return r;
}

const char *grapherrormsg(int16_t errorcode) { return graph_errors::message(errorcode, kDriverFile); }

// Mode 1, the 640 x 350 two-page mode, is the one this layer draws in.
void setgraphmode(int16_t mode) {
  if (!g.running) return;
  g.last_call_set_active = false;
  if (mode != 1 || mode >= g.mode_count) {
    g.result = grInvalidMode;
    return;
  }
  enter_mode();
}

void restorecrtmode(void) {
  if (!g.running) return;
  g.running = false;
  bios::set_video_mode(g.text_mode);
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
  bios::show_video_page((uint8_t)page);
  if (g.paced) wait_for_retrace();
  if (g.hooks) g.hooks->on_show(page, flip);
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

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  g.last_call_set_active = false;
  if (!g.running) return;
  prepare_planes();
  PlaneSink s = sink_in(g.colour);
  raster::draw_line(x1, y1, x2, y2, s);
}

void fillpoly(int16_t numpoints, const int16_t *polypoints) {
  g.last_call_set_active = false;
  if (!g.running || numpoints < 2 || numpoints > raster::kMaxPoints) return;
  if (g.hooks) g.hooks->on_fill(polypoints, numpoints, g.fill_colour, g.colour);
  prepare_planes();
  PlaneSink fill = sink_in(g.fill_colour);
  raster::fill_polygon(numpoints, polypoints, fill);
  PlaneSink outline = sink_in(g.colour);
  for (int i = 0; i < numpoints; i++) {
    int j = (i + 1 == numpoints) ? 0 : i + 1;
    raster::draw_line(polypoints[2 * i], polypoints[2 * i + 1], polypoints[2 * j],
                      polypoints[2 * j + 1], outline);
  }
}

namespace screen {

// One plane of a page, for tools that save pictures.
void read_plane(int16_t page, uint8_t plane, uint16_t offset, uint8_t *data, uint16_t count) {
  gc(kReadMap, plane);
  bios::video_read((uint16_t)(page_offset(page) + offset), data, count);
}

}  // namespace screen
