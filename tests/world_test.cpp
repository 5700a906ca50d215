/*
 * Checks the state the world starts from, the orientation of its faces and the constants worked
 * out at set-up. The first three tests read the harness's initial state, and two of them share
 * cross_of_first_three to find which way a face turns. The last runs the harness for zero frames
 * and then reads the world's variables.
 */
#include <gtest/gtest.h>

#include <array>

#include "tests/harness.h"
#include "world/world.h"

namespace {

using harness::initial_world;

TEST(World, StartsFromTheSameStateEveryRun) {
  const harness::WorldState &w = initial_world();
  // The comparison is exact: 6.19999981f is the float nearest to 6.2.
  EXPECT_EQ(w.view_direction, 6.19999981f);
  EXPECT_EQ(w.view_angle, 4.5f);
  EXPECT_EQ(w.view_angle_increment, 0.200000003f);
  EXPECT_EQ(w.viewpoint_distance, -25);
  EXPECT_EQ(w.viewing_heigth, -4);
  EXPECT_EQ(w.cursorx, -15.0f);
  EXPECT_EQ(w.cursory, 0.0f);
  EXPECT_EQ(w.cursorz, 10.0f);
  EXPECT_EQ(w.cursor_direction, 0.0f);
  EXPECT_EQ(w.time, 0.0f);
  EXPECT_EQ(w.p, 0);
  for (int r = 0; r < 24; r++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(w.object1[r][c], w.object2[r][c]) << "row " << r;
}

using Vec = std::array<double, 3>;

// Crosses the edges from the first corner to the second and third, without normalising. Corners
// (0,0,0), (0,1,0), (0,0,1) give (1,0,0), and swapping the last two flips the sign.
Vec cross_of_first_three(const double (*rows)[3]) {
  Vec a{rows[1][0] - rows[0][0], rows[1][1] - rows[0][1], rows[1][2] - rows[0][2]};
  Vec b{rows[2][0] - rows[0][0], rows[2][1] - rows[0][1], rows[2][2] - rows[0][2]};
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The back-face test rests on this: every face's first three corners turn so
// that their cross product points out of the box (away from its centre).
TEST(World, EveryBoxFaceTurnsOutward) {
  const double centre[3] = {0, 1, 0};
  for (const auto *table : {initial_world().object1, initial_world().object2}) {
    for (int f = 0; f < 6; f++) {
      // Each face takes four rows, so face 2 starts at row 8.
      const double(*rows)[3] = table + 4 * f;
      Vec n = cross_of_first_three(rows);
      double face_centre[3] = {0, 0, 0};
      for (int t = 0; t < 4; t++)
        for (int c = 0; c < 3; c++) face_centre[c] += rows[t][c] / 4;
      double outward = 0;
      // A positive dot product means that the normal points the same way as the line from the box
      // centre to the face centre.
      for (int c = 0; c < 3; c++) outward += n[c] * (face_centre[c] - centre[c]);
      EXPECT_GT(outward, 0) << "face " << f;
    }
  }
}

TEST(World, PanelFrontFacesPlusX) {
  double rows[3][3];
  for (int t = 0; t < 3; t++)
    for (int c = 0; c < 3; c++) rows[t][c] = initial_world().facet1[t][c];
  Vec n = cross_of_first_three(rows);
  EXPECT_GT(n[0], 0);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[2], 0);
}

TEST(World, SetUpComputesScaleFactorsAndRotationConstants) {
  harness::run_frames(0);
  EXPECT_EQ(world::rx, 0.79974967f);
  EXPECT_EQ(world::ry, 0.66611016f);
  EXPECT_NEAR(world::panglec, 0.984808261, 1e-9);
  // Equal first values and opposite second ones are the cosine and sine of opposite angles.
  EXPECT_EQ(world::nanglec, world::panglec);
  EXPECT_NEAR(world::pangles, 0.173645297, 1e-9);
  EXPECT_EQ(world::nangles, -world::pangles);
  EXPECT_EQ(world::MaxX, 640);
  EXPECT_EQ(world::MaxY, 350);
}

}  // namespace
