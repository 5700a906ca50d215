// The world state: every variable the program has, with static storage for the
// whole run. Each subsystem reads and writes these directly, by name.
#pragma once

#include <stdint.h>

namespace world {

// Camera settings, changed by the keys.
extern float view_direction;        // angle of the camera's position around the cursor
extern float view_angle;            // camera yaw
extern float view_angle_increment;  // step of one key press for every angle
extern int16_t viewpoint_distance;  // signed distance of the camera from the cursor
extern int16_t viewing_heigth;      // the camera stands -viewing_heigth above the cursor's base

// Camera terms and projection.
extern float viewpointx, viewpointy, viewpointz;  // camera x, and camera y and z negated
extern double sr1, cr1;                           // sine and cosine of view_angle this frame
extern float sx, sy;                              // screen position of the point projected last
extern float screen_x, screen_y;                  // largest screen x and y of the projection
extern float rx, ry;                              // reference frame to screen scale factors

// The cursor.
extern float cursorx, cursory, cursorz;  // where the origin of object1 is drawn
extern float cursor_direction;           // heading
extern float time;                       // speed in world units per frame, 0 to 2

// Rotation constants: sine and cosine of +0.17453 (p) and -0.17453 (n) rad.
extern double pangles, panglec, nangles, nanglec;

// Screen and pages.
extern int16_t MaxX, MaxY;
extern int16_t p;  // the page that the next flip makes the drawing page

// Geometry: two box models of six faces (24 rows of x, y, z) and the panel.
extern double object1[24][3];  // the cursor's model, turned in place
extern double object2[24][3];  // the scenery box, never turned
extern int16_t facet1[4][3];   // the panel

}  // namespace world
