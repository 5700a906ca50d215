// The overlay's text for a known state: the platform's status, and the
// world's values with their units, after the program ran with known keys.
#include "study/overlay_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/key_policy.h"
#include "tests/harness.h"

namespace {

using host::FrameGate;
using host::overlay::Content;
using host::overlay::Status;
using testing::HasSubstr;

// Each line ends in a newline, so an expected string ending in \n also pins the end of its line,
// and one with \n inside pins which lines follow each other.
std::string text_of(const Content &c) {
  std::string text;
  for (int i = 0; i < c.line_count; i++) text += std::string(c.lines[i].text) + "\n";
  return text;
}

// The status is passed in, but the world's values are read from the world:: globals, so a test
// must bring the world to its state before calling this.
std::string built(const Status &status) {
  Content c;
  study::build_overlay(status, &c);
  return text_of(c);
}

TEST(OverlayText, WorldValuesWithTheirUnitsAfterKnownKeys) {
  // Three speed-ups, one left turn, the camera one unit nearer and one up,
  // all typed before frame 1 and taken one a frame.
  harness::run_frames(8, [](int frame) {
    // Without this guard the six keys would be typed again at every frame. Eight frames leave room
    // to take all six at one a frame.
    if (frame != 1) return;
    for (std::uint16_t w : {keys::kUp, keys::kUp, keys::kUp, keys::kLeft, keys::function_key(5),
                            keys::function_key(3)})
      host::type_key(w);
  });
  const std::string text = built(Status{});
  EXPECT_THAT(text, HasSubstr("speed 0.300 units/frame\n"));
  // The two angles differ on purpose: the heading turns by 0.2 rad, which is 11.5°, while the box
  // turns by 0.17453 rad, which is 10.0°.
  EXPECT_THAT(text, HasSubstr("heading 0.200 rad (11.5\u00b0), box 10.0\u00b0\n")) << "the model's 0.17453 rad turn";
  EXPECT_THAT(text, HasSubstr("camera direction 6.200 rad (355.2\u00b0)\n"));
  EXPECT_THAT(text, HasSubstr("camera angle 4.500 rad (257.8\u00b0)\n"));
  EXPECT_THAT(text, HasSubstr("distance -24: 24 units from the cursor\n"));
  EXPECT_THAT(text, HasSubstr("height -5: 5.0 units above the ground\n"));
  // The distance grows in proportion to the camera's height: 70.8 units ahead for each unit up, so
  // 5 units up give 354.
  EXPECT_THAT(text, HasSubstr("horizon row 205: ground 354 units ahead\n"));
  harness::reset_world();
}

// The world after set-up and one frame.
void start_world() { harness::run_frames(1); }

// Both signs are the reverse of the usual view: a positive distance puts the camera past the
// cursor, and a positive height puts it below the ground, where the horizon row meets no ground.
TEST(OverlayText, CameraPastTheCursorAndBelowTheGround) {
  start_world();
  world::viewpoint_distance = 3;
  world::viewing_heigth = 2;
  world::viewpointy = 2;  // as the next camera placement sets it
  const std::string text = built(Status{});
  EXPECT_THAT(text, HasSubstr("distance 3: 3 units past the cursor\n"));
  EXPECT_THAT(text, HasSubstr("height 2: 2.0 units below the ground\n"));
  EXPECT_THAT(text, HasSubstr("horizon row 205: no ground ahead\n"));
  harness::reset_world();
}

TEST(OverlayText, FramePaceAndKeys) {
  start_world();
  Status s;
  s.frame = 41;
  s.target_fps = 35;
  s.measured_fps = 34.96;
  s.waiting_count = 10;
  // Ten words are more than one row of eight holds, so the list must wrap into a second row of
  // two.
  for (int i = 0; i < 10; i++) s.waiting[i] = static_cast<std::uint16_t>(0x4800 + i);
  s.taken_any = true;
  s.last_taken = 0x1E61;
  s.lost_keys = 3;
  std::string text = built(s);
  EXPECT_THAT(text, HasSubstr("frame 41  running\n"));
  EXPECT_THAT(text, HasSubstr("pace 35 frames/s, measured 35.0/s\n"));
  EXPECT_THAT(text, HasSubstr("buffer 10 of 15 waiting\n"
                              "  4800 4801 4802 4803 4804 4805 4806 4807\n"
                              "  4808 4809\n"
                              "last taken"));
  EXPECT_THAT(text, HasSubstr("last taken 1E61 a, lost 3\n")) << "by its name in a key script";

  s.mode = FrameGate::Mode::paused;
  s.target_fps = 0;
  s.measured_fps = 0;
  s.waiting_count = 0;
  // last_taken still holds 0x1E61 here; the flag alone must make the line say "none yet".
  s.taken_any = false;
  text = built(s);
  EXPECT_THAT(text, HasSubstr("frame 41  paused: next key resumes\n"));
  EXPECT_THAT(text, HasSubstr("pace unpaced, measured -\n"));
  // With nothing waiting, no empty row may stand between the count and the next line.
  EXPECT_THAT(text, HasSubstr("buffer 0 of 15 waiting\nlast taken"));
  EXPECT_THAT(text, HasSubstr("last taken none yet, lost 3\n"));

  s.mode = FrameGate::Mode::stepping;
  s.steps_due = 1;
  s.taken_any = true;
  s.last_taken = 0x4800;
  text = built(s);
  EXPECT_THAT(text, HasSubstr("frame 41  stepping, 1 frame due\n"));
  EXPECT_THAT(text, HasSubstr("last taken 4800 Up, lost 3\n"));
  s.last_taken = 0x1E01;  // Ctrl+A
  EXPECT_THAT(built(s), HasSubstr("last taken 1E01, lost 3\n")) << "a word without a name";
}

TEST(OverlayText, EveryLineFitsThePanel) {
  start_world();
  world::cursorx = -12345.678f;
  world::cursorz = -98765.4f;
  // The lowest 16-bit value: its magnitude, 32768, does not fit a signed 16-bit number, and it
  // gives the line its most digits.
  world::viewpoint_distance = -32768;
  world::viewing_heigth = -32768;
  world::viewpointx = -1e9f;
  world::viewpointz = 1e9f;
  Status s;
  s.frame = 2147483647;
  s.mode = FrameGate::Mode::stepping;
  s.steps_due = 1000;
  s.waiting_count = 15;
  s.taken_any = true;
  s.lost_keys = 1000000000;
  Content c;
  study::build_overlay(s, &c);
  for (int i = 0; i < c.line_count; i++) {
    std::string line = c.lines[i].text;
    std::size_t chars = 0;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). The degree
    // sign is C2 B0: C2 is counted and B0 is not, so it takes one place.
    for (unsigned char ch : line) chars += (ch & 0xC0) != 0x80;
    EXPECT_LE(chars, static_cast<std::size_t>(host::overlay::kLineChars)) << line;
  }
  harness::reset_world();
}

}  // namespace
