/*
 * Checks parse_key_script from two tables, one of scripts with the steps and frame total they must
 * give, one of scripts with the token the error must name. A last test plays a parsed timeline
 * through TimelineCursor, one next() per frame.
 */
#include "tools/replay/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using replay::parse_key_script;
using replay::Step;

// A step pairs the key codes typed before a frame with the number of frames it lasts. A code holds
// the scan code in the high byte and the character in the low one: 0x1E41 is scan code 0x1E with
// 'A' (0x41).
struct Good {
  const char *script;
  std::vector<Step> steps;
  std::int64_t frames;
};

class ScriptAccepts : public testing::TestWithParam<Good> {};

TEST_P(ScriptAccepts, GivesTheTimeline) {
  const Good &c = GetParam();
  replay::ScriptResult r = parse_key_script(c.script);
  ASSERT_TRUE(r.ok) << c.script << ": " << r.bad_token << ": " << r.reason;
  EXPECT_EQ(r.timeline.steps, c.steps) << c.script;
  EXPECT_EQ(r.timeline.frames, c.frames) << c.script;
}

// In "* **2 :" the first star is a key and "**2" is the same key twice, so they merge into one
// step of 3 frames; the colon makes 4. Inside braces a repeat adds codes to a single frame
// instead: "{H*3}" is three codes in 1 frame, while "H H*2" is one code in each of 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptAccepts,
    testing::Values(
        Good{"", {}, 0}, Good{" \t\n ", {}, 0},
        Good{"Esc", {{{0x011B}, 1}}, 1},
        // Names of the keys without a character.
        Good{"Space Enter Tab Backspace",
             {{{0x3920}, 1}, {{0x1C0D}, 1}, {{0x0F09}, 1}, {{0x0E08}, 1}}, 4},
        Good{"F1 F5 F10", {{{0x3B00}, 1}, {{0x3F00}, 1}, {{0x4400}, 1}}, 3},
        Good{"Up Down Left Right", {{{0x4800}, 1}, {{0x5000}, 1}, {{0x4B00}, 1}, {{0x4D00}, 1}}, 4},
        Good{"Home End PgUp PgDn Ins Del",
             {{{0x4700}, 1}, {{0x4F00}, 1}, {{0x4900}, 1}, {{0x5100}, 1}, {{0x5200}, 1}, {{0x5300}, 1}}, 6},
        // Printable characters with their US scan codes; case matters.
        Good{"; < H h A ~ !",
             {{{0x273B}, 1}, {{0x333C}, 1}, {{0x2348}, 1}, {{0x2368}, 1}, {{0x1E41}, 1}, {{0x297E}, 1},
              {{0x0221}, 1}},
             7},
        Good{"0x011B 0xffff 0x0 0X4d00", {{{0x011B}, 1}, {{0xFFFF}, 1}, {{0x0000}, 1}, {{0x4D00}, 1}}, 4},
        // Repeats, waits, and their merging into one step.
        Good{"Up*3 wait:2", {{{0x4800}, 3}, {{}, 2}}, 5},
        Good{"H H*2", {{{0x2348}, 3}}, 3},
        Good{"wait:2 wait:3", {{{}, 5}}, 5},
        Good{"* **2 :", {{{0x092A}, 3}, {{0x273A}, 1}}, 4},
        // Keys typed together before one frame.
        Good{"{A B C} D", {{{0x1E41, 0x3042, 0x2E43}, 1}, {{0x2044}, 1}}, 2},
        Good{"{ Up Esc }", {{{0x4800, 0x011B}, 1}}, 1},
        Good{"{H*3}", {{{0x2348, 0x2348, 0x2348}, 1}}, 1},
        Good{"{} Esc", {{{}, 1}, {{0x011B}, 1}}, 2},
        Good{"wait:1000000000", {{{}, 1000000000}}, 1000000000}));

struct Bad {
  const char *script;
  const char *token;  // the token the error names
};

class ScriptRejects : public testing::TestWithParam<Bad> {};

TEST_P(ScriptRejects, NamesTheToken) {
  const Bad &c = GetParam();
  replay::ScriptResult r = parse_key_script(c.script);
  EXPECT_FALSE(r.ok) << c.script;
  EXPECT_EQ(r.bad_token, c.token) << c.script;
  EXPECT_FALSE(r.reason.empty());
  // Valid tokens before the bad one must not leave steps behind: "Up Escape Down" gives none, not
  // one.
  EXPECT_TRUE(r.timeline.steps.empty());
}

// The frame limit holds for the whole script too: in the last case each wait is allowed alone, but
// together with H they make 1200000001 frames, above the 1000000000 accepted in the other table.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRejects,
    testing::Values(Bad{"Up Escape Down", "Escape"}, Bad{"esc", "esc"}, Bad{"up", "up"},
                    Bad{"F11", "F11"}, Bad{"F0", "F0"}, Bad{"F01", "F01"},
                    Bad{"0x", "0x"}, Bad{"0x12345", "0x12345"}, Bad{"0xGG", "0xGG"},
                    Bad{"wait:0", "wait:0"}, Bad{"wait:", "wait:"}, Bad{"wait:-1", "wait:-1"},
                    Bad{"wait:2x", "wait:2x"}, Bad{"wait:1000000001", "wait:1000000001"},
                    Bad{"wait", "wait"}, Bad{"H*0", "H*0"}, Bad{"H*x", "H*x"}, Bad{"H*", "H*"},
                    Bad{"Up*99999999999", "Up*99999999999"},
                    Bad{"{A {B}}", "{B}}"}, Bad{"x {A B", "{A"}, Bad{"A}", "A}"},
                    Bad{"{wait:2}", "{wait:2}"}, Bad{"A{B", "A{B"}, Bad{"{H*1001}", "{H*1001}"},
                    Bad{"\xc3\xa9", "\xc3\xa9"},
                    Bad{"wait:600000000 H wait:600000000", "wait:600000000"}));

TEST(TimelineCursor, GivesEachFramesKeysThenNothing) {
  replay::ScriptResult r = parse_key_script("Up*2 wait:1 {A B}");
  ASSERT_TRUE(r.ok);
  replay::TimelineCursor cursor(r.timeline);
  // Two frames of Up, one empty for the wait and one with both codes make up the 4 frames; the
  // last two entries read past the end, where next() must keep giving no keys.
  const std::vector<std::vector<std::uint16_t>> expected{
      {0x4800}, {0x4800}, {}, {0x1E41, 0x3042}, {}, {}};
  for (std::size_t frame = 0; frame < expected.size(); frame++) {
    EXPECT_EQ(cursor.next(), expected[frame]) << "frame " << frame + 1;
  }
}

}  // namespace
