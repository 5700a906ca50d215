#include <stdlib.h>

#include "app/app.h"
#include "platform/graphics/services.h"
#include "world/world.h"

using namespace world;

// Page p becomes the drawing page and the page drawn last frame is shown.
void flip_page(void) {
  setactivepage(p);
  setvisualpage(1 - p);
  p = 1 - p;
}

// Angles are held in range by resetting to the other bound, never by adding
// or subtracting a full turn. The upper test is against the 64-bit 6.28; the
// lower reset stores the 32-bit 6.28, which lies above that bound.
void wrap_angle(float *angle) {
  if ((double)*angle > 6.28) *angle = 0;
  if (*angle < 0) *angle = 6.28f;
}

// Fixed on the screen; x = MaxX is one column past the last and is clipped.
void draw_horizon(void) {
  setcolor(1);
  line(0, MaxY / 2 + 30, MaxX, MaxY / 2 + 30);
}

void quit_pgm(void) {
  setvisualpage(0);
  setactivepage(0);
  cleardevice();
  restorecrtmode();
  exit(0);
}
