// The whole first picture against a stored reference, pixel for pixel.
#include <gtest/gtest.h>

#include "tests/replay/replay_support.h"

namespace {

TEST(FirstFrame, MatchesTheReferencePicture) {
  harness::TempDir dir;
  ASSERT_EQ(replay_test::run_replay({"--frames", "1", "--png", dir.file("first.png")}).status, 0);
  replay_test::IndexedImage got = replay_test::read_png(dir.file("first.png"));
  replay_test::IndexedImage want = replay_test::read_png(EGASCENE_SOURCE_DIR "/tests/golden/first-frame.png");
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  for (std::size_t i = 0; i < want.pixels.size(); i++) {
    ASSERT_EQ(got.pixels[i], want.pixels[i]) << "first differing pixel at x " << i % 640 << ", y " << i / 640;
  }
}

// What the reference must show: the horizon at y 205 in blue, the back of the
// panel solid blue inside its green outline, the cursor box, nothing above
// the horizon but black.
TEST(FirstFrame, ReferenceShowsTheInitialScene) {
  replay_test::IndexedImage ref = replay_test::read_png(EGASCENE_SOURCE_DIR "/tests/golden/first-frame.png");
  ASSERT_EQ(ref.width, 640);
  ASSERT_EQ(ref.height, 350);
  auto at = [&ref](int x, int y) { return ref.pixels[static_cast<std::size_t>(y * 640 + x)]; };
  for (int x : {0, 100, 300, 639}) EXPECT_EQ(at(x, 205), 1) << x;
  for (int y : {0, 100, 198}) {
    for (int x = 0; x < 640; x++) ASSERT_EQ(at(x, y), 0) << x << ", " << y;
  }
  EXPECT_EQ(at(581, 220), 2);  // panel outline, right edge
  EXPECT_EQ(at(482, 220), 2);  // left edge
  EXPECT_EQ(at(530, 199), 2);  // top edge
  EXPECT_EQ(at(530, 220), 1);  // inside
  EXPECT_EQ(at(600, 220), 0);  // right of it
  EXPECT_EQ(at(380, 255), 1);  // the cursor box
}

}  // namespace
