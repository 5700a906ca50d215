// The device of the DOS build: the adapter itself in mode 10h (640 x 350, 16
// colours, pages at A000:0000 and A000:8000), drawn plane-parallel through
// the graphics controller's set/reset and bit mask.
#include "platform/dos/bios.h"
#include "platform/dos/screen.h"
#include "platform/graphics/core.h"
#include "platform/graphics/services.h"
#include "platform/graphics/surface.h"

namespace {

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

constexpr uint16_t kRowBytes = dos::screen::kWidth / 8;

struct State {
  uint8_t text_mode;  // the mode in force before detection
  bool in_graphics;
  bool paced;  // the page shown is on the screen before drawing goes on
} d = {3, false, true};

void gc(uint8_t reg, uint8_t value) { dos::bios::out16(kGcPort, (uint16_t)(reg | (value << 8))); }

// Every write lands in all four planes in the set/reset colour, under the bit
// mask; the data written does not matter.
void prepare_planes(uint8_t colour) {
  dos::bios::out16(kSequencerPort, (uint16_t)(kMapMask | (0x0F << 8)));
  gc(kEnableSetReset, 0x0F);
  gc(kDataRotate, 0);
  gc(kGcMode, 0);
  gc(kSetReset, colour);
}

void write_span(uint16_t base, int y, int x0, int x1) {
  uint16_t row = (uint16_t)(base + y * kRowBytes);
  uint16_t first = (uint16_t)(row + (x0 >> 3)), last = (uint16_t)(row + (x1 >> 3));
  uint8_t left = (uint8_t)(0xFF >> (x0 & 7));
  uint8_t right = (uint8_t)(0xFF << (7 - (x1 & 7)));
  if (first == last) {
    gc(kBitMask, left & right);
    dos::bios::video_touch(first);
    return;
  }
  gc(kBitMask, left);
  dos::bios::video_touch(first);
  if (last - first > 1) {
    gc(kBitMask, 0xFF);
    dos::bios::video_fill((uint16_t)(first + 1), (uint16_t)(last - first - 1));
  }
  gc(kBitMask, right);
  dos::bios::video_touch(last);
}

struct Planes {
  struct Sink {
    uint16_t base;  // offset of the page in the segment
    void span(int y, int x0, int x1) const { write_span(base, y, x0, x1); }
  };
  static Sink sink(int page, uint8_t colour) {
    prepare_planes(colour);
    return Sink{dos::screen::page_offset((int16_t)page)};
  }
};

// Waits for the next vertical retrace to begin, so that the page just asked
// for is the one on the screen before the other page is drawn over: no torn
// pictures, and the frame loop keeps step with the display (70 Hz on a VGA,
// 60 on an EGA). Bounded, so that an adapter without the status bit cannot
// hang the program.
void wait_for_retrace() {
  uint32_t n = 0;
  while ((dos::bios::in8(kStatusPort) & kInRetrace) && ++n < 0x100000) {
  }
  n = 0;
  while (!(dos::bios::in8(kStatusPort) & kInRetrace) && ++n < 0x100000) {
  }
}

}  // namespace

bool graph::surface::detect() {
  if (!dos::bios::has_ega_or_vga()) return false;
  d.text_mode = dos::bios::video_mode();
  return true;
}

// Setting the mode also puts page 0 on the screen.
void graph::surface::enter_mode() {
  dos::bios::set_video_mode(kGraphicsMode);
  d.in_graphics = true;
}

void graph::surface::leave() {
  if (!d.in_graphics) return;
  d.in_graphics = false;
  dos::bios::set_video_mode(d.text_mode);
}

void graph::surface::clear(int page, int y_first, int y_last, int x_first, int x_last) {
  prepare_planes(0);
  uint16_t base = dos::screen::page_offset((int16_t)page);
  if (x_first == 0 && x_last == kWidth - 1) {  // whole rows are one block
    gc(kBitMask, 0xFF);
    dos::bios::video_fill((uint16_t)(base + y_first * kRowBytes), (uint16_t)((y_last - y_first + 1) * kRowBytes));
    return;
  }
  for (int y = y_first; y <= y_last; y++) write_span(base, y, x_first, x_last);
}

void graph::surface::clear_rows(int page, int y_first, int y_last, const int16_t *first, const int16_t *last) {
  prepare_planes(0);
  uint16_t base = dos::screen::page_offset((int16_t)page);
  for (int y = y_first; y <= y_last; y++) {
    if (first[y] <= last[y]) write_span(base, y, first[y], last[y]);
  }
}

void graph::surface::show(int page) {
  dos::bios::show_video_page((uint8_t)page);
  if (d.paced) wait_for_retrace();
}

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { graph::core::line<Planes>(x1, y1, x2, y2); }
void fillpoly(int16_t numpoints, const int16_t *polypoints) { graph::core::fillpoly<Planes>(numpoints, polypoints); }

namespace dos::screen {

void set_paced(bool paced) { d.paced = paced; }

// One plane of a page, for tools that save pictures.
void read_plane(int16_t page, uint8_t plane, uint16_t offset, uint8_t *data, uint16_t count) {
  gc(kReadMap, plane);
  dos::bios::video_read((uint16_t)(page_offset(page) + offset), data, count);
}

}  // namespace dos::screen
