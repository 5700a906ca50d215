// Quads projected corner by corner, truncated into a 16-bit screen polygon and
// filled when they face the camera. No depth sorting: later covers earlier.
#include "platform/graphics/services.h"
#include "render/render.h"
#include "world/world.h"

using namespace world;

// A corner at or near the camera's depth plane projects to infinity, NaN or
// beyond the 16-bit range; such a position has no screen coordinate, and the
// face holding it is not drawn.
static int fits_screen_polygon(float v) {
  return v > -32769.0f && v < 32768.0f;
}

// Appends the last projected point to the polygon; 0 when it does not fit.
static int add_corner(int16_t *vert, int16_t t) {
  if (!fits_screen_polygon(sx) || !fits_screen_polygon(sy)) return 0;
  vert[2 * t] = (int16_t)sx;
  vert[2 * t + 1] = (int16_t)sy;
  return 1;
}

void draw_object(double array[][3], int16_t fnum, double xoff, double yoff, double zoff) {
  int16_t vert[8];
  for (int16_t s = 0; s < fnum; s++) {
    int16_t b = 4 * s;
    int16_t usable = 1;
    for (int16_t t = 0; t < 4; t++) {
      int16_t r = b + t;
      point_3d(array[r][0] + xoff, array[r][1] + yoff, array[r][2] + zoff);
      if (!add_corner(vert, t)) usable = 0;
    }
    if (usable && chkface(vert) == 1) fillpoly(4, vert);
  }
}

// The panel: both sides are drawn, the front solid white, the back in the
// fill style in force. The polygon holds four corners, so only four are drawn.
void draw_facet(int16_t array[][3], int16_t vnum, int16_t xoff, int16_t yoff, int16_t zoff) {
  int16_t vert[8];
  int16_t usable = 1;
  if (vnum != 4) return;
  for (int16_t t = 0; t < vnum; t++) {
    int16_t x = array[t][0] + xoff;
    int16_t y = array[t][1] + yoff;
    int16_t z = array[t][2] + zoff;
    point_3d(x, y, z);
    if (!add_corner(vert, t)) usable = 0;
  }
  if (!usable) return;
  if (chkface(vert) == 1) {
    setfillstyle(SOLID_FILL, 15);
    fillpoly(4, vert);
    setfillstyle(SOLID_FILL, 1);
  } else {
    fillpoly(4, vert);
  }
}

// The scenery: one box on the ground and a second one 2 units above it.
void draw_list(void) {
  draw_object(object2, 6, 20, 0, -20);
  draw_object(object2, 6, 20, 4, -20);
}

// Back-face test on the first three corners: 1 when they turn clockwise on
// the screen (y grows downward). Differences wrap in 16 bits, as stored.
int16_t chkface(const int16_t *array) {
  int32_t v1 = (int16_t)(array[2] - array[0]);
  int32_t v2 = (int16_t)(array[3] - array[1]);
  int32_t w1 = (int16_t)(array[4] - array[0]);
  int32_t w2 = (int16_t)(array[5] - array[1]);
  int16_t res = 0;
  if (v1 * w2 - v2 * w1 > 0) res = 1;
  return res;
}
