// A flood of key words: the buffer keeps 15, drops the rest, and the frames
// do exactly the same work as with only those 15 typed. Work is counted (the
// fills a frame makes, the times it asks the display for keys), not timed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host/host.h"
#include "platform/keyboard/key_policy.h"
#include "tests/harness.h"
#include "tests/reliability/frame_runner.h"

namespace {

using reliability::FrameHook;
using reliability::run_program;

constexpr std::int64_t kMillion = 1'000'000;
constexpr int kFrames = 40;

// Types `count` words at frame `at` (every frame when `at` is 0), cycling
// through `words`; remembers how many the buffer took.
class Typist : public FrameHook {
 public:
  Typist(std::vector<std::uint16_t> words, std::int64_t count, std::int64_t at)
      : words_(std::move(words)), count_(count), at_(at) {}
  void at_frame_start(std::int64_t k) override {
    if (at_ != 0 && k != at_) return;
    std::int64_t kept = 0;
    for (std::int64_t i = 0; i < count_; i++) kept += host::type_key(words_[i % words_.size()]);
    kept_.push_back(kept);
    queued_.push_back(host::key_buffer().size());
  }
  std::vector<std::int64_t> kept_;
  std::vector<int> queued_;

 private:
  std::vector<std::uint16_t> words_;
  std::int64_t count_, at_;
};

struct Counts {
  std::vector<std::int64_t> fills = std::vector<std::int64_t>(kFrames), polls = std::vector<std::int64_t>(kFrames);
};

Counts run(FrameHook &hook) {
  Counts c;
  run_program(kFrames, hook, c.fills.data(), c.polls.data());
  return c;
}

// A million steering keys at once: 15 of them act, one per frame, exactly as
// if only 15 had been typed.
TEST(KeyFlood, MillionKeysAtOnceKeepFifteen) {
  const std::vector<std::uint16_t> steering = {keys::kUp, keys::kLeft, keys::kF1, keys::function_key(5)};
  Typist flood(steering, kMillion, 1);
  Counts flooded = run(flood);
  harness::WorldState after_flood = harness::capture_world();
  ASSERT_EQ(flood.kept_.size(), 1u);
  EXPECT_EQ(flood.kept_[0], 15);

  Typist fifteen(steering, 15, 1);
  Counts typed = run(fifteen);
  EXPECT_EQ(fifteen.kept_[0], 15);
  EXPECT_TRUE(harness::capture_world() == after_flood);
  EXPECT_EQ(flooded.fills, typed.fills);
  EXPECT_EQ(flooded.polls, typed.polls);
  // The display is asked for keys once a frame, however many wait.
  for (int f = 0; f < kFrames; f++) EXPECT_EQ(flooded.polls[f], 1) << "frame " << f + 1;
}

// A million words before every frame, of keys that do nothing (space, F7 to
// F10, lower case, characters 128 to 255, the zero word): the buffer stays
// full, one word is taken and one kept per frame, and the pictures' work is
// that of a run without any key.
TEST(KeyFlood, MillionKeysBeforeEveryFrameCostNothingExtra) {
  const std::vector<std::uint16_t> idle = {keys::kSpace, 0x4100, 0x4400, 0x2368, 0x2E80, 0x00FF, 0x00E0, 0x0000};
  Typist flood(idle, kMillion, 0);
  Counts flooded = run(flood);
  Typist none(idle, 0, 0);
  Counts quiet = run(none);

  ASSERT_EQ(flood.kept_.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(flood.kept_[0], 15);
  for (int f = 1; f < kFrames; f++) {
    EXPECT_EQ(flood.kept_[f], 1) << "frame " << f + 1;
    EXPECT_EQ(flood.queued_[f], 15) << "frame " << f + 1;
  }
  EXPECT_EQ(flooded.fills, quiet.fills);
  for (int f = 0; f < kFrames; f++) {
    EXPECT_EQ(flooded.polls[f], 1) << "frame " << f + 1;
    EXPECT_EQ(quiet.polls[f], 1) << "frame " << f + 1;
  }
}

}  // namespace
