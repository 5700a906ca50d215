// The frame loop with everything around it on: a script played, the keys
// recorded, the trace written, and the study tools as a display runs them
// (pause, step and pace through the frame gate, the pace meter, the
// full-buffer beep rule, the overlay built at every page). Once the run has
// started, no frame allocates.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/host/host.h"
#include "platform/host/overlay.h"
#include "platform/host/study.h"
#include "platform/keyboard/key_policy.h"
#include "platform/runtime/program_main.h"
#include "tests/harness.h"
#include "tests/reliability/alloc_counter.h"
#include "session/live_session.h"
#include "study/overlay_builder.h"

namespace {

constexpr std::int64_t kFrames = 3000;

// What the study tools went through, so that a zero count means something.
struct Seen {
  std::int64_t paused = 0, held = 0, beeps = 0;
};

// A display that runs the study tools at every page as the real ones do,
// without waiting: a hold is ended by the keys a user would press.
class StudyingDisplay : public host::Display {
 public:
  explicit StudyingDisplay(Seen *seen) : seen_(seen), content_(std::make_unique<host::overlay::Content>()) {}
  bool open(std::string *) override { return true; }
  void poll() override {}
  void close() override {}

  void show(const std::uint8_t *) override {
    study_.page_shown();
    const std::int64_t frame = graph::flips();
    // Each 100 frames: a pause, the pace halved and doubled, ten frames stepped.
    switch (frame % 100) {
      case 10: study_.press(host::StudyAction::pause); break;
      case 30: study_.press(host::StudyAction::slower); break;
      case 50: study_.press(host::StudyAction::step); break;
      case 60: study_.press(host::StudyAction::pause); break;  // back to running
      case 70: study_.press(host::StudyAction::faster); break;
      default: break;
    }
    // A burst now and then, past what the buffer holds.
    const std::uint16_t words[] = {keys::kUp, keys::kLeft, keys::kF1, keys::kDown, keys::kRight};
    const int count = frame % 41 == 0 ? 20 : frame % 3 == 0 ? 1 : 0;
    for (int i = 0; i < count; i++) seen_->beeps += study_.type(&words[(frame + i) % 5], 1) ? 1 : 0;
    while (study_.release_time() == host::Study::Clock::time_point::max()) {
      if (study_.gate().mode() == host::FrameGate::Mode::paused) {
        seen_->paused++;
        study_.type(&words[0], 1);  // the key that ends a pause
      } else {
        seen_->held++;
        study_.press(host::StudyAction::step);
      }
    }
    host::overlay::build(study_.status(), content_.get());
    study_.frame_begins();
  }

 private:
  Seen *seen_;
  host::Study study_{0, true};
  std::unique_ptr<host::overlay::Content> content_;
};

struct StopRun {};

// The live session as egascene runs it, armed once its files are open.
class CountedSession : public session::LiveSession {
 public:
  void on_show(int page, bool flip) override {
    LiveSession::on_show(page, flip);
    if (!flip) return;
    if (graph::flips() == 1) alloc_counter::arm();  // the trace is open and has its buffer
    if (graph::flips() > kFrames) {
      allocations = alloc_counter::disarm();
      throw StopRun{};
    }
  }
  std::int64_t allocations = -1;
};

TEST(SessionSoak, NoFrameAllocatesWithRecordingTraceScriptAndStudyTools) {
  harness::TempDir dir;
  harness::write_file(dir.file("play.keys"), "Up*3 wait:10 {Left F1 Left} wait:20 Right*5 wait:400 Down\n");
  session::Setup setup;
  setup.play = {dir.file("play.keys"), "--play"};
  setup.record = {dir.file("rec.keys"), "--record"};
  setup.trace = {dir.file("trace.jsonl"), "--trace"};
  CountedSession live;
  std::string error;
  ASSERT_EQ(live.prepare(setup, &error), 0) << error;
  host::overlay::set_builder(study::build_overlay);
  Seen seen;
  harness::reset_world();
  host::key_buffer().clear();
  graph::set_hooks(&live);
  host::use_display(std::make_unique<StudyingDisplay>(&seen));
  try {
    __real_main();
  } catch (const StopRun &) {
  }
  alloc_counter::disarm();
  restorecrtmode();  // the session's files completed, as the program's own end would
  graph::set_hooks(nullptr);
  host::overlay::set_builder(nullptr);
  EXPECT_EQ(live.allocations, 0);
  EXPECT_GT(seen.paused, 0);
  EXPECT_GT(seen.held, 0);
  EXPECT_GT(seen.beeps, 0);
  const std::string recording = harness::read_file(dir.file("rec.keys"));
  EXPECT_NE(recording.find(", " + std::to_string(kFrames) + " frames\n"), std::string::npos) << recording;
}

}  // namespace
