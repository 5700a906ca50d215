// The full-buffer beep: when a key is lost, and what the tone is.
#include "platform/host/beep.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

using host::BeepRule;
using namespace std::chrono_literals;

// One key press: whether the buffer had room for it, and when it came, counted from a common
// start.
struct Typed {
  bool stored;
  int at_ms;
};

struct BeepCase {
  const char *rule;
  bool enabled;
  std::vector<Typed> keys;
  std::string beeps;  // for each key: 'b' a tone starts, '.' none
};

void PrintTo(const BeepCase &c, std::ostream *os) { *os << c.rule; }

// The tone lasts 100 ms with its end excluded: a key lost at 99 is silent, one at 100 beeps. That
// second tone covers the loss at 150 but not the one at 250, hence "bb.b".
const BeepCase kBeepCases[] = {
    {"AStoredKeyIsSilent", true, {{true, 0}, {true, 10}}, ".."},
    {"ALostKeyBeeps", true, {{true, 0}, {false, 10}}, ".b"},
    {"KeysLostWhileTheToneSoundsAddNone", true, {{false, 0}, {false, 50}, {false, 99}}, "b.."},
    {"AKeyLostAfterTheToneBeepsAgain", true, {{false, 0}, {false, 100}, {false, 150}, {false, 250}}, "bb.b"},
    {"AStoredKeyBetweenLeavesTheToneAsItIs", true, {{false, 0}, {true, 20}, {false, 40}}, "b.."},
    {"OffNeverBeeps", false, {{false, 0}, {false, 500}}, ".."},
};

class BeepRules : public testing::TestWithParam<BeepCase> {};

TEST_P(BeepRules, Hold) {
  const BeepCase &c = GetParam();
  BeepRule rule(c.enabled);
  // The clock is read once and the offsets are added to it, so the cases need no sleeping and
  // don't depend on machine speed.
  const auto start = BeepRule::Clock::now();
  std::string beeps;
  for (Typed k : c.keys) beeps += rule.typed(k.stored, start + std::chrono::milliseconds(k.at_ms)) ? 'b' : '.';
  EXPECT_EQ(beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Rules, BeepRules, testing::ValuesIn(kBeepCases),
                         [](const auto &info) { return std::string(info.param.rule); });

// Unset and empty both mean on, with nothing named. "0" does not mean off: the beep stays on and
// the value is reported as invalid.
TEST(BeepSetting, OnOffOrTheInvalidValueNamed) {
  struct Case {
    const char *value;  // nullptr: unset
    bool enabled;
    std::string invalid;
  };
  for (const Case &c : {Case{nullptr, true, ""}, Case{"", true, ""}, Case{"on", true, ""}, Case{"off", false, ""},
                        Case{"0", true, "0"}}) {
    if (c.value) {
      setenv("EGASCENE_BEEP", c.value, 1);
    } else {
      unsetenv("EGASCENE_BEEP");
    }
    const char *invalid = nullptr;
    EXPECT_EQ(BeepRule::enabled_from_environment(&invalid), c.enabled) << (c.value ? c.value : "unset");
    EXPECT_EQ(invalid ? invalid : "", c.invalid);
  }
  unsetenv("EGASCENE_BEEP");
}

TEST(BeepTone, ASquareWaveAtTheToneFrequencyThatStartsAndEndsSilent) {
  for (int rate : {22050, 44100, 48000}) {
    std::vector<std::int16_t> s(host::tone_sample_count(rate));
    // A tenth of a second of samples, for example 2205 at 22050 a second.
    ASSERT_EQ(static_cast<int>(s.size()), rate / 10);
    host::tone_samples(s.data(), static_cast<int>(s.size()), rate);
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
    int flips = 0, loudest = 0;
    for (std::size_t i = 1; i < s.size(); i++) {
      // Pairs with a zero sample are left out, so the silent ends don't count as sign changes. 200
      // flips in 0.1 s would mean 1000 Hz.
      if ((s[i] > 0) != (s[i - 1] > 0) && s[i] != 0 && s[i - 1] != 0) flips++;
      loudest = std::max(loudest, std::abs(static_cast<int>(s[i])));
    }
    // Two sign changes a period over 0.1 s, within the rounding of the half
    // period to whole samples.
    EXPECT_NEAR(flips / 2.0 / 0.1, BeepRule::kToneHz, 0.05 * BeepRule::kToneHz) << rate;
    EXPECT_GT(loudest, 1000);
    // 16384 is half the 16-bit range; the lower bound rules out a tone too faint to hear.
    EXPECT_LT(loudest, 16384) << "well below full scale";
  }
}

}  // namespace
