// Every intermediate is stored into its 32-bit variable before the next step
// reads it, so each step starts from the narrowed value of the one before.
#include <math.h>

#include "render/render.h"
#include "world/world.h"

using namespace world;

// The camera terms hold the camera's world x, and its y and z negated.
void set_view(void) {
  viewpointx = viewpoint_distance * cos((double)view_direction) + cursorx;
  viewpointz = viewpoint_distance * sin((double)view_direction) - cursorz;
  viewpointy = (double)viewing_heigth - cursory;
}

// World point to screen: translate, yaw by view_angle, divide by depth in an
// 800 x 600 reference frame centred at (399, 299), then scale to the screen.
void point_3d(double xoff, double yoff, double zoff) {
  double x = xoff - viewpointx;
  double y = yoff + viewpointy;
  double z = zoff + viewpointz;
  float xa = cr1 * x - sr1 * z;
  float za = sr1 * x + cr1 * z;

  sx = (620.0f * (double)xa) / za;
  sy = (620.0f * y) / za;
  sx = (double)sx + 399.0f;
  sy = (double)sy + 299.0f;
  sx = (double)sx * rx;
  sy = (double)sy * ry;
}
