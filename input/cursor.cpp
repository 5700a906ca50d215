// The cursor steps along its heading every frame; its model turns in place.
// The orientation lives only in the vertex table: turns are never undone or
// renormalised, so their rounding builds up over a run.
#include <math.h>

#include "input/input.h"
#include "render/render.h"
#include "world/world.h"

using namespace world;

void draw_cursor(void) {
  double sangle = sin((double)cursor_direction);
  double cangle = cos((double)cursor_direction);
  cursorx = cursorx + world::time * cangle;
  cursorz = cursorz + world::time * sangle;
  draw_object(object1, 6, cursorx, cursory, cursorz);
}

// About the vertical axis: left by +0.17453 rad (from +x toward +z), right by
// -0.17453 rad.
static void turn_about_y(double s, double c) {
  for (int16_t i = 0; i < 24; i++) {
    double x0 = object1[i][0];
    double z0 = object1[i][2];
    object1[i][2] = c * z0 - s * x0;
    object1[i][0] = s * z0 + c * x0;
  }
}

// About the x axis; no key is bound to these.
static void turn_about_x(double s, double c) {
  for (int16_t i = 0; i < 24; i++) {
    double y0 = object1[i][1];
    double z0 = object1[i][2];
    object1[i][2] = c * z0 - s * y0;
    object1[i][1] = s * z0 + c * y0;
  }
}

int left(void) {
  turn_about_y(nangles, nanglec);
  return 0;
}

int right(void) {
  turn_about_y(pangles, panglec);
  return 0;
}

int up(void) {
  turn_about_x(nangles, nanglec);
  return 0;
}

int down(void) {
  turn_about_x(pangles, panglec);
  return 0;
}
