/*
 * Sends key words to the program and compares the world's global variables with numbers worked out
 * to 32-bit rounding. Fixture tests set a variable, call harness::press, left, right or
 * draw_cursor, then read the globals again; as that state is shared, SetUp starts from the first
 * frame and TearDown resets the world. The SteeringFrames tests run whole frames and type keys
 * from the per-frame callback, which shows in which frame a key takes effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "input/input.h"
#include "platform/keyboard/key_policy.h"
#include "tests/harness.h"
#include "world/world.h"

namespace {

using namespace world;
using harness::press;

constexpr uint16_t kUp = keys::kUp, kDown = keys::kDown, kLeft = keys::kLeft,
                   kRight = keys::kRight;

// Start-up done (rotation constants set), the world as at the first frame.
class Steering : public testing::Test {
 protected:
  void SetUp() override {
    harness::run_frames(0);
    host::key_buffer().clear();
  }
  void TearDown() override {
    harness::reset_world();
    host::key_buffer().clear();
  }
};

// A sequence of one key from a starting value, with the values the
// sequence must pass through.
struct Checkpoint {
  // Counted from the start of the sequence, not from the checkpoint before, so the list must
  // ascend: 19, 20, 25 means 19 presses, one more, then five more.
  int presses;
  double value, tolerance;  // tolerance 0: exactly this 32-bit value
};

void expect_sequence(float *variable, float start, uint16_t key, std::vector<Checkpoint> checkpoints) {
  *variable = start;
  int done = 0;
  for (const Checkpoint &c : checkpoints) {
    for (; done < c.presses; done++) press(key);
    if (c.tolerance == 0) {
      EXPECT_EQ(*variable, static_cast<float>(c.value)) << "after " << c.presses;
    } else {
      EXPECT_NEAR(*variable, c.value, c.tolerance) << "after " << c.presses;
    }
  }
}

TEST_F(Steering, SpeedStepsOfTheDoublePointOneClampAtTwoAndZero) {
  // Rounding adds up to 1.9000003 after 19 steps, so the twentieth would pass 2 and is cut to
  // exactly 2.0. Downwards, 0.0999997 less 0.1 falls below zero and is cut to 0.
  expect_sequence(&world::time, 0, kUp, {{19, 1.9000003, 5e-8}, {20, 2.0, 0}, {25, 2.0, 0}});
  expect_sequence(&world::time, 2.0f, kDown, {{19, 0.0999997, 5e-8}, {20, 0, 0}, {22, 0, 0}});
}

TEST_F(Steering, OneSpeedUpAndOneSlowDownLeaveATinyRemainder) {
  world::time = 0;
  press(kUp);
  press(kDown);
  // The float nearest 0.1 is about 0.10000000149; taking the double 0.1 from it leaves 1.49e-9. A
  // float step would leave exactly zero.
  EXPECT_NEAR(world::time, 1.4901161e-9, 1e-15);
  EXPECT_GT(world::time, 0.0f);
  press(kDown);
  EXPECT_EQ(world::time, 0.0f);
}

TEST_F(Steering, HeadingResetsAtItsBoundsInsteadOfWrapping) {
  // 6.1999984 plus 0.2 passes the upper bound and gives 0, where wrapping would give about 0.117.
  // To the right, stepping below zero gives 6.28, and 31 more steps of 0.2 leave 0.08.
  expect_sequence(&cursor_direction, 0, kLeft, {{31, 6.1999984, 5e-7}, {32, 0, 0}});
  expect_sequence(&cursor_direction, 0, kRight, {{1, 6.28000021, 0}, {32, 0.0800016, 5e-7}, {33, 6.28000021, 0}});
}

TEST_F(Steering, NineLeftTurnsFallShortOfAQuarterTurn) {
  for (int i = 0; i < 9; i++) left();
  // Row 1 starts at (2, 0, 2), at 45 degrees from +x toward +z.
  double turned = std::atan2(object1[1][2], object1[1][0]) - std::atan2(2.0, 2.0);
  // A turn is 0.17453 radians, ten degrees to five decimals and 0.0000029 short; nine of them fall
  // 0.0000263 short. An exact quarter turn would put x at -2.
  EXPECT_NEAR(M_PI / 2 - turned, 0.0000263, 5e-8);
  EXPECT_NE(object1[1][0], -2.0);
  EXPECT_EQ(object1[1][1], 0.0);  // turns keep y
}

TEST_F(Steering, LeftThenRightRestoresEveryVertexToDoubleRounding) {
  harness::WorldState before = harness::capture_world();
  left();
  right();
  for (int r = 0; r < 24; r++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(object1[r][c], before.object1[r][c], 1e-15) << r << "," << c;
}

TEST_F(Steering, TurnsNeverTouchTheSceneryModel) {
  for (int i = 0; i < 100; i++) press(i % 3 ? kLeft : kRight);
  EXPECT_EQ(std::memcmp(object2, harness::initial_world().object2, sizeof object2), 0);
}

TEST_F(Steering, HeadingZeroAtFullSpeedMovesExactlyTwoAlongX) {
  world::time = 2.0f;
  cursor_direction = 0;
  for (int k = 1; k <= 3; k++) {
    draw_cursor();
    EXPECT_EQ(cursorx, -15.0f + 2.0f * k);
    EXPECT_EQ(cursorz, 10.0f);
  }
}

TEST_F(Steering, HeadingJustAboveTheBoundStepsAHairOffX) {
  world::time = 1.0f;
  cursor_direction = 6.28000021f;
  cursorx = cursorz = 0;
  draw_cursor();
  // The heading is 0.0031851 short of a full circle, so its sine is -0.0031851 and its cosine
  // 0.9999949.
  EXPECT_NEAR(cursorx, 0.9999949, 5e-7);
  EXPECT_NEAR(cursorz, -0.0031851, 5e-7);
}

// The low byte of character_word equals the high byte of key_word: 0x273B carries character 0x3B,
// and 0x3B00 is scan code 0x3B with no character.
struct KeyAlias {
  uint16_t character_word, key_word;
};

// Characters and scan codes share one code space.
TEST_F(Steering, CharactersActAsTheKeysWithTheirCodeAsScanCode) {
  const KeyAlias aliases[] = {
      {0x273B, 0x3B00}, {0x333C, 0x3C00}, {0x0D3D, 0x3D00}, {0x343E, 0x3E00}, {0x353F, 0x3F00},
      {0x0340, 0x4000}, {0x2348, 0x4800}, {0x254B, 0x4B00}, {0x324D, 0x4D00}, {0x1950, 0x5000},
  };
  world::time = 1.0f;  // so that slowing down changes something
  harness::WorldState start = harness::capture_world();
  for (const auto &a : aliases) {
    harness::restore_world(start);
    press(a.key_word);
    harness::WorldState by_key = harness::capture_world();
    harness::restore_world(start);
    press(a.character_word);
    EXPECT_TRUE(harness::capture_world() == by_key) << std::hex << a.character_word;
    // Without this check a pair of keys that both did nothing would pass as equal.
    EXPECT_FALSE(by_key == start) << std::hex << a.key_word;
  }
}

TEST_F(Steering, KeysOutsideTheTableAreTakenAndChangeNothing) {
  // Lower-case letters have other codes than the capitals that steer, and A to D share theirs with
  // F7 to F10, which do nothing either.
  const uint16_t keys[] = {
      0x2368, 0x256B, 0x326D, 0x1970,          // h k m p
      0x3920, 0x4100, 0x4200, 0x4300, 0x4400,  // space, F7 to F10
      0x1E41, 0x3042, 0x2E43, 0x2044,          // A B C D
      0x00E0,                                  // character 0xE0 alone: negative
      0x00C8, 0x1C0D, 0x0000, 0x8500,          // character 200, Enter, a zero word, F11
  };
  harness::WorldState start = harness::capture_world();
  for (uint16_t k : keys) {
    press(k);
    EXPECT_TRUE(host::key_buffer().empty()) << std::hex << k;
    EXPECT_TRUE(harness::capture_world() == start) << std::hex << k;
  }
}

TEST_F(Steering, CameraKeysStepHeightAndDistanceWithoutBounds) {
  viewing_heigth = -32768;
  press(0x3D00);  // camera up: 16-bit step below the smallest value
  EXPECT_EQ(viewing_heigth, 32767);
  viewpoint_distance = -1;
  press(0x3F00);  // nearer
  press(0x3F00);
  EXPECT_EQ(viewpoint_distance, 1);
  press(0x4000);  // farther
  EXPECT_EQ(viewpoint_distance, 0);
}

TEST(SteeringFrames, TwoKeysTypedInOneFrameAreHandledInTwoFrames) {
  std::vector<float> speed;
  harness::run_frames(3, [&](int frame) {
    if (frame == 1) {
      host::type_key(kUp);
      host::type_key(kUp);
    }
    // The callback runs before its frame reads a key, so frame 2 sees the first key's effect,
    // frame 3 the second's, and the value after the run shows that nothing was left over.
    if (frame >= 2) speed.push_back(world::time);
  });
  speed.push_back(world::time);
  ASSERT_EQ(speed.size(), 3u);
  EXPECT_EQ(speed[0], 0.1f);
  EXPECT_GT(speed[1], 0.19f);
  EXPECT_EQ(speed[2], speed[1]);
}

TEST(SteeringFrames, TurnAndSpeedActInTheFrameTheirKeyIsRead) {
  float cursorx_after_frame1 = 0;
  harness::run_frames(1, [&](int frame) {
    if (frame == 1) host::type_key(kUp);
  });
  cursorx_after_frame1 = world::cursorx;
  EXPECT_EQ(cursorx_after_frame1, static_cast<float>(-15.0f + 0.1f * 1.0));
}

TEST(SteeringFrames, CursorStaysOnTheGroundWhateverIsPressed) {
  const uint16_t keys[] = {kUp, kUp, kLeft, 0x3B00, 0x3D00, kRight, 0x3F00, 0x3E00, kLeft, kDown};
  harness::run_frames(200, [&](int frame) {
    EXPECT_EQ(world::cursory, 0.0f) << frame;
    host::type_key(keys[frame % 10]);
  });
  // The callback looks before its own frame moves the cursor, so the last frame needs this check
  // after the run.
  EXPECT_EQ(world::cursory, 0.0f);
}

}  // namespace
