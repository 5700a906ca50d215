// The device under the graphics services: two pages of 640 x 350 pixels in
// 16 colours, and the text mode to go back to. Each build links exactly one
// (the pages in memory on the host, the adapter's planes on DOS). It only
// stores and shows pixels; the state, the argument rules and the drawing
// rules are the services' own (platform/graphics/core.*). Its writer of runs is
// a compile-time sink, given to the drawing calls of platform/graphics/core.h.
#pragma once

#include <stdint.h>

#include "platform/graphics/page_size.h"

namespace graph::surface {

// Finds the adapter and claims it; false when there is none.
bool detect();
// The 640 x 350 two-page mode, entered from the text mode or again.
void enter_mode();
// The text mode in force before detect() is back; after a detect() without
// enter_mode() the adapter is only given back.
void leave();

// Rows y_first..y_last of `page`, columns x_first..x_last in each, to colour 0.
void clear(int page, int y_first, int y_last, int x_first, int x_last);
// Of rows y_first..y_last of `page`, row y from column first[y] to last[y]
// to colour 0 (none where first[y] > last[y]).
void clear_rows(int page, int y_first, int y_last, const int16_t *first, const int16_t *last);
// `page` becomes the one on the screen.
void show(int page);

}  // namespace graph::surface
