// The graphics and keyboard services over two pages in memory. Back-ends show
// the visible page and deliver keys; drawing is shared by all of them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/driver_file.h"
#include "platform/graph_errors.h"
#include "platform/graph_hooks.h"
#include "platform/graph_services.h"
#include "platform/host/host.h"
#include "platform/raster.h"

namespace host {
namespace {

constexpr const char *kDriverName = "EGAVGA";
constexpr const char *kDriverFile = "EGAVGA.BGI";

alignas(64) std::uint8_t pages[2][kPageBytes];

struct State {
  std::unique_ptr<Display> display;
  std::unique_ptr<Display> forced;
  graph::Hooks *hooks = nullptr;
  bool running = false;
  int16_t result = grOk;
  int16_t mode_count = 0;
  int active = 0, visual = 0;
  std::uint8_t colour = 15, fill_colour = 15;
  bool last_call_set_active = false;
} g;

// A run of one row. Its length is hidden from the compiler: knowing from the
// rasteriser that a run is at most 640 bytes, g++ expands memset inline into
// `rep stos`, several times slower than the library's memset at these lengths.
inline void fill_run(std::uint8_t *first, std::uint8_t colour, std::size_t count) {
#if defined(__GNUC__) && !defined(__clang__)
  asm("" : "+r"(count));
#endif
  std::memset(first, colour, count);
}

struct PageSink {
  std::uint8_t *page;
  std::uint8_t colour;
  void span(int y, int x0, int x1) {
    std::uint8_t *first = page + y * kWidth + x0;
    if (x0 == x1) {  // the steep lines of outlines: one pixel a row
      *first = colour;
    } else {
      fill_run(first, colour, static_cast<std::size_t>(x1 - x0 + 1));
    }
  }
};

PageSink sink(std::uint8_t colour) { return PageSink{pages[g.active], colour}; }

void show_visual() {
  if (g.display) g.display->show(pages[g.visual]);
}

// Reads and checks the driver file; grOk or the start-up error code.
int16_t load_driver(const char *path, driver_file::Driver *driver) {
  std::string name = path;
  if (!name.empty() && name.back() != '/') name += '/';
  name += kDriverFile;
  // Non-blocking, so that a FIFO in its place cannot stall the start.
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return grFileNotFound;
  struct stat st {};
  int16_t code = grOk;
  char text[driver_file::kMaxBytes + 1];
  std::size_t length = 0;
  if (::fstat(fd, &st) != 0) {
    code = grIOerror;
  } else if (!S_ISREG(st.st_mode)) {
    code = grFileNotFound;
  } else if (st.st_size > static_cast<off_t>(driver_file::kMaxBytes)) {
    code = grNoLoadMem;
  } else {
    for (;;) {
      ssize_t n = ::read(fd, text + length, sizeof text - length);
      if (n < 0) {
        code = grIOerror;
        break;
      }
      if (n == 0) break;
      length += static_cast<std::size_t>(n);
      if (length > driver_file::kMaxBytes) {  // grew while being read
        code = grNoLoadMem;
        break;
      }
    }
  }
  ::close(fd);
  if (code == grOk &&
      !driver_file::parse(text, static_cast<std::uint32_t>(length), kDriverName, driver))
    code = grInvalidDriver;
  return code;
}

}  // namespace

void use_display(std::unique_ptr<Display> display) { g.forced = std::move(display); }
const std::uint8_t *page_pixels(int page) { return pages[page & 1]; }
int visual_page() { return g.visual; }
int active_page() { return g.active; }
bool graphics_running() { return g.running; }

void poll_display() {
  if (g.display) g.display->poll();
}

void end_if_quit_requested() {
  if (!quit_requested()) return;
  restorecrtmode();
  std::exit(0);
}

}  // namespace host

using namespace host;

void graph::set_hooks(graph::Hooks *hooks) { g.hooks = hooks; }

void initgraph(int16_t *graphdriver, int16_t *graphmode, const char *pathtodriver) {
  if (g.running) restorecrtmode();
  if (g.forced) {
    g.display = std::move(g.forced);
    std::string why;
    if (!g.display->open(&why)) g.display.reset();
  } else if (*graphdriver == 0) {
    g.display = detect_display();
  }
  if (!g.display) {
    g.result = grNotDetected;
    return;
  }
  driver_file::Driver driver;
  int16_t code = load_driver(pathtodriver ? pathtodriver : "", &driver);
  if (code != grOk) {
    g.display->close();
    g.display.reset();
    g.result = code;
    return;
  }
  *graphdriver = 9;  // the EGA/VGA driver
  *graphmode = static_cast<int16_t>(driver.mode_count - 1);
  g.mode_count = driver.mode_count;
  g.running = true;
  g.result = grOk;
  std::memset(pages, 0, sizeof pages);
  g.active = g.visual = 0;
  g.colour = g.fill_colour = 15;
  key_buffer().clear();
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
  if (mode != 1 || mode >= g.mode_count) {
    g.result = grInvalidMode;
    return;
  }
  std::memset(pages, 0, sizeof pages);
  g.active = g.visual = 0;
  g.colour = g.fill_colour = 15;
  g.last_call_set_active = false;
  show_visual();
}

void restorecrtmode(void) {
  if (!g.running) return;
  g.running = false;
  if (g.display) {
    g.display->close();
    g.display.reset();
  }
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
  if (g.hooks) g.hooks->on_show(page, flip);
  show_visual();
  end_if_quit_requested();
}

void cleardevice(void) {
  g.last_call_set_active = false;
  if (!g.running) return;
  std::memset(pages[g.active], 0, kPageBytes);
}

void setcolor(int16_t color) {
  g.last_call_set_active = false;
  if (color < 0 || color > 15) {
    g.result = grError;
    return;
  }
  g.colour = static_cast<std::uint8_t>(color);
}

// Solid (1) fills in the colour; empty (0) fills in the background colour.
void setfillstyle(int16_t pattern, int16_t color) {
  g.last_call_set_active = false;
  if (pattern < 0 || pattern > 1 || color < 0 || color > 15) {
    g.result = grError;
    return;
  }
  g.fill_colour = pattern == 0 ? 0 : static_cast<std::uint8_t>(color);
}

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  g.last_call_set_active = false;
  if (!g.running) return;
  PageSink s = sink(g.colour);
  raster::draw_line(x1, y1, x2, y2, s);
}

void fillpoly(int16_t numpoints, const int16_t *polypoints) {
  g.last_call_set_active = false;
  if (!g.running || numpoints < 2 || numpoints > raster::kMaxPoints) return;
  if (g.hooks) g.hooks->on_fill(polypoints, numpoints, g.fill_colour, g.colour);
  PageSink fill = sink(g.fill_colour);
  raster::fill_polygon(numpoints, polypoints, fill);
  PageSink outline = sink(g.colour);
  for (int i = 0; i < numpoints; i++) {
    int j = (i + 1 == numpoints) ? 0 : i + 1;
    raster::draw_line(polypoints[2 * i], polypoints[2 * i + 1], polypoints[2 * j],
                      polypoints[2 * j + 1], outline);
  }
}
