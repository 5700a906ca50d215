#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/services.h"
#include "render/render.h"
#include "tests/harness.h"
#include "world/world.h"

namespace {

using harness::Fill;

struct ChkfaceCase {
  std::vector<int16_t> pts;
  int16_t front;
};

TEST(Chkface, ClockwiseOnTheScreenIsAFrontFace) {
  const ChkfaceCase cases[] = {
      {{0, 0, 10, 0, 10, 10, 0, 10}, 1},
      {{0, 0, 10, 10, 10, 0, 0, 10}, 0},
      {{0, 0, 5, 5, 10, 10, 99, -99}, 0},  // first three on one line, whatever the fourth
      {{0, 0, 5, 5, 10, 10, -99, 99}, 0},
      {{7, 7, 7, 7, 7, 7, 0, 0}, 0},
      // Differences wrap in 16 bits: 32767 - (-32768) is -1 as stored.
      {{-32768, 0, 32767, 0, -32768, 10, 0, 0}, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(chkface(c.pts.data()), c.front) << c.pts[2] << "," << c.pts[3];
}

TEST(FirstFrame, PanelShowsItsBackFilledBlueWithAGreenOutline) {
  auto frames = harness::run_frames(1);
  ASSERT_FALSE(frames[1].fills.empty());
  const Fill &panel = frames[1].fills[0];
  EXPECT_EQ(panel.pts, (std::vector<int16_t>{581, 238, 581, 199, 482, 199, 482, 236}));
  EXPECT_EQ(chkface(panel.pts.data()), 0);
  EXPECT_EQ(panel.fill, 1);
  EXPECT_EQ(panel.outline, 2);
}

TEST(FirstFrame, EveryCornerOfBothSceneryBoxesIsRightOfThePage) {
  harness::run_frames(1);
  for (double yoff : {0.0, 4.0}) {
    for (int r = 0; r < 24; r++) {
      point_3d(world::object2[r][0] + 20, world::object2[r][1] + yoff, world::object2[r][2] - 20);
      EXPECT_GE(static_cast<int16_t>(world::sx), 664) << "row " << r << " yoff " << yoff;
    }
  }
  harness::reset_world();
}

// Camera at x 16, z -1 looking along -x, straight at the panel's front.
void look_at_panel_front() {
  world::cursorx = -9;
  world::cursorz = -1;
  world::view_direction = 3.14159274f;
  world::view_angle = 1.57079637f;
}

TEST(Panel, FrontIsWhiteAndLeavesTheFillSolidBlueWhateverWasInForce) {
  auto frames = harness::run_frames(1, [](int) {
    look_at_panel_front();
    setfillstyle(SOLID_FILL, 4);
  });
  ASSERT_GE(frames[1].fills.size(), 2u);
  EXPECT_EQ(frames[1].fills[0].fill, 15);
  EXPECT_EQ(chkface(frames[1].fills[0].pts.data()), 1);
  for (std::size_t i = 1; i < frames[1].fills.size(); i++) EXPECT_EQ(frames[1].fills[i].fill, 1) << i;
}

TEST(Panel, BackTakesTheFillInForce) {
  auto frames = harness::run_frames(1, [](int) { setfillstyle(SOLID_FILL, 4); });
  ASSERT_FALSE(frames[1].fills.empty());
  EXPECT_EQ(frames[1].fills[0].fill, 4);
}

// A camera at the origin looking along -z, so that view depth is world z.
void camera_at_origin_looking_down_minus_z() {
  world::viewpointx = world::viewpointy = world::viewpointz = 0;
  world::sr1 = 0;
  world::cr1 = 1;
  world::rx = 0.79974967f;
  world::ry = 0.66611016f;
}

// Corners in the camera's depth plane have no screen position: the faces
// holding them are dropped, everything else is drawn as usual.
TEST(DepthZero, FacesWithACornerAtTheCameraDepthAreNotDrawn) {
  struct Case {
    double zoff;
    bool drawn;
  } cases[] = {{-2, false}, {-10, true}};
  for (const auto &c : cases) {
    harness::GraphicsSession graphics;
    camera_at_origin_looking_down_minus_z();
    // Box from x -6 to -2 and y 1 to 3: its +x side and its bottom face the camera.
    draw_object(world::object2, 6, -4, 1, c.zoff);
    EXPECT_EQ(!graphics.fills.empty(), c.drawn) << "zoff " << c.zoff;
    harness::reset_world();
  }
}

TEST(DepthZero, PanelWithACornerAtTheCameraDepthIsNotDrawnAtAll) {
  harness::GraphicsSession graphics;
  camera_at_origin_looking_down_minus_z();
  world::viewpointz = 5;  // the panel's corners at z -5 lie at depth 0
  draw_facet(world::facet1, 4, 10, 0, -5);
  EXPECT_TRUE(graphics.fills.empty());
  world::viewpointz = 20;
  draw_facet(world::facet1, 4, 10, 0, -5);
  EXPECT_EQ(graphics.fills.size(), 1u);
  harness::reset_world();
}

TEST(DepthZero, CameraPulledThroughTheCursorKeepsDrawing) {
  // F5 brings the camera one unit nearer per frame: through 0 and beyond.
  auto frames = harness::run_frames(34, [](int frame) {
    if (frame <= 30) host::type_key(0x3F00);
  });
  ASSERT_EQ(frames.size(), 35u);
  EXPECT_EQ(world::viewpoint_distance, 5);
  for (int k = 1; k <= 34; k++) EXPECT_FALSE(frames[k].fills.empty()) << "frame " << k;  // the panel at least
}

TEST(Facet, OnlyFourCornersMakeAQuad) {
  harness::GraphicsSession graphics;
  camera_at_origin_looking_down_minus_z();
  world::viewpointz = 20;
  draw_facet(world::facet1, 3, 10, 0, -5);
  draw_facet(world::facet1, 5, 10, 0, -5);
  EXPECT_TRUE(graphics.fills.empty());
  harness::reset_world();
}

}  // namespace
