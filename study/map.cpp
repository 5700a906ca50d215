/*
 * Turns a Scene into the overlay's top-down map by appending shapes and labels to a Content.
 * draw_map hands world coordinates to a Painter, which converts them with map_point into fractions
 * of the map, the cursor being at (0.5, 0.5). map_half_span sets the scale for both the grid and
 * map_point, so the two agree. Content has fixed room and drops what comes after it is full, so
 * the drawing order, grid first, also decides what is kept.
 */
#include "study/map.h"

#include <math.h>

#include <cstdio>
#include <initializer_list>

namespace study {
namespace {

using host::overlay::Content;
using host::overlay::MapPoint;

// Colours (EGA palette indices), those of the picture where it has them.
constexpr std::uint8_t kGrid = 8, kHorizon = 9, kField = 3, kView = 11, kArm = 7, kPanel = 15, kBoxes = 10,
                       kCursor = 14;

constexpr double kMinHalfSpan = 40;
constexpr int kMaxGridLines = 10;  // each way
constexpr double kHeadingArrow = 6, kBarb = 1.5, kCameraMark = 1.2;

struct World {
  double x, z;
};

class Painter {
 public:
  Painter(const Scene &scene, Content *content) : scene_(scene), content_(content) {}

  // Points off the map are stored unclipped, as fractions below 0 or above 1. A shape past
  // kMaxShapes is dropped whole; one with too many points keeps the first ones. Points go in at
  // s.count, so a new slot must start with a count of zero.
  void shape(const char *part, std::uint8_t colour, bool closed, std::initializer_list<World> points) {
    if (content_->shape_count >= host::overlay::kMaxShapes) return;
    host::overlay::Shape &s = content_->shapes[content_->shape_count++];
    s.part = part;
    s.colour = colour;
    s.closed = closed;
    for (World w : points)
      if (s.count < host::overlay::kMaxShapePoints) s.points[s.count++] = map_point(scene_, w.x, w.z);
  }

  void label(std::uint8_t colour, World at, const char *text) {
    MapPoint p = map_point(scene_, at.x, at.z);
    // Unlike a shape, a label anchored off the map is left out, and before it takes a slot.
    if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) return;
    if (content_->label_count >= host::overlay::kMaxLabels) return;
    host::overlay::Label &l = content_->labels[content_->label_count++];
    l.colour = colour;
    l.at = p;
    std::snprintf(l.text, sizeof l.text, "%s", text);
  }

 private:
  const Scene &scene_;
  Content *content_;
};

World plus(World a, World b, double k = 1) { return {a.x + k * b.x, a.z + k * b.z}; }

void grid(const Scene &s, double half, Painter &paint) {
  // Doubles until the width holds at most kMaxGridLines steps: a half span of 40 keeps 10, while
  // 110 gives 22, 11, then 5.5 steps and ends at 40.
  double step = 10;
  while (2 * half / step > kMaxGridLines) step *= 2;
  const double x0 = s.cursorx - half, x1 = s.cursorx + half, z0 = s.cursorz - half, z1 = s.cursorz + half;
  // Starting on a multiple of the step ties the lines to the world, not to the cursor. With
  // cursorx 7, half 40 and step 10, x0 is -33 and the lines run from -30 to 40.
  for (double x = ceil(x0 / step) * step; x <= x1; x += step) paint.shape("grid", kGrid, false, {{x, z0}, {x, z1}});
  for (double z = ceil(z0 / step) * step; z <= z1; z += step) paint.shape("grid", kGrid, false, {{x0, z}, {x1, z}});
}

}  // namespace

float map_half_span(const Scene &scene) {
  // The sign of the distance does not matter: -50 gives 60, while -20 gives 30, which is raised to
  // 40.
  double reach = fabs(static_cast<double>(scene.distance)) + 10;
  return static_cast<float>(reach > kMinHalfSpan ? reach : kMinHalfSpan);
}

MapPoint map_point(const Scene &scene, double x, double z) {
  // With a half span of 40, a point 20 right of the cursor and 20 up in z lands at (0.75, 0.25): y
  // shrinks as z grows.
  const double span = 2.0 * map_half_span(scene);
  return MapPoint{static_cast<float>(0.5 + (x - scene.cursorx) / span),
                  static_cast<float>(0.5 - (z - scene.cursorz) / span)};
}

// The ground (y = 0) projects to screen row r where 620 h / f + 299 = r / ry,
// f being the distance ahead and h the camera's height above the ground.
double horizon_ground_distance(const Scene &scene) {
  // The formula above solved for f: with horizon_row / ry = 330 and a height of 5, 3100 / 31 puts
  // the ground 100 units ahead. The test below avoids a zero divisor and a negative distance.
  double below_centre = scene.horizon_row / scene.ry - 299.0;
  if (scene.camera_height <= 0 || below_centre <= 0) return 0;
  return 620.0 * scene.camera_height / below_centre;
}

void draw_map(const Scene &s, Content *content) {
  Painter paint(s, content);
  const double half = map_half_span(s);
  grid(s, half, paint);

  // The camera looks along (-sin, -cos) of its yaw; `left` is its left, where
  // larger view x lies, drawn on the left of the picture.
  const World camera{s.camerax, s.cameraz};
  const World ahead{-sin(static_cast<double>(s.view_angle)), -cos(static_cast<double>(s.view_angle))};
  const World left{-ahead.z, ahead.x};
  const double reach = 3 * half;  // beyond every edge of the map
  // These are not unit vectors: scaled by a depth, they reach that depth ahead and its tangent's
  // share sideways. The horizon's ends at depth f therefore lie on the field of view's edges.
  const World left_edge = plus(ahead, left, kLeftEdge), right_edge = plus(ahead, left, -kRightEdge);
  if (double f = horizon_ground_distance(s); f > 0) {
    World a = plus(plus(camera, ahead, f), left, kLeftEdge * f), b = plus(plus(camera, ahead, f), left, -kRightEdge * f);
    paint.shape("horizon", kHorizon, false, {a, b});
    paint.label(kHorizon, plus(camera, ahead, f), "horizon");
  }
  paint.shape("field of view", kField, false, {plus(camera, left_edge, reach), camera, plus(camera, right_edge, reach)});
  paint.shape("view", kView, false, {camera, plus(camera, ahead, reach)});
  paint.shape("arm", kArm, false, {{s.cursorx, s.cursorz}, camera});
  paint.shape("camera", kView, true,
              {plus(camera, {-kCameraMark, -kCameraMark}), plus(camera, {kCameraMark, -kCameraMark}),
               plus(camera, {kCameraMark, kCameraMark}), plus(camera, {-kCameraMark, kCameraMark})});
  paint.label(kView, plus(camera, {2, -2}), "camera");

  // The panel seen edge on, with a tick on its front (+x) side.
  const World p0{s.panel[0][0], s.panel[0][1]}, p1{s.panel[1][0], s.panel[1][1]};
  const World middle{(p0.x + p1.x) / 2, (p0.z + p1.z) / 2};
  paint.shape("panel", kPanel, false, {p0, p1});
  paint.shape("panel front", kPanel, false, {middle, plus(middle, {1, 0})});
  paint.label(kPanel, plus(p1, {1, 1}), "panel");

  paint.shape("boxes", kBoxes, true,
              {{s.boxes[0][0], s.boxes[0][1]}, {s.boxes[1][0], s.boxes[1][1]}, {s.boxes[2][0], s.boxes[2][1]},
               {s.boxes[3][0], s.boxes[3][1]}});
  paint.label(kBoxes, {s.boxes[2][0] + 1, s.boxes[2][1] + 1}, "boxes");

  const World cursor{s.cursorx, s.cursorz};
  paint.shape("cursor", kCursor, true,
              {plus(cursor, {s.footprint[0][0], s.footprint[0][1]}), plus(cursor, {s.footprint[1][0], s.footprint[1][1]}),
               plus(cursor, {s.footprint[2][0], s.footprint[2][1]}),
               plus(cursor, {s.footprint[3][0], s.footprint[3][1]})});
  // Heading 0 points along +x, unlike the camera's yaw, whose 0 looks along -z. From a cursor at
  // (0, 0) it puts the tip at (6, 0) and the barbs' ends at (4.5, 1.5) and (4.5, -1.5).
  const World heading{cos(static_cast<double>(s.heading)), sin(static_cast<double>(s.heading))};
  const World side{-heading.z, heading.x};
  const World tip = plus(cursor, heading, kHeadingArrow);
  paint.shape("heading", kCursor, false, {cursor, tip});
  paint.shape("heading", kCursor, false,
              {plus(plus(tip, heading, -kBarb), side, kBarb), tip, plus(plus(tip, heading, -kBarb), side, -kBarb)});
}

}  // namespace study
