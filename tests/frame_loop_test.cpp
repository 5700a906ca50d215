/*
 * Runs the frame loop through the test harness and checks page alternation, the order of camera
 * placement and angle wrap, and the exit on Esc; the horizon and the wrap rule are also tested by
 * direct calls. The callback given to run_frames types keys or changes the world for its frame.
 * From frame 2 on it also sees what the frame before left in the world globals, so the last
 * frame's values are read after the run returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <iomanip>
#include <sstream>
#include <string>

#include "app/app.h"
#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/host/headless_display.h"
#include "platform/runtime/program_main.h"
#include "platform/keyboard/key_policy.h"
#include "tests/harness.h"
#include "world/world.h"


namespace {

using harness::run_frames;

TEST(FrameLoop, FirstFrameDrawsOnPageZeroWhilePageOneIsShownThenPagesAlternate) {
  auto frames = run_frames(4);
  ASSERT_EQ(frames.size(), 5u);
  for (int k = 1; k <= 4; k++) {
    // Frames 1, 2 and 3 give pages 0, 1 and 0. Entry 0 is skipped, which is why four frames need
    // five entries.
    int drawn = (k - 1) % 2;
    EXPECT_EQ(frames[k].drawn_on, drawn) << "frame " << k;
    EXPECT_EQ(frames[k].visible_while_drawn, 1 - drawn) << "frame " << k;
    EXPECT_FALSE(frames[k].fills.empty()) << "frame " << k;
  }
}

TEST(FrameLoop, HorizonIsRow205InBlueAcrossTheWholeWidth) {
  host::use_display(std::make_unique<host::HeadlessDisplay>(0));
  int16_t driver = 0, mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  setgraphmode(1);
  // No frame loop runs here, so the test sets the screen size itself before drawing.
  world::MaxX = 640;
  world::MaxY = 350;
  draw_horizon();
  // One byte per pixel, row after row: row 205 starts at byte 205 * 640 = 131200. Checking rows
  // 204 and 206 proves the line is one pixel thick.
  const uint8_t *page = host::page_pixels(0);
  for (int x = 0; x < 640; x++) {
    EXPECT_EQ(page[205 * 640 + x], 1) << "x " << x;
    EXPECT_EQ(page[204 * 640 + x], 0) << "x " << x;
    EXPECT_EQ(page[206 * 640 + x], 0) << "x " << x;
  }
  restorecrtmode();
}

struct WrapCase {
  float before, after;
};

void PrintTo(const WrapCase &c, std::ostream *os) { *os << c.before << " -> " << c.after; }

class AngleWrap : public testing::TestWithParam<WrapCase> {};

// A reset, not a modulo: -0.2 must become 6.28 rather than about 6.08, and 6.4 must become 0
// rather than about 0.12.
TEST_P(AngleWrap, ResetsToTheOtherBoundWithoutAddingAFullTurn) {
  float angle = GetParam().before;
  wrap_angle(&angle);
  EXPECT_EQ(angle, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, AngleWrap,
                         testing::Values(WrapCase{6.39999962f, 0.0f},     // past the bound: lost
                                         WrapCase{-0.2f, 6.28000021f},    // below 0
                                         WrapCase{6.28000021f, 0.0f},     // above the 64-bit 6.28
                                         WrapCase{0.0f, 0.0f},            // bounds themselves stay
                                         WrapCase{6.27999973f, 6.27999973f},
                                         WrapCase{3.0f, 3.0f}),
                         [](const auto &info) {
                           // Test names may hold only letters, digits and underscores, so -0.2f
                           // gives m0p200000003_to_6p28000021. Nine digits keep 6.28000021 and
                           // 6.27999973 apart.
                           std::ostringstream name;
                           name << std::setprecision(9) << info.param.before << "_to_" << info.param.after;
                           std::string id = name.str();
                           for (char &c : id) c = c == '.' ? 'p' : c == '-' ? 'm' : c;
                           return id;
                         });

// The camera is placed at step 3, before the wrap of step 4: an orbit key that
// carries view_direction past 6.28 is seen once with the unwrapped angle.
TEST(FrameLoop, CameraIsPlacedBeforeTheAngleIsWrapped) {
  float viewpointx[4], view_direction[4];
  run_frames(3, [&](int frame) {
    if (frame == 1) host::type_key(keys::kF1);
    if (frame >= 2) {
      // Slot k holds the state after frame k, hence frame - 1; slot 0 stays unused.
      viewpointx[frame - 1] = world::viewpointx;
      view_direction[frame - 1] = world::view_direction;
    }
  });
  viewpointx[3] = world::viewpointx;
  view_direction[3] = world::view_direction;

  EXPECT_EQ(view_direction[1], 6.39999962f);  // after frame 1: the key, no wrap yet
  // Computed in double and narrowed once, for an exact comparison. The result is about -39.83,
  // whereas an angle already wrapped to 0 would give -40.
  float placed_with_unwrapped = static_cast<float>(-25 * std::cos(static_cast<double>(6.39999962f)) + -15.0f);
  EXPECT_EQ(viewpointx[2], placed_with_unwrapped);
  EXPECT_EQ(view_direction[2], 0.0f);
  EXPECT_EQ(viewpointx[3], -40.0f);  // distance -25 at angle 0, cursor at x -15
}

// Frame 1 leaves -0.2, which frame 2 wraps to the 32-bit 6.28 before taking its sine. That float
// lies just above the 64-bit 6.28, so frame 3 wraps it again, to 0.
TEST(FrameLoop, ViewAngleBelowZeroIsProjectedWith628ThenWithZero) {
  double sr1[4];
  float view_angle[4];
  run_frames(3, [&](int frame) {
    if (frame == 1) {
      world::view_angle = 0;
      host::type_key(keys::function_key(2));  // orbit back: -0.2
    }
    if (frame >= 2) {
      sr1[frame - 1] = world::sr1;
      view_angle[frame - 1] = world::view_angle;
    }
  });
  sr1[3] = world::sr1;
  view_angle[3] = world::view_angle;
  EXPECT_EQ(view_angle[1], -0.2f);
  EXPECT_EQ(view_angle[2], 6.28000021f);
  EXPECT_EQ(sr1[2], std::sin(static_cast<double>(6.28000021f))) << std::hexfloat << sr1[2];
  EXPECT_EQ(view_angle[3], 0.0f);
  EXPECT_EQ(sr1[3], 0.0);
}

// Reports, from the moment the display is given back, what the user would see.
class ShutdownWitness : public graph::Hooks {
 public:
  int frame = 0, fills_in_esc_frame = 0;
  // Counts page flips only. Esc is typed inside the third one, so fills reported after it show
  // whether drawing went on with the key waiting.
  void on_show(int, bool flip) override {
    if (!flip) return;
    if (++frame == 3) host::type_key(keys::kEsc);
  }
  void on_fill(const int16_t *, int, int, int) override {
    if (frame == 3) fills_in_esc_frame++;
  }
  // The pages and graphics state are read here, while the display is closing, and go to stderr
  // because the death test matches its pattern against that stream.
  void on_close() override {
    const uint8_t *page0 = host::page_pixels(0);
    int lit = 0;
    for (int i = 0; i < host::kPageBytes; i++) lit += page0[i] != 0;
    std::fprintf(stderr, "closed in frame %d: visible %d active %d, page 0 lit %d, fills %d, running %d\n",
                 frame, graph::visual_page(), graph::active_page(), lit, fills_in_esc_frame,
                 graph::running() ? 1 : 0);
  }
};

int run_program_watching_shutdown() {
  // Static, because the hooks keep a pointer to it that must stay valid while the process exits.
  static ShutdownWitness witness;
  harness::reset_world();
  graph::set_hooks(&witness);
  host::use_display(std::make_unique<host::HeadlessDisplay>(0));
  return __real_main();
}

TEST(FrameLoopDeathTest, EscShowsAndClearsPageZeroRestoresTextModeAndExitsZero) {
  // The threadsafe style runs the test binary afresh for the child. EXPECT_EXIT fails if the
  // statement merely returns, so the program has to end the process itself, with status 0.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_program_watching_shutdown(), testing::ExitedWithCode(0),
              "closed in frame 3: visible 0 active 0, page 0 lit 0, fills 0, running 0");
}

}  // namespace
