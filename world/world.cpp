#include "world/world.h"

namespace world {

float view_direction = 6.2f;
float view_angle = 4.5f;
float view_angle_increment = 0.2f;
int16_t viewpoint_distance = -25;
int16_t viewing_heigth = -4;

float viewpointx, viewpointy, viewpointz;
double sr1, cr1;
float sx, sy;
float screen_x = 639.0f, screen_y = 399.0f;
float rx, ry;

float cursorx = -15, cursory = 0, cursorz = 10;
float cursor_direction = 0;
float time = 0;

double pangles, panglec, nangles, nanglec;

int16_t MaxX, MaxY;
int16_t p = 0;

// Face f is rows 4f to 4f + 3, its corners in order around its edge so that
// (P1 - P0) x (P2 - P0) points out of the box.
#define BOX_ROWS                                                          \
  {-2, 0, 2}, {2, 0, 2}, {2, 2, 2}, {-2, 2, 2},         /* z = 2, +z  */ \
  {-2, 2, -2}, {2, 2, -2}, {2, 0, -2}, {-2, 0, -2},     /* z = -2, -z */ \
  {-2, 0, -2}, {-2, 0, 2}, {-2, 2, 2}, {-2, 2, -2},     /* x = -2, -x */ \
  {2, 0, 2}, {2, 0, -2}, {2, 2, -2}, {2, 2, 2},         /* x = 2, +x  */ \
  {2, 2, 2}, {2, 2, -2}, {-2, 2, -2}, {-2, 2, 2},       /* top, +y    */ \
  {-2, 0, 2}, {-2, 0, -2}, {2, 0, -2}, {2, 0, 2}        /* bottom, -y */

double object1[24][3] = {BOX_ROWS};
double object2[24][3] = {BOX_ROWS};

#undef BOX_ROWS

// A vertical rectangle in the model plane x = -4; its front faces +x.
int16_t facet1[4][3] = {{-4, 0, 0}, {-4, 4, 0}, {-4, 4, 8}, {-4, 0, 8}};

}  // namespace world
