// A live run, recorded, replays exactly: its keys arrive at any moment the
// display delivers them (at the flip, at every key-service call), in bursts
// that overflow the buffer and with words the BIOS read passes over, and
// the recording, typed at each frame's flip as egascene-replay types it,
// gives the same world after every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/host/headless_display.h"
#include "platform/host/host.h"
#include "platform/keyboard/key_policy.h"
#include "platform/runtime/program_main.h"
#include "tests/harness.h"
#include "session/key_script.h"
#include "session/key_log.h"
#include "session/key_session.h"

namespace {

constexpr int kFrames = 400;

// Types bursts of words whenever it is asked to show a page or deliver keys.
class TypingDisplay : public host::Display {
 public:
  explicit TypingDisplay(unsigned seed) : random_(seed) {}
  bool open(std::string *) override { return true; }
  void show(const std::uint8_t *) override { type_some(); }
  void poll() override { type_some(); }
  void close() override {}

 private:
  void type_some() {
    // Steering keys and their characters, a key that does nothing, words
    // passed over (F11, a chord the older keyboard lacks), a grey key.
    static const std::uint16_t kWords[] = {keys::kUp,    keys::kDown,  keys::kLeft, keys::kRight,
                                           keys::kF1,    0x3F00,          0x2348,         0x324D,
                                           keys::kSpace, 0x8500,          0x48F0,         0x4BE0};
    const unsigned roll = random_() % 10;
    const int count = roll < 6 ? 0 : roll < 9 ? 1 + static_cast<int>(random_() % 3) : 10 + static_cast<int>(random_() % 15);
    for (int i = 0; i < count; i++) host::type_key(kWords[random_() % std::size(kWords)]);
  }
  std::mt19937 random_;
};

// The world after each frame, and the keys recorded or played.
class Watcher : public session::KeySession {
 public:
  void on_show(int page, bool flip) override {
    if (flip && graph::flips() > 1) worlds.push_back(harness::capture_world());
    if (flip && graph::flips() > kFrames) throw harness::StopRun{};
    KeySession::on_show(page, flip);
  }
  std::vector<harness::WorldState> worlds;
};

std::vector<harness::WorldState> run(Watcher &watcher, std::unique_ptr<host::Display> display) {
  harness::run_watched(&watcher, std::move(display));
  return watcher.worlds;
}

TEST(FrameExact, ARecordedRunReplaysToTheSameWorldAfterEveryFrame) {
  for (unsigned seed : {1u, 2u, 3u}) {
    session::KeyLog log(1 << 20);
    Watcher live;
    live.record(&log);
    const std::int64_t lost_before = host::lost_keys();
    const auto live_worlds = run(live, std::make_unique<TypingDisplay>(seed));
    ASSERT_GT(host::lost_keys(), lost_before) << "the run must overflow the buffer to mean anything";
    const std::string script(log.finish(kFrames));
    ASSERT_TRUE(replay::check_key_script(script).ok) << script;

    Watcher replayed;
    replayed.play(script, kFrames, false);
    const auto replayed_worlds = run(replayed, std::make_unique<host::HeadlessDisplay>(0));
    ASSERT_EQ(live_worlds.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(replayed_worlds.size(), live_worlds.size());
    for (int f = 0; f < kFrames; f++)
      ASSERT_TRUE(replayed_worlds[f] == live_worlds[f]) << "seed " << seed << ": the worlds differ after frame " << f + 1
                                                        << "; the recording:\n" << script;
    EXPECT_NE(live_worlds.front(), live_worlds.back()) << "the keys must have steered";
  }
}

// While a script plays, what the user types does not reach the program.
TEST(FrameExact, AScriptPlaysAloneWhateverTheUserTypes) {
  const std::string script = "Up*4 wait:3 {Left F1 Left} wait:20 Down Right*2 wait:40";
  Watcher quiet, typed_over;
  quiet.play(script, 70, false);
  const auto expected = run(quiet, std::make_unique<host::HeadlessDisplay>(0));
  typed_over.play(script, 70, false);
  const auto got = run(typed_over, std::make_unique<TypingDisplay>(5));
  ASSERT_EQ(got.size(), expected.size());
  // Frames 71 on: the script has ended and the user's keys act again.
  for (int f = 0; f < 70; f++) ASSERT_TRUE(got[f] == expected[f]) << "after frame " << f + 1;
  EXPECT_FALSE(got.back() == expected.back());
}

}  // namespace
