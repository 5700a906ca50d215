// The overlay's map: each object where it belongs, for the start and for a
// cursor driven far off with the camera turned back at it.
#include "study/map.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

namespace {

using host::overlay::Content;
using host::overlay::MapPoint;
using host::overlay::Shape;
using study::Scene;

constexpr double kNear = 1e-4;

Scene scenery() {
  Scene s{};
  s.horizon_row = 205;
  s.ry = 399.0f / 599.0f;
  s.panel[0][0] = 6, s.panel[0][1] = -5, s.panel[1][0] = 6, s.panel[1][1] = 3;
  const float boxes[4][2] = {{18, -18}, {18, -22}, {22, -22}, {22, -18}};
  for (int i = 0; i < 4; i++) s.boxes[i][0] = boxes[i][0], s.boxes[i][1] = boxes[i][1];
  return s;
}

void square_footprint(Scene *s) {
  const double corners[4][2] = {{-2, 2}, {-2, -2}, {2, -2}, {2, 2}};
  for (int i = 0; i < 4; i++) s->footprint[i][0] = corners[i][0], s->footprint[i][1] = corners[i][1];
}

// The state after set-up and the first frame's camera placement.
Scene at_the_start() {
  Scene s = scenery();
  s.cursorx = -15, s.cursorz = 10, s.heading = 0;
  square_footprint(&s);
  s.camerax = -39.9136f, s.cameraz = 7.9228f, s.camera_height = 4;
  s.view_angle = 4.5f, s.distance = -25;
  return s;
}

// The cursor at (100, -50) heading +z; the camera 60 units back along +z, 1
// unit up, looking toward -z at it.
Scene driven_off() {
  Scene s = scenery();
  s.cursorx = 100, s.cursorz = -50, s.heading = 1.5707964f;
  const double turned[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  for (int i = 0; i < 4; i++) s.footprint[i][0] = turned[i][0], s.footprint[i][1] = turned[i][1];
  s.camerax = 100, s.cameraz = 10, s.camera_height = 1;
  s.view_angle = 0, s.distance = -60;
  return s;
}

Content drawn(const Scene &s) {
  Content c;
  study::draw_map(s, &c);
  return c;
}

const Shape *find(const Content &c, const std::string &part) {
  for (int i = 0; i < c.shape_count; i++)
    if (c.shapes[i].part == part) return &c.shapes[i];
  return nullptr;
}

bool has_label(const Content &c, const std::string &text, MapPoint *at = nullptr) {
  for (int i = 0; i < c.label_count; i++)
    if (c.labels[i].text == text) {
      if (at) *at = c.labels[i].at;
      return true;
    }
  return false;
}

#define EXPECT_AT(point, ex, ey)       \
  do {                                 \
    EXPECT_NEAR((point).x, ex, kNear); \
    EXPECT_NEAR((point).y, ey, kNear); \
  } while (0)

// Angle of a map direction, counterclockwise as the map is seen (its y runs down).
double map_angle(MapPoint from, MapPoint to) { return atan2(-(to.y - from.y), to.x - from.x); }

TEST(Map, AtTheStartShowsTheSceneRoundTheCursorAndTheCameraBehindIt) {
  const Content c = drawn(at_the_start());
  // 80 units across, the cursor in the middle.
  const Shape *cursor = find(c, "cursor");
  ASSERT_TRUE(cursor);
  ASSERT_EQ(cursor->count, 4);
  EXPECT_TRUE(cursor->closed);
  EXPECT_AT(cursor->points[0], 0.475, 0.475);  // (-17, 12): left, and up for +z
  EXPECT_AT(cursor->points[2], 0.525, 0.525);
  const Shape *heading = find(c, "heading");
  ASSERT_TRUE(heading);
  EXPECT_AT(heading->points[0], 0.5, 0.5);
  EXPECT_AT(heading->points[1], 0.575, 0.5);  // heading 0: along +x

  const Shape *panel = find(c, "panel");
  ASSERT_TRUE(panel);
  EXPECT_AT(panel->points[0], 0.7625, 0.6875);  // (6, -5)
  EXPECT_AT(panel->points[1], 0.7625, 0.5875);  // (6, 3)
  const Shape *front = find(c, "panel front");
  ASSERT_TRUE(front);
  EXPECT_GT(front->points[1].x, front->points[0].x) << "the front faces +x";
  const Shape *boxes = find(c, "boxes");
  ASSERT_TRUE(boxes);
  EXPECT_AT(boxes->points[0], 0.9125, 0.85);  // (18, -18)
  EXPECT_AT(boxes->points[2], 0.9625, 0.9);   // (22, -22)

  const Shape *camera = find(c, "camera");
  const Shape *view = find(c, "view");
  const Shape *field = find(c, "field of view");
  ASSERT_TRUE(camera && view && field);
  MapPoint eye = view->points[0];
  EXPECT_AT(eye, 0.5 - 24.9136 / 80, 0.5 + 2.0772 / 80);
  EXPECT_AT(field->points[1], eye.x, eye.y);
  // Yaw 4.5 looks along (-sin 4.5, -cos 4.5): 12.2 degrees above +x on the map.
  double ahead = map_angle(eye, view->points[1]);
  EXPECT_NEAR(ahead, atan2(-cos(4.5), -sin(4.5)), 1e-5);
  // The picture spans 32.8 degrees to each side (620 against 399 and 400).
  EXPECT_NEAR(map_angle(eye, field->points[0]) - ahead, atan(399.0 / 620), 1e-5);
  EXPECT_NEAR(ahead - map_angle(eye, field->points[2]), atan(400.0 / 620), 1e-5);
  // The cursor in view, a little right of its middle, as the first picture shows it.
  double to_cursor = map_angle(eye, MapPoint{0.5f, 0.5f});
  EXPECT_LT(to_cursor, ahead);
  EXPECT_GT(to_cursor, ahead - atan(400.0 / 620));

  // 4 units up, the horizon row meets the ground 283 units ahead: off the map.
  EXPECT_NEAR(study::horizon_ground_distance(at_the_start()), 283.2, 0.05);
  EXPECT_FALSE(has_label(c, "horizon"));
  EXPECT_TRUE(has_label(c, "panel"));
  EXPECT_TRUE(has_label(c, "boxes"));
  EXPECT_TRUE(has_label(c, "camera"));
}

TEST(Map, FollowsTheCursorAndGrowsToKeepTheCamera) {
  const Content c = drawn(driven_off());
  // 60 units to the camera: 140 units across.
  EXPECT_FLOAT_EQ(study::map_half_span(driven_off()), 70);
  const Shape *cursor = find(c, "cursor");
  const Shape *heading = find(c, "heading");
  const Shape *view = find(c, "view");
  const Shape *arm = find(c, "arm");
  ASSERT_TRUE(cursor && heading && view && arm);
  EXPECT_AT(cursor->points[0], 0.5 - 2 / 140.0, 0.5 + 2 / 140.0);
  EXPECT_AT(heading->points[1], 0.5, 0.5 - 6 / 140.0);  // heading +z: up
  EXPECT_AT(view->points[0], 0.5, 0.5 - 60 / 140.0);
  EXPECT_AT(arm->points[0], 0.5, 0.5);
  EXPECT_AT(arm->points[1], 0.5, 0.5 - 60 / 140.0);
  EXPECT_NEAR(map_angle(view->points[0], view->points[1]), -M_PI / 2, 1e-6) << "looking down the map, toward -z";

  // 1 unit up: 70.8 units ahead, across the field of view, its left edge on
  // the camera's left (+x, looking toward -z).
  const Shape *horizon = find(c, "horizon");
  ASSERT_TRUE(horizon);
  const double f = 70.8013, y = 0.5 - (10 - f + 50) / 140;
  EXPECT_NEAR(study::horizon_ground_distance(driven_off()), f, 1e-3);
  EXPECT_AT(horizon->points[0], 0.5 + 399.0 / 620 * f / 140, y);
  EXPECT_AT(horizon->points[1], 0.5 - 400.0 / 620 * f / 140, y);
  MapPoint label;
  ASSERT_TRUE(has_label(c, "horizon", &label));
  EXPECT_AT(label, 0.5, y);

  // The scenery is far behind, off the map: its shapes are there to clip,
  // its labels are not drawn.
  ASSERT_TRUE(find(c, "panel"));
  EXPECT_LT(find(c, "panel")->points[0].x, 0);
  EXPECT_FALSE(has_label(c, "panel"));
  EXPECT_FALSE(has_label(c, "boxes"));
}

TEST(Map, NoHorizonOnTheGroundFromACameraOnOrBelowIt) {
  for (float height : {0.0f, -3.0f}) {
    Scene s = at_the_start();
    s.camera_height = height;
    EXPECT_EQ(study::horizon_ground_distance(s), 0);
    EXPECT_FALSE(find(drawn(s), "horizon"));
  }
}

TEST(Map, GridLinesStayFewAtAnyDistance) {
  for (int distance : {-25, 300, -32000}) {
    Scene s = at_the_start();
    s.distance = static_cast<std::int16_t>(distance);
    Content c = drawn(s);
    int lines = 0;
    for (int i = 0; i < c.shape_count; i++) lines += std::string(c.shapes[i].part) == "grid";
    EXPECT_GT(lines, 4) << distance;
    EXPECT_LE(lines, 22) << distance;
    EXPECT_TRUE(find(c, "cursor")) << "the grid leaves room for the objects at " << distance;
  }
}

}  // namespace
