// The two drawing calls of the graphics services, line and fillpoly, over a
// device's writer of runs known at compile time: each device defines them
// through these templates, so that a run costs the device's own stores and
// no call. Everything else of the services is in platform/graphics/core.cpp.
#pragma once

#include <stdint.h>

#include "platform/graphics/raster.h"

namespace graph::core {

// What a drawing call draws with.
struct Pen {
  int16_t page;
  uint8_t colour, fill_colour;
};

// The state and argument rules of line; false when nothing is drawn. The
// page notes where the line may draw.
bool begin_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Pen *pen);
// The same for fillpoly, whose hooks learn of the fill here.
bool begin_fill(int16_t numpoints, const int16_t *polypoints, Pen *pen);

// Device::sink(page, colour) gives a raster sink painting runs on the page.
template <class Device>
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Pen pen;
  if (!begin_line(x1, y1, x2, y2, &pen)) return;
  auto sink = Device::sink(pen.page, pen.colour);
  graph::raster::draw_line(x1, y1, x2, y2, sink);
}

// The inside in the fill colour, then the outline over it.
template <class Device>
void fillpoly(int16_t numpoints, const int16_t *polypoints) {
  Pen pen;
  if (!begin_fill(numpoints, polypoints, &pen)) return;
  auto fill = Device::sink(pen.page, pen.fill_colour);
  graph::raster::fill_polygon(numpoints, polypoints, fill);
  auto outline = Device::sink(pen.page, pen.colour);
  for (int i = 0; i < numpoints; i++) {
    int j = (i + 1 == numpoints) ? 0 : i + 1;
    graph::raster::draw_line(polypoints[2 * i], polypoints[2 * i + 1], polypoints[2 * j],
                      polypoints[2 * j + 1], outline);
  }
}

}  // namespace graph::core
