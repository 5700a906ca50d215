#include <gtest/gtest.h>

#include <cmath>

#include "render/render.h"
#include "tests/harness.h"
#include "world/world.h"

namespace {

using namespace world;

// The state in which the first frame is drawn: set-up done, camera placed,
// sine and cosine of the yaw computed (the cursor has not moved: speed 0).
class FirstFrameView : public testing::Test {
 protected:
  void SetUp() override { harness::run_frames(1); }
  void TearDown() override { harness::reset_world(); }
  static void project(double x, double y, double z, float *out_x, float *out_y) {
    point_3d(x, y, z);
    *out_x = sx;
    *out_y = sy;
  }
};

TEST_F(FirstFrameView, CameraStandsBehindAndAboveTheCursor) {
  EXPECT_NEAR(viewpointx, -39.9136, 5e-5);
  EXPECT_EQ(viewpointy, -4.0f);
  EXPECT_NEAR(viewpointz, -7.9228, 5e-5);
}

TEST_F(FirstFrameView, CursorReferencePointAndTwoUnitsHigher) {
  float x0, y0, x2, y2;
  project(-15, 0, 10, &x0, &y0);
  project(-15, 2, 10, &x2, &y2);
  EXPECT_NEAR(x0, 383.52, 0.005);
  EXPECT_NEAR(y0, 265.80, 0.005);
  EXPECT_EQ(x2, x0);
  EXPECT_NEAR(y2, 232.48, 0.005);
}

// World point at view coordinates (xa, y, za) of the current camera.
void view_to_world(double xa, double y, double za, double *wx, double *wy, double *wz) {
  double x = cr1 * xa + sr1 * za, z = -sr1 * xa + cr1 * za;
  *wx = x + viewpointx;
  *wy = y - viewpointy;
  *wz = z - viewpointz;
}

TEST_F(FirstFrameView, PointStraightAheadLandsOnTheReferenceCentreAtAnyDistance) {
  for (double distance : {0.5, 3.0, 25.0, 400.0, 10000.0}) {
    double wx, wy, wz;
    view_to_world(0, 0, -distance, &wx, &wy, &wz);
    float x, y;
    project(wx, wy, wz, &x, &y);
    EXPECT_NEAR(x, 319.10, 0.005) << distance;
    EXPECT_NEAR(y, 199.17, 0.005) << distance;
  }
}

TEST_F(FirstFrameView, PointBehindTheCameraLandsOnTheOppositeSide) {
  const float cx = 399 * rx, cy = 299 * ry;
  double wx, wy, wz;
  float front_x, front_y, back_x, back_y;
  view_to_world(3, 1, -10, &wx, &wy, &wz);
  project(wx, wy, wz, &front_x, &front_y);
  view_to_world(3, 1, 10, &wx, &wy, &wz);
  project(wx, wy, wz, &back_x, &back_y);
  EXPECT_NEAR(front_x - cx, -(back_x - cx), 0.01);
  EXPECT_NEAR(front_y - cy, -(back_y - cy), 0.01);
  EXPECT_LT(front_x, cx);  // a larger xa is drawn further left in front of the camera
}

TEST_F(FirstFrameView, DistanceZeroPutsTheCameraOverTheCursor) {
  viewpoint_distance = 0;
  set_view();
  EXPECT_EQ(viewpointx, cursorx);
  EXPECT_EQ(viewpointz, -cursorz);
  EXPECT_EQ(-viewpointy, cursory + 4);
}

}  // namespace
