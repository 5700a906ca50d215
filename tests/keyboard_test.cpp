/*
 * Checks the keyboard buffer and the BIOS-style calls that read it. Tests queue key words with
 * host::type_key, look with kbhit or bioskey(1) and take with bioskey(0), so an expectation often
 * depends on the reads before it. The rule for a single stored word is checked apart from the
 * buffer, through keys::read_word and a table; later tests show it at work through bioskey and in
 * a frame of the world.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/read_rule.h"
#include "platform/keyboard/services.h"
#include "platform/keyboard/key_policy.h"
#include "tests/harness.h"
#include "world/world.h"

namespace {

// The buffer outlives a single test, so it is emptied on both sides: leftover words would shift
// every later read.
class KeyboardBuffer : public testing::Test {
 protected:
  void SetUp() override { host::key_buffer().clear(); }
  void TearDown() override { host::key_buffer().clear(); }
};

TEST_F(KeyboardBuffer, HoldsFifteenWordsOldestFirstAndDropsTheRest) {
  // 0x1001 to 0x100F are accepted and 0x1010 to 0x1014 refused; the next loop shows that the
  // refusals displaced nothing.
  for (uint16_t k = 1; k <= 20; k++) EXPECT_EQ(host::type_key(static_cast<uint16_t>(0x1000 + k)), k <= 15) << k;
  for (uint16_t k = 1; k <= 15; k++) {
    ASSERT_NE(kbhit(), 0);
    EXPECT_EQ(bioskey(0), 0x1000 + k);
  }
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(bioskey(1), 0);
  EXPECT_EQ(bioskey(0), 0);  // nothing waits: nothing taken, never a wait
  EXPECT_TRUE(host::type_key(0x2222));  // room again once read
}

TEST_F(KeyboardBuffer, ReadyTestLeavesTheKeyQueued) {
  host::type_key(keys::kLeft);
  EXPECT_NE(bioskey(1), 0);
  EXPECT_NE(bioskey(1), 0);
  EXPECT_EQ(bioskey(0), 0x4B00);
  EXPECT_EQ(bioskey(1), 0);
}

TEST_F(KeyboardBuffer, AZeroKeyWordStillCountsAsWaiting) {
  host::type_key(0x0000);
  EXPECT_NE(bioskey(1), 0);
  // The same result as from an empty buffer, so only the ready test above tells the two apart.
  EXPECT_EQ(bioskey(0), 0);
  EXPECT_EQ(kbhit(), 0);
}

// What BIOS functions 1 and 0 make of the stored word at the buffer's head.
struct ReadCase {
  const char *rule;
  uint16_t stored;
  // Wider than a key word, so that -1 cannot be confused with 0xFFFF.
  int32_t read;  // -1: passed over
};

// The high byte is the scan code, the low byte the character: 0x48E0 loses its E0 and reads as
// 0x4800, while 0x00E0, with scan code 0, stays whole.
const ReadCase kReads[] = {
    {"F11AndF12ArePassedOver", 0x8500, -1},
    {"F12", 0x8600, -1},
    {"AltGreyLeftIsPassedOver", 0x9B00, -1},
    {"EveryScanCodeAbove84", 0xFFFF, -1},
    {"ScanCode84IsKept", 0x8400, 0x8400},
    {"CharacterF0WithAScanCodeIsPassedOver", 0x48F0, -1},
    {"CharacterF0AloneIsKept", 0x00F0, 0x00F0},
    {"GreyUpReadsAsUp", 0x48E0, 0x4800},
    {"GreyCtrlLeftReadsAsCtrlLeft", 0x73E0, 0x7300},
    {"CharacterE0WithF1sScanCodeReadsAsF1", 0x3BE0, 0x3B00},
    {"CharacterE0AloneIsKept", 0x00E0, 0x00E0},
    {"KeypadEnter", 0xE00D, 0x1C0D},
    {"CtrlKeypadEnter", 0xE00A, 0x1C0A},
    {"KeypadSlash", 0xE02F, 0x352F},
    {"ScanCodeE0WithAnyOtherCharacter", 0xE03F, 0x353F},
    {"ScanCodeE0WithCharacterF0", 0xE0F0, 0x35F0},
    {"ZeroWord", 0x0000, 0x0000},
    {"PlainWord", 0x4B00, 0x4B00},
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.rule; }

class BiosRead : public testing::TestWithParam<ReadCase> {};

TEST_P(BiosRead, GivesTheWordOrPassesOverIt) { EXPECT_EQ(keys::read_word(GetParam().stored), GetParam().read); }

// The rule becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, BiosRead, testing::ValuesIn(kReads),
                         [](const auto &info) { return std::string(info.param.rule); });

// The services read the buffer through the rule: a word passed over is gone,
// and the next one is read in the same call.
TEST_F(KeyboardBuffer, WordsPassedOverCostNoRead) {
  for (uint16_t w : {0x8500, 0x48F0, 0x353F, 0x8600}) host::type_key(w);
  EXPECT_EQ(bioskey(1), 0x353F);
  // The look itself removed 0x8500 and 0x48F0; 0x353F and 0x8600 remain.
  EXPECT_EQ(host::key_buffer().size(), 2);
  EXPECT_EQ(bioskey(0), 0x353F);
  EXPECT_EQ(kbhit(), 0);
  EXPECT_TRUE(host::key_buffer().empty());
  host::type_key(0x48E0);
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(bioskey(0), 0x4800);
}

// F11 and then ? typed before one frame: the camera comes nearer in that frame.
TEST_F(KeyboardBuffer, AKeyAfterAPassedOverWordActsInTheSameFrame) {
  harness::reset_world();
  host::type_key(0x8500);
  harness::press(0x353F);
  EXPECT_EQ(world::viewpoint_distance, -24);
  EXPECT_TRUE(host::key_buffer().empty());
  // The fixture clears only the buffer, so the moved camera is put back here.
  harness::reset_world();
}

TEST(PcKeys, UsLayoutKeyWords) {
  struct Case {
    uint8_t c;
    uint16_t word;
  } cases[] = {{';', 0x273B}, {'H', 0x2348}, {'h', 0x2368}, {' ', 0x3920}, {0x1B, 0x011B}, {'<', 0x333C},
               {'?', 0x353F}, {'@', 0x0340}, {'=', 0x0D3D}, {'>', 0x343E}, {'A', 0x1E41}, {'\r', 0x1C0D},
               {'~', 0x297E}, {0x03, 0x2E03}};
  for (const auto &c : cases) EXPECT_EQ(keys::key_word_for_char(c.c), c.word) << c.c;
  EXPECT_EQ(keys::function_key(1), 0x3B00);
  // Scan codes run on from F1: 0x3B + 9 = 0x44.
  EXPECT_EQ(keys::function_key(10), 0x4400);
}

}  // namespace
