/*
 * Checks the key script parser through its three readers: check_key_script judges a text and
 * counts its frames or names the bad token, StepReader gives the merged steps, and ScriptCursor
 * gives the keys frame by frame. Two tables drive most of it, one of scripts with their steps and
 * one of scripts with the token and line at fault. Each good script passes the check before its
 * steps or frames are read. Keys are 16-bit values, for characters the scan code in the high byte
 * and the character in the low one, so A is 0x1E41.
 */
#include "session/key_script.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/replay/bad_scripts.h"

namespace {

using replay::check_key_script;

// A step as the tests write it: the keys kept, the frames.
struct Step {
  std::vector<std::uint16_t> keys;
  std::int64_t frames = 1;
  // Counted for one frame, not summed over the step: two frames that each drop one key give frames
  // 2 and lost 1.
  std::int64_t lost = 0;
  // Lets EXPECT_EQ compare whole vectors of steps, and takes in any member added later.
  bool operator==(const Step &) const = default;
};

// The test framework finds this by argument lookup, so it must stay in the namespace of Step;
// otherwise a failure would show raw bytes.
void PrintTo(const Step &s, std::ostream *out) {
  *out << "{" << s.keys.size() << " keys";
  // The number base sticks to the stream, so it is set back after each key; without that, 10
  // frames would print as a.
  for (std::uint16_t k : s.keys) *out << " " << std::hex << k << std::dec;
  *out << ", " << s.frames << " frames, " << s.lost << " lost}";
}

// Copies the keys out of each step, because the reader fills the same s again on the next call.
std::vector<Step> steps_of(const std::string &script) {
  std::vector<Step> steps;
  replay::StepReader reader(script);
  for (replay::Step s; reader.next(&s);) steps.push_back({{s.keys, s.keys + s.key_count}, s.frames, s.lost});
  return steps;
}

// frames is the total that the check must reach by itself, and equals the sum over the steps: Up*3
// wait:2 gives 3 + 2 = 5.
struct Good {
  std::string script;
  std::vector<Step> steps;
  std::int64_t frames;
};

class ScriptAccepts : public testing::TestWithParam<Good> {};

TEST_P(ScriptAccepts, GivesTheSteps) {
  const Good &c = GetParam();
  replay::ScriptCheck r = check_key_script(c.script);
  // Stops here on a refused script, so the reader is not run on a text that failed the check.
  ASSERT_TRUE(r.ok) << c.script << ": " << describe(r);
  EXPECT_EQ(r.frames, c.frames) << c.script;
  EXPECT_EQ(steps_of(c.script), c.steps) << c.script;
}

// Neighbours merge when both the kept keys and the lost count agree. In * **2 the second token is
// the star key twice, so the step has 3 frames. {A*14 B C} and {A*14 B D} differ only in their
// dropped 16th key and merge, while {H*20} and {H*21} lose 5 and 6 and stay apart.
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
        // The grey keys, as the enhanced keyboard stores them.
        Good{"GreyUp GreyDown GreyLeft GreyRight GreyHome GreyEnd",
             {{{0x48E0}, 1}, {{0x50E0}, 1}, {{0x4BE0}, 1}, {{0x4DE0}, 1}, {{0x47E0}, 1}, {{0x4FE0}, 1}}, 6},
        Good{"GreyPgUp GreyPgDn GreyIns GreyDel GreyEnter Grey/ {GreyUp*2}",
             {{{0x49E0}, 1}, {{0x51E0}, 1}, {{0x52E0}, 1}, {{0x53E0}, 1}, {{0xE00D}, 1}, {{0xE02F}, 1},
              {{0x48E0, 0x48E0}, 1}},
             7},
        // A recording's first line with a plain count, which the keys make.
        Good{"# egascene 1.0.0 recording, display window, 70 frames per second, 2 frames\nUp Down",
             {{{0x4800}, 1}, {{0x5000}, 1}}, 2},
        Good{"# egascene 1.0.0 recording, display window, 1 frame per second, 1 frame\r\nUp", {{{0x4800}, 1}}, 1},
        Good{"# egascene 1.0.0 recording, display window, unpaced, 1 frames\nUp", {{{0x4800}, 1}}, 1},
        Good{"# egascene 1.0.0 recording, display canvas, unpaced, 0 frames\n", {}, 0},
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
        Good{"wait:1000000000", {{{}, 1000000000}}, 1000000000},
        // Beyond the 15 keys the buffer holds, a group's keys are only counted.
        Good{"{Up*20 Left*3}", {{std::vector<std::uint16_t>(15, 0x4800), 1, 8}}, 1},
        Good{"{A*14 B C} {A*14 B D}", {{{0x1E41, 0x1E41, 0x1E41, 0x1E41, 0x1E41, 0x1E41, 0x1E41, 0x1E41, 0x1E41,
                                          0x1E41, 0x1E41, 0x1E41, 0x1E41, 0x1E41, 0x3042}, 2, 1}}, 2},
        Good{"{H*1000}", {{std::vector<std::uint16_t>(15, 0x2348), 1, 985}}, 1},
        Good{"{H*20} {H*21}", {{std::vector<std::uint16_t>(15, 0x2348), 1, 5}, {std::vector<std::uint16_t>(15, 0x2348), 1, 6}}, 2},
        // Comment lines: '#' as the first character other than a blank.
        Good{"# a drive\nUp*2\n  # slower\n\tDown", {{{0x4800}, 2}, {{0x5000}, 1}}, 3},
        Good{"#", {}, 0}, Good{"# no line end", {}, 0},
        Good{"{A\n# inside a group\nB}", {{{0x1E41, 0x3042}, 1}}, 1},
        // Elsewhere '#' is the key.
        Good{"Up # Up", {{{0x4800}, 1}, {{0x0423}, 1}, {{0x4800}, 1}}, 3},
        Good{"{#}", {{{0x0423}, 1}}, 1}),
    [](const auto &info) { return test_names::from_text(info.index, info.param.script); });

// The script ends at its first zero byte here; the one script with such a byte is in bad_scripts,
// as a std::string.
struct Bad {
  const char *script;
  const char *token;  // the token the error names
  std::int64_t line = 1;
};

class ScriptRejects : public testing::TestWithParam<Bad> {};

TEST_P(ScriptRejects, NamesTheTokenAndItsLine) {
  const Bad &c = GetParam();
  replay::ScriptCheck r = check_key_script(c.script);
  EXPECT_FALSE(r.ok) << c.script;
  // bad_token is compared unescaped; escaping belongs to describe.
  EXPECT_EQ(r.bad_token, c.token) << c.script;
  EXPECT_EQ(r.line, c.line) << c.script;
  EXPECT_FALSE(r.reason.empty());
}

// Limits hold for sums as well as for single tokens. Two waits of 600,000,000 pass alone, but with
// the H between them they exceed 1,000,000,000 frames. In the group of A, B*600 and C*401 the
// count reaches 601 and then 1002, over the 1000 allowed, so the last token is named. A group left
// open is named by its opening token and line.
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
                    Bad{"wait:600000000 H wait:600000000", "wait:600000000"},
                    Bad{"# fine\nUp\n\n  Bogus Down", "Bogus", 4}, Bad{"Up\n{A\nB", "{A", 2},
                    Bad{"{A\nB*600\nC*401}", "C*401}", 3}, Bad{"Up\r\nEscape\r\n", "Escape", 2},
                    Bad{"greyup", "greyup"}, Bad{"Grey", "Grey"}, Bad{"GreyF1", "GreyF1"}),
    [](const auto &info) { return test_names::from_text(info.index, info.param.script); });

// A first line that starts as a recording's but whose count is no plain
// decimal number is refused, naming it, rather than read as a comment that
// would turn the check of the frames off.
TEST(ScriptRejects, ARecordingsFirstLineWithoutAPlainCount) {
  // The last count is plain decimal but one above the largest number of frames. The wait on the
  // next line is valid, so only the first line can cause the refusal.
  for (const char *count : {"99999999999999999999999 frames", "-111 frames", "1e2 frames", "111  frames", "+3 frames",
                            "0x6F frames", "111 frams", "frames", "1000000001 frames"}) {
    const std::string script =
        std::string("# egascene 1.0.0 recording, display window, 70 frames per second, ") + count + "\nwait:111\n";
    const replay::ScriptCheck r = check_key_script(script);
    EXPECT_FALSE(r.ok) << count;
    EXPECT_EQ(r.line, 1);
    // rfind from position 0 matches at the start only, which leaves the wording of the reason
    // free.
    EXPECT_EQ(describe(r).rfind(std::string("line 1: bad count '") + count + "': ", 0), 0u) << describe(r);
  }
  const replay::ScriptCheck none = check_key_script("# egascene 1.0.0 recording, display window, \nUp");
  EXPECT_FALSE(none.ok);
  // With no count to name, the token is the first 32 bytes of the line.
  EXPECT_EQ(none.bad_token, "# egascene 1.0.0 recording, disp");  // the line, cut short
  // Another first line stays a comment.
  EXPECT_TRUE(check_key_script("# egascene keys, 111 frams\nUp").ok);
}

// What an error line shows of a token: its line, its start, escaped.
TEST(ScriptErrors, ShowAShortEscapedPrefixOfTheToken) {
  for (const replay_test::BadScript &c : replay_test::bad_scripts()) {
    const replay::ScriptCheck r = check_key_script(c.script);
    // Prints the expected line and not the script, which can be 10 MB long.
    ASSERT_FALSE(r.ok) << c.line;
    EXPECT_EQ(describe(r), c.line);
  }
}

TEST(ScriptCursor, GivesEachFramesKeysThenNothing) {
  // The first # follows other tokens on its line and so is a key, 0x0423; the second starts a line
  // and is a comment. That makes 6 frames, and the two further calls must give empty steps.
  const std::string script = "Up*2 wait:1 {A B} # \n# c\n  Up";
  ASSERT_TRUE(check_key_script(script).ok);
  replay::ScriptCursor cursor(script);
  const std::vector<std::vector<std::uint16_t>> expected{
      {0x4800}, {0x4800}, {}, {0x1E41, 0x3042}, {0x0423}, {0x4800}, {}, {}};
  for (std::size_t frame = 0; frame < expected.size(); frame++) {
    // The step is a reference into the cursor, so its keys are copied for the comparison before
    // the next call.
    const replay::Step &s = cursor.next();
    EXPECT_EQ(std::vector<std::uint16_t>(s.keys, s.keys + s.key_count), expected[frame]) << "frame " << frame + 1;
  }
}

}  // namespace
