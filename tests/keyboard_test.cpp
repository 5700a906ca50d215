/*
 * Checks the key buffer from both ends, filling it through host::type_key and draining it with
 * kbhit and bioskey, then checks the key word tables. The buffer is shared by the whole process,
 * so the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/pc_keys.h"
#include "tests/harness.h"

namespace {

class KeyboardBuffer : public testing::Test {
 protected:
  void SetUp() override { host::key_buffer().clear(); }
  void TearDown() override { host::key_buffer().clear(); }
};

TEST_F(KeyboardBuffer, HoldsFifteenWordsOldestFirstAndDropsTheRest) {
  // Words 0x1001 to 0x100F are accepted; the last five are refused and must not displace older
  // ones.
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
  host::type_key(pc_keys::kLeft);
  EXPECT_NE(bioskey(1), 0);
  EXPECT_NE(bioskey(1), 0);
  EXPECT_EQ(bioskey(0), 0x4B00);
  EXPECT_EQ(bioskey(1), 0);
}

TEST_F(KeyboardBuffer, AZeroKeyWordStillCountsAsWaiting) {
  host::type_key(0x0000);
  // bioskey(0) returns 0 both for this word and for an empty buffer, so only the ready test tells
  // them apart.
  EXPECT_NE(bioskey(1), 0);
  EXPECT_EQ(bioskey(0), 0);
  EXPECT_EQ(kbhit(), 0);
}

TEST(PcKeys, UsLayoutKeyWords) {
  struct Case {
    uint8_t c;
    uint16_t word;
  } cases[] = {{';', 0x273B}, {'H', 0x2348}, {'h', 0x2368}, {' ', 0x3920}, {0x1B, 0x011B}, {'<', 0x333C},
               {'?', 0x353F}, {'@', 0x0340}, {'=', 0x0D3D}, {'>', 0x343E}, {'A', 0x1E41}, {'\r', 0x1C0D},
               {'~', 0x297E}, {0x03, 0x2E03}};
  // The high byte is the scan code, the low byte the character: H and h share 0x23 and differ in
  // 0x48 and 0x68.
  for (const auto &c : cases) EXPECT_EQ(pc_keys::key_word_for_char(c.c), c.word) << c.c;
  EXPECT_EQ(pc_keys::function_key(1), 0x3B00);
  // Function keys carry no character, and their scan codes run on from 0x3B: 0x3B + 9 = 0x44.
  EXPECT_EQ(pc_keys::function_key(10), 0x4400);
}

}  // namespace
