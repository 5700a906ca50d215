// The recording's key script: what it writes for the keys typed, and that
// the replay tool's parser reads back exactly the keys of every frame.
#include "session/key_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/keyboard/key_policy.h"
#include "session/key_script.h"

namespace {

using session::KeyLog;

// One key of a made-up run: the frame it is typed before, counted from 1, and its BIOS key word.
struct Typed {
  std::int64_t frame;
  std::uint16_t word;
};

// Every caller gives the keys in frame order, several with one frame for a burst. The result
// becomes a std::string of its own because the log ends with this function.
std::string script_of(const std::vector<Typed> &typed, std::int64_t last_frame, std::size_t capacity = 1 << 20) {
  KeyLog log(capacity);
  for (const Typed &t : typed) log.add(t.frame, t.word);
  return std::string(log.finish(last_frame));
}

// Each frame's keys as the replay types them: the first 15 typed, the rest
// only counted.
struct FrameKeys {
  std::vector<std::uint16_t> kept;
  std::int64_t lost = 0;
  // Compares the kept words in order and the lost count, so whole maps of frames can be compared
  // with ==.
  bool operator==(const FrameKeys &) const = default;
};

// A step stands for s.frames frames, each with the same keys, so it is unrolled frame by frame.
// "wait:2 Up wait:3 Left wait:2" puts Up at frame 3 and Left at frame 7, with a length of 9. The
// length is handed back apart because frames after the last key leave nothing in the map.
std::map<std::int64_t, FrameKeys> frames_of_script(const std::string &script, std::int64_t *length) {
  std::map<std::int64_t, FrameKeys> frames;
  replay::StepReader reader(script);
  std::int64_t frame = 0;
  for (replay::Step s; reader.next(&s);) {
    for (std::int64_t i = 0; i < s.frames; i++) {
      frame++;
      // A frame without keys gets no entry, as in frames_typed; an empty one would make equal runs
      // compare unequal.
      if (s.key_count == 0) continue;
      frames[frame] = FrameKeys{{s.keys, s.keys + s.key_count}, s.lost};
    }
  }
  *length = frame;
  return frames;
}

// What frames_of_script must read back, worked out from the typed keys without the log. Twenty
// keys on one frame give 15 kept and 5 lost.
std::map<std::int64_t, FrameKeys> frames_typed(const std::vector<Typed> &typed, std::int64_t last_frame) {
  std::map<std::int64_t, FrameKeys> frames;
  for (const Typed &t : typed) {
    // Skipped before frames[t.frame] is touched, since that lookup alone would add an entry.
    if (t.frame > last_frame) continue;
    FrameKeys &f = frames[t.frame];
    if (f.kept.size() < replay::kBufferKeys) {
      f.kept.push_back(t.word);
    } else {
      f.lost++;
    }
  }
  return frames;
}

constexpr std::uint16_t kUp = keys::kUp, kLeft = keys::kLeft, kF1 = keys::kF1;
constexpr std::uint16_t kHash = 0x0423;  // '#'

struct Written {
  // Also the end of the test's name, so it must be unique and hold only letters and digits.
  const char *rule;
  std::vector<Typed> typed;
  std::int64_t last_frame;
  const char *script;
};

// googletest finds this by its name and argument type, and prints the rule for a failed case
// instead of the struct's bytes.
void PrintTo(const Written &w, std::ostream *out) { *out << w.rule; }

class KeyLogWrites : public testing::TestWithParam<Written> {};

TEST_P(KeyLogWrites, TheScript) { EXPECT_EQ(script_of(GetParam().typed, GetParam().last_frame), GetParam().script); }

// In FramesWithoutKeysBecomeWaits, frames 1 and 2 are wait:2, Up is frame 3, frames 4 to 6 are
// wait:3, Left is frame 7, and frames 8 and 9 are the last wait:2.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeyLogWrites,
    testing::Values(
        Written{"NoKeysIsOneWait", {}, 40, "wait:40\n"},
        Written{"NoFramesIsNothing", {}, 0, ""},
        Written{"FramesWithoutKeysBecomeWaits", {{3, kUp}, {7, kLeft}}, 9, "wait:2 Up wait:3 Left wait:2\n"},
        Written{"OneKeyOnConsecutiveFramesIsARun", {{1, kUp}, {2, kUp}, {3, kUp}, {4, kLeft}}, 4, "Up*3 Left\n"},
        Written{"KeysBeforeOneFrameAreAGroupWithRuns",
                {{2, kLeft}, {2, kLeft}, {2, kF1}, {2, kLeft}}, 2, "wait:1 {Left*2 F1 Left}\n"},
        // The buffer keeps at most 15, so a replay drops the 16th as the run did.
        Written{"ABurstIsWrittenAsTyped", std::vector<Typed>(20, {1, kUp}), 1, "{Up*20}\n"},
        Written{"CharactersGreyKeysAndRawWords", {{1, 0x2368}, {2, 0x8500}, {3, 0x1A7B}, {4, 0x48E0}, {5, 0xE02F}}, 5,
                "h 0x8500 0x1A7B GreyUp Grey/\n"},
        Written{"KeysAfterTheLastFrameAreLeftOut", {{2, kUp}, {6, kLeft}}, 5, "wait:1 Up wait:3\n"},
        Written{"KeysOfTheLastFrameStay", {{5, kUp}}, 5, "wait:4 Up\n"},
        // '#' beginning a line would make it a comment.
        Written{"HashBeginningALineIsItsRawWord", {{1, kHash}, {2, kHash}, {3, kUp}}, 3, "0x0423*2 Up\n"},
        Written{"HashInsideALineIsItself", {{1, kUp}, {2, kHash}}, 2, "Up #\n"}),
    [](const auto &info) { return std::string(info.param.rule); });

TEST(KeyLog, LinesStayShortAndNoneBeginsWithHash) {
  std::vector<Typed> typed;
  // A key on every second frame keeps runs from forming, so the script is long enough to break
  // into many lines. Two keys in three are '#', which makes a break just before one likely.
  for (int f = 1; f <= 400; f++) typed.push_back({2 * f, f % 3 ? kHash : kF1});
  const std::string script = script_of(typed, 800);
  std::size_t start = 0;
  int lines = 0;
  // Each turn takes one line, its newline not counted in the length.
  for (std::size_t end; (end = script.find('\n', start)) != std::string::npos; start = end + 1, lines++) {
    EXPECT_LE(end - start, 72u) << script.substr(start, end - start);
    EXPECT_NE(script[start], '#') << script.substr(start, end - start);
  }
  EXPECT_GT(lines, 10);
  std::int64_t length = 0;
  EXPECT_EQ(frames_of_script(script, &length), frames_typed(typed, 800));
  EXPECT_EQ(length, 800);
}

// Random sessions: bursts over the buffer's size, passed-over and raw words,
// keys on neighbouring and distant frames, keys after the end.
TEST(KeyLog, EveryFrameReadsBackWithItsKeys) {
  const std::uint16_t words[] = {kUp, kLeft, kF1, keys::kEsc, kHash, 0x1A7B, 0x1B7D, 0x8500, 0x48E0, 0x0000,
                                 0x2A2A, 0x3920, 0x2368, 0xE00D, 0x0E08};
  std::mt19937 random(7);
  for (int run = 0; run < 200; run++) {
    std::vector<Typed> typed;
    std::int64_t frame = 1 + random() % 3;
    const int keys = static_cast<int>(random() % 300);
    for (int i = 0; i < keys; i++) {
      // The frame moves on for about one key in three, so keys gather into groups that now and
      // then pass 15. One move in four may be as long as 5000 frames, the others 1 to 3.
      if (random() % 3 == 0) frame += 1 + random() % (random() % 4 == 0 ? 5000 : 3);
      typed.push_back({frame, words[random() % std::size(words)]});
    }
    // Between frame - 1 and frame + 2: the end may cut off the last frame's keys, fall on them, or
    // leave a wait after them.
    const std::int64_t last = frame - static_cast<std::int64_t>(random() % 2) + static_cast<std::int64_t>(random() % 3);
    const std::string script = script_of(typed, last);
    ASSERT_TRUE(replay::check_key_script(script).ok) << script;
    std::int64_t length = 0;
    ASSERT_EQ(frames_of_script(script, &length), frames_typed(typed, last)) << "run " << run << ":\n" << script;
    EXPECT_EQ(length, last) << script;
  }
}

TEST(KeyLog, KeysBeyondWhatAGroupHoldsAreCountedInAComment) {
  const std::string script = script_of(std::vector<Typed>(1500, {2, kUp}), 3);
  // The comment needs a line of its own, so the script breaks after the group and the wait starts
  // a new line.
  EXPECT_EQ(script, "wait:1 {Up*1000}\n# frame 2: 500 more keys typed before it, lost to the full buffer\nwait:1\n");
  std::int64_t length = 0;
  auto frames = frames_of_script(script, &length);
  EXPECT_EQ(length, 3);
  // Only the kept keys are compared: the script holds 1000 of the 1500, so a replay cannot count
  // all 1485 that the run lost.
  EXPECT_EQ(frames[2].kept.size(), 15u);
}

// A recording that would outgrow what a script may hold ends at the last
// frame it holds, and says so; it still replays.
// The limit named is the recording's own (the page's is 1 MiB).
TEST(KeyLog, StopsWhereItsCapacityEnds) {
  struct Case {
    std::size_t capacity;
    int keys;
    const char *limit;
  };
  // Each key costs a wait and a name, about 11 bytes, so 5000 keys need some 55000 bytes and
  // 400000 over 4 million, far past either capacity.
  for (const Case &c : {Case{4096, 5000, "4096 bytes"}, Case{1u << 20, 400000, "1 MiB"}}) {
    KeyLog log(c.capacity);
    for (int f = 1; f <= c.keys; f++) log.add(2 * f, f % 2 ? kUp : kLeft);
    const std::string script(log.finish(2 * c.keys));
    EXPECT_TRUE(log.stopped());
    // The closing comment counts too, so the log must keep room for it.
    EXPECT_LE(script.size(), c.capacity);
    EXPECT_LT(log.frames(), 2 * c.keys);
    const std::string why = std::string("the recording holds at most ") + c.limit;
    EXPECT_STREQ(log.why_stopped(), why.c_str());
    EXPECT_NE(script.find("# the recording stops at frame " + std::to_string(log.frames()) + ": " + why + "\n"),
              std::string::npos);
    std::int64_t length = 0;
    std::vector<Typed> typed;
    // Key f is on frame 2 * f, so these are the keys up to the frame where the log stopped; the
    // script must hold all of them and no part of a later frame.
    for (int f = 1; 2 * f <= log.frames(); f++) typed.push_back({2 * f, f % 2 ? kUp : kLeft});
    EXPECT_EQ(frames_of_script(script, &length), frames_typed(typed, log.frames()));
    EXPECT_EQ(length, log.frames());
  }
}

TEST(KeyName, EveryWordReadsBackAsItself) {
  // The counter is wider than a key word: a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (std::uint32_t w = 0; w <= 0xFFFF; w++) {
    const replay::KeyName name = replay::key_name(static_cast<std::uint16_t>(w));
    std::uint16_t read = 0;
    ASSERT_TRUE(replay::key_word_for_name(name.text, &read)) << name.text;
    ASSERT_EQ(read, w) << name.text;
  }
  EXPECT_STREQ(replay::key_name(keys::kEsc).text, "Esc");
  EXPECT_STREQ(replay::key_name(keys::function_key(10)).text, "F10");
  EXPECT_STREQ(replay::key_name(0x2E63).text, "c");
  EXPECT_STREQ(replay::key_name(0x0063).text, "0x0063");  // 'c' without its scan code is no typed 'c'
  EXPECT_STREQ(replay::key_name(0x48E0).text, "GreyUp");
  EXPECT_STREQ(replay::key_name(0xE00D).text, "GreyEnter");
}

}  // namespace
