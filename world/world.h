// The world state: every variable the program has, with static storage for the
// whole run. Each subsystem reads and writes these directly, by name.
#pragma once

#include <stdint.h>

// Every world variable, once: X(type, name, dimensions, trace). `dimensions`
// is empty for a single value. `trace` says whether the replay trace shows
// the variable (traced or untraced). The initial values are in world.cpp.
//
// This list declares the variables, and the replay trace, the DOS replay's
// records, the tests' captures of the world and the page's state probe all
// walk it (world/variables.h): a variable added here reaches every one of
// them. The order is the trace's.
#define WORLD_VARIABLES(X)                                                                      \
  /* Screen and pages. */                                                                       \
  X(int16_t, MaxX, , untraced)                /* screen width in pixels */                      \
  X(int16_t, MaxY, , untraced)                /* screen height in pixels */                     \
  X(int16_t, p, , traced)                     /* the page the next flip makes the drawing page */ \
  /* Camera settings, changed by the keys. */                                                   \
  X(float, view_direction, , traced)          /* angle of the camera's position round the cursor */ \
  X(float, view_angle, , traced)              /* camera yaw */                                  \
  X(float, view_angle_increment, , untraced)  /* step of one key press for every angle */       \
  X(int16_t, viewpoint_distance, , traced)    /* signed distance of the camera from the cursor */ \
  X(int16_t, viewing_heigth, , traced)        /* the camera stands -viewing_heigth above the base */ \
  /* Camera terms and projection. */                                                            \
  X(float, viewpointx, , traced)              /* camera x */                                    \
  X(float, viewpointy, , traced)              /* camera y, negated */                           \
  X(float, viewpointz, , traced)              /* camera z, negated */                           \
  X(double, sr1, , traced)                    /* sine of view_angle this frame */               \
  X(double, cr1, , traced)                    /* cosine of view_angle this frame */             \
  X(float, sx, , untraced)                    /* screen x of the point projected last */        \
  X(float, sy, , untraced)                    /* screen y of the point projected last */        \
  X(float, screen_x, , untraced)              /* largest screen x of the projection */          \
  X(float, screen_y, , untraced)              /* largest screen y of the projection */          \
  X(float, rx, , untraced)                    /* reference frame to screen scale, x */          \
  X(float, ry, , untraced)                    /* reference frame to screen scale, y */          \
  /* The cursor. */                                                                             \
  X(float, cursorx, , traced)                 /* where the origin of object1 is drawn */        \
  X(float, cursory, , traced)                                                                   \
  X(float, cursorz, , traced)                                                                   \
  X(float, cursor_direction, , traced)        /* heading */                                     \
  X(float, time, , traced)                    /* speed in world units per frame, 0 to 2 */      \
  /* Rotation constants: sine and cosine of +0.17453 (p) and -0.17453 (n) rad. */               \
  X(double, pangles, , untraced)                                                                \
  X(double, panglec, , untraced)                                                                \
  X(double, nangles, , untraced)                                                                \
  X(double, nanglec, , untraced)                                                                \
  /* Geometry: two box models of six faces (24 rows of x, y, z) and the panel. */               \
  X(double, object1, [24][3], traced)         /* the cursor's model, turned in place */         \
  X(double, object2, [24][3], untraced)       /* the scenery box, never turned */               \
  X(int16_t, facet1, [4][3], untraced)        /* the panel */

namespace world {

#define WORLD_DECLARE(type, name, dimensions, trace) extern type name dimensions;
WORLD_VARIABLES(WORLD_DECLARE)
#undef WORLD_DECLARE

}  // namespace world
