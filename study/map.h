// The overlay's map: the world seen from above, as the picture sees it (x to
// the right, z up, so what lies left of the camera's view is on the left of
// both), centred on the cursor and following it.
#pragma once

#include <cstdint>

#include "platform/host/overlay.h"

namespace study {

// The world values the map is drawn from.
struct Scene {
  float cursorx, cursorz;
  float heading;           // cursor_direction
  double footprint[4][2];  // the cursor model's base corners (x, z), relative to the cursor
  float camerax, cameraz;  // the camera's world position, from the camera terms
  float camera_height;     // above the ground
  float view_angle;        // the camera's yaw
  std::int16_t distance;   // viewpoint_distance
  float horizon_row;       // the screen row of the horizon line
  float ry;                // the projection's vertical scale
  // The panel's corners and the scenery boxes' footprint, in world (x, z).
  float panel[2][2];
  float boxes[4][2];
};

// Half the width of the map in world units: room for the camera at any
// distance.
float map_half_span(const Scene &scene);

// Where a world point (x, z) lies on the map.
host::overlay::MapPoint map_point(const Scene &scene, double x, double z);

// How far ahead of the camera the ground meets the horizon row of the
// screen; 0 when it never does (the camera on or below the ground).
double horizon_ground_distance(const Scene &scene);

// The camera's field of view: the tangents of the angles between its view and
// the left and right edges of the picture.
inline constexpr double kLeftEdge = 399.0 / 620.0;
inline constexpr double kRightEdge = 400.0 / 620.0;

// The map's shapes and labels added to `content`.
void draw_map(const Scene &scene, host::overlay::Content *content);

}  // namespace study
