// The run's history: any frame reached again by a move is the frame the run
// had there (world, fills, picture), stepping on from it follows the keys it
// had, and after any mix of moves and branches the recording replays from
// the start to exactly the live trace, frame for frame the world and the
// pictures the live run showed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/host/headless_display.h"
#include "platform/host/host.h"
#include "platform/host/study.h"
#include "platform/host/travel.h"
#include "platform/keyboard/key_policy.h"
#include "platform/runtime/program_main.h"
#include "tests/harness.h"
#include "tests/replay/replay_support.h"
#include "session/key_script.h"
#include "session/history.h"
#include "session/key_session.h"
#include "session/live_session.h"

namespace {

using host::Extent;
using host::Move;

TEST(MoveTarget, EachMoveLeadsToItsFrameWithinTheHistory) {
  const Extent e{true, 0, 500, 200};
  struct Case {
    Move move;
    std::int64_t typed, from, to;
  } cases[] = {
      {Move::back_one, 0, 200, 199},       {Move::back_one, 0, 0, 0},
      {Move::back_second, 0, 200, 130},    {Move::back_second, 0, 50, 0},
      {Move::forward_second, 0, 200, 270}, {Move::forward_second, 0, 450, 500},
      {Move::to_start, 0, 200, 0},         {Move::to_last, 0, 200, 500},
      {Move::to_frame, 321, 200, 321},     {Move::to_frame, 9000, 200, 500},
      {Move::to_frame, -4, 200, 0},
  };
  for (const Case &c : cases) {
    Extent at = e;
    at.frame = c.from;
    EXPECT_EQ(session::move_target(c.move, c.typed, at), c.to)
        << "move " << static_cast<int>(c.move) << " from " << c.from;
  }
}

// What the live run had after each frame: the world, its fills, its picture
// and the page under it.
struct FrameSeen {
  harness::WorldState world;
  std::vector<harness::Fill> fills;
  std::string picture, hidden;
  bool operator==(const FrameSeen &o) const {
    if (!(world == o.world) || picture != o.picture || hidden != o.hidden || fills.size() != o.fills.size())
      return false;
    for (std::size_t i = 0; i < fills.size(); i++)
      if (fills[i].pts != o.fills[i].pts || fills[i].fill != o.fills[i].fill || fills[i].outline != o.fills[i].outline)
        return false;
    return true;
  }
};

std::string page_hash(int page) {
  const std::uint8_t *p = host::page_pixels(page);
  return replay_test::picture_hash(std::vector<std::uint8_t>(p, p + host::kPageBytes));
}

// The live session with a record of every frame the timeline has: taken
// when the frame first ran, forgotten by a branch; every frame run again
// from the history is held against it.
class CheckedSession : public session::LiveSession {
 public:
  explicit CheckedSession(std::int64_t budget) : budget_(budget) {}

  void on_fill(const std::int16_t *pts, int n, int fill, int outline) override {
    LiveSession::on_fill(pts, n, fill, outline);
    fills_.push_back(harness::Fill{std::vector<std::int16_t>(pts, pts + 2 * n), fill, outline});
  }
  void on_show(int page, bool flip) override {
    const bool fresh = flip && graph::flips() > frontier();
    if (flip) {
      const std::int64_t done = graph::flips() - 1;
      FrameSeen seen{harness::capture_world(), std::move(fills_), graph::painting() ? page_hash(page) : "",
                     graph::painting() ? page_hash(1 - page) : ""};
      fills_.clear();
      if (fresh) {
        timeline[done] = seen;
      } else if (timeline.count(done)) {
        const FrameSeen &had = timeline.at(done);
        // The page under the picture is drawn again by the frame before;
        // it is held against the run's where the move ends (RandomUser).
        if (seen.picture.empty()) seen.picture = had.picture;
        seen.hidden = had.hidden;
        if (!(seen == had) && first_difference < 0) first_difference = done;
        rerun++;
      }
    }
    LiveSession::on_show(page, flip);
    if (fresh && ++shown_ > budget_) throw harness::StopRun{};
  }
  std::map<std::int64_t, FrameSeen> timeline;
  std::int64_t rerun = 0, branches = 0;
  std::int64_t first_difference = -1;  // the first frame run again that differed

 protected:
  void branched() override {
    LiveSession::branched();
    branches++;
    timeline.erase(timeline.upper_bound(graph::flips() - 1), timeline.end());
  }

 private:
  std::int64_t budget_, shown_ = 0;
  std::vector<harness::Fill> fills_;
};

// The pages shown after moves, and the first unlike the run's (-1: none).
struct Shown {
  std::int64_t after_moves = 0, first_difference = -1;
};

// A user at random: steering keys, moves of every kind, pause, resume and
// steps; a held page is let go by a step, a resume or a key.
class RandomUser : public host::Display {
 public:
  RandomUser(unsigned seed, const CheckedSession *session, Shown *shown)
      : session_(session), shown_(shown), random_(seed) {}
  bool open(std::string *) override { return true; }
  void poll() override {}
  void close() override {}

  void show(const std::uint8_t *pixels) override {
    study_.page_shown();
    const Extent e = host::history_extent();
    if (held_after_move_ && e.kept) {
      // The picture shown after a move is the one the run showed there.
      shown_->after_moves++;
      const auto it = session_->timeline.find(e.frame);
      if (it != session_->timeline.end() &&
          (replay_test::picture_hash(std::vector<std::uint8_t>(pixels, pixels + host::kPageBytes)) !=
               it->second.picture ||
           page_hash(1 - graph::visual_page()) != it->second.hidden || !(harness::capture_world() == it->second.world)) &&
          shown_->first_difference < 0)
        shown_->first_difference = e.frame;
    }
    held_after_move_ = false;
    act(e);
    while (!host::move_asked() && study_.release_time() == host::Study::Clock::time_point::max()) {
      switch (random_() % 4) {
        case 0: study_.press(host::StudyAction::step); break;
        case 1: study_.press(host::StudyAction::pause); break;   // resume: a branch in the past
        case 2: type(); break;                                 // swallowed by a pause, else a branch
        default: ask_move(e); break;
      }
    }
    study_.frame_begins();
  }


 private:
  void act(const Extent &e) {
    const unsigned roll = random_() % 100;
    if (roll < 20) {
      type();
    } else if (roll < 30) {
      ask_move(e);
    } else if (roll < 33) {
      study_.press(host::StudyAction::pause);
    } else if (roll < 36) {
      study_.press(host::StudyAction::step);
    }
  }
  void type() {
    static const std::uint16_t kWords[] = {keys::kUp, keys::kDown, keys::kLeft, keys::kRight,
                                           keys::kF1, 0x3F00,         0x3D00,        0x2348};
    const int count = random_() % 8 == 0 ? 18 : 1;
    for (int i = 0; i < count; i++) {
      const std::uint16_t w = kWords[random_() % std::size(kWords)];
      study_.type(&w, 1);
    }
  }
  void ask_move(const Extent &e) {
    static const Move kMoves[] = {Move::back_one, Move::back_second, Move::forward_second,
                                  Move::to_start, Move::to_last,     Move::to_frame};
    const Move m = kMoves[random_() % std::size(kMoves)];
    host::ask_move(m, static_cast<std::int64_t>(random_() % static_cast<unsigned>(e.last + 2)));
    held_after_move_ = true;
  }
  const CheckedSession *session_;
  Shown *shown_;
  std::mt19937 random_;
  host::Study study_{0, false};
  bool held_after_move_ = false;
};

// The final recording played from the start, as egascene-replay plays it:
// what each frame had.
std::map<std::int64_t, FrameSeen> replayed(const std::string &script, std::int64_t frames) {
  struct Watcher : session::KeySession {
    void on_fill(const std::int16_t *pts, int n, int fill, int outline) override {
      fills.push_back(harness::Fill{std::vector<std::int16_t>(pts, pts + 2 * n), fill, outline});
    }
    void on_show(int page, bool flip) override {
      if (flip) {
        seen[graph::flips() - 1] = FrameSeen{harness::capture_world(), std::move(fills), page_hash(page), page_hash(1 - page)};
        fills.clear();
        if (graph::flips() > last) throw harness::StopRun{};
      }
      KeySession::on_show(page, flip);
    }
    std::int64_t last = 0;
    std::vector<harness::Fill> fills;
    std::map<std::int64_t, FrameSeen> seen;
  } watcher;
  watcher.last = frames;
  watcher.play(script, frames, false);
  harness::run_watched(&watcher, std::make_unique<host::HeadlessDisplay>(0));
  return watcher.seen;
}

TEST(History, AnyMixOfMovesAndBranchesLeavesARecordingThatReplaysToTheLiveTrace) {
  for (unsigned seed : {11u, 12u, 13u, 14u}) {
    harness::TempDir dir;
    session::Setup setup;
    setup.record = {dir.file("run.keys"), "--record"};
    setup.trace = {dir.file("live.jsonl"), "--trace"};
    CheckedSession live(900);
    std::string error;
    ASSERT_EQ(live.prepare(setup, &error), 0) << error;
    ASSERT_TRUE(live.keep_history(16, 12, 1 << 16));  // a small ring: thinned many times over
    Shown shown;
    // The recording and the trace are written as the run ends, at the program's own end.
    harness::run_watched(&live, std::make_unique<RandomUser>(seed, &live, &shown));
    ASSERT_EQ(live.first_difference, -1) << "seed " << seed << ": a frame run again differs from the frame the run had";
    ASSERT_EQ(shown.first_difference, -1) << "seed " << seed << ": the picture or world shown after a move differs";
    EXPECT_GT(live.rerun, 200) << "seed " << seed << ": the moves must run frames again to mean anything";
    EXPECT_GT(live.branches, 3) << "seed " << seed;
    EXPECT_GT(shown.after_moves, 20) << "seed " << seed;

    const std::string recording = harness::read_file(dir.file("run.keys"));
    const std::string live_trace = harness::read_file(dir.file("live.jsonl"));
    const harness::ProcessResult r =
        replay_test::run_replay({"--keys-file", dir.file("run.keys"), "--trace", dir.file("replay.jsonl")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(harness::read_file(dir.file("replay.jsonl")), live_trace) << "seed " << seed << "; the recording:\n"
                                                                         << recording;

    // The final timeline, frame for frame, is the run of its recording from the start.
    const replay::ScriptCheck check = replay::check_key_script(recording);
    ASSERT_TRUE(check.ok);
    const auto from_start = replayed(recording, check.frames);
    ASSERT_EQ(static_cast<std::int64_t>(live.timeline.size()), check.frames + 1) << "seed " << seed;
    for (const auto &[frame, had] : live.timeline)
      ASSERT_TRUE(from_start.count(frame) && from_start.at(frame) == had) << "seed " << seed << ": frame " << frame;
  }
}

// A run that ends while it shows an earlier frame (the window closed after a
// move back) keeps its whole history: the recording and the trace run to the
// latest frame reached, and replay to the same lines.
TEST(History, ARunEndedAtAnEarlierFrameKeepsTheFramesReached) {
  // Steers now and then, moves back from frame 300 to 100, and is closed there.
  struct Closing : host::Display {
    bool open(std::string *) override { return true; }
    void poll() override {}
    void close() override {}
    void show(const std::uint8_t *) override {
      const std::int64_t flip = graph::flips();
      if (moved) throw harness::StopRun{};
      if (flip == 301) {
        host::ask_move(Move::to_frame, 100);
        moved = true;
      } else if (flip % 7 == 0) {
        host::type_key(flip % 14 ? keys::kUp : keys::kLeft);
      }
    }
    bool moved = false;
  };
  harness::TempDir dir;
  session::Setup setup;
  setup.record = {dir.file("run.keys"), "--record"};
  setup.trace = {dir.file("live.jsonl"), "--trace"};
  session::LiveSession live;
  std::string error;
  ASSERT_EQ(live.prepare(setup, &error), 0) << error;
  harness::run_watched(&live, std::make_unique<Closing>());
  const std::string recording = harness::read_file(dir.file("run.keys"));
  EXPECT_NE(recording.find(", 300 frames\n"), std::string::npos) << recording;
  const harness::ProcessResult r =
      replay_test::run_replay({"--keys-file", dir.file("run.keys"), "--trace", dir.file("replay.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(harness::read_file(dir.file("replay.jsonl")), harness::read_file(dir.file("live.jsonl")));
  EXPECT_EQ(replay_test::lines_of(harness::read_file(dir.file("live.jsonl"))).size(), 301u);
}

// A trace written in place to a device cannot take back the lines of the
// frames a branch abandons: the trace stops there, and the run ends with
// status 1 saying so, as when a trace write fails.
TEST(HistoryDeathTest, ABranchStopsATraceThatCannotTakeLinesBack) {
  // Moves back from frame 50 to 20 and types a key there: a branch.
  struct Branching : host::Display {
    bool open(std::string *) override { return true; }
    void poll() override {}
    void close() override {}
    void show(const std::uint8_t *) override {
      const std::int64_t flip = graph::flips();
      if (flip == 51 && !moved) {
        host::ask_move(Move::to_frame, 20);
        moved = true;
      } else if (moved && flip == 21) {
        host::type_key(keys::kUp);
      } else if (moved && flip == 40) {
        throw harness::StopRun{};
      }
    }
    bool moved = false;
  };
  const auto run = [] {
    session::Setup setup;
    setup.trace = {"/dev/null", "--trace"};
    session::LiveSession live;
    std::string error;
    if (live.prepare(setup, &error) != 0) std::exit(3);
    harness::run_watched(&live, std::make_unique<Branching>());
    std::exit(0);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              "egascene: /dev/null: the frames after a branch cannot be taken back here; the trace stops");
}

// Thinned past its bound, the history still reaches every frame from the
// nearest snapshot before it, and the first snapshot is never dropped.
TEST(History, ThinningKeepsTheStartAndSnapshotsInOrderWithinTheBound) {
  const auto made = session::History::make(4, 8, 16);
  session::History &history = *made;
  for (std::int64_t flip = 1; flip <= 4000; flip++) history.at_flip(flip, flip);
  EXPECT_LE(history.snapshot_count(), 8u);
  EXPECT_EQ(history.first_flip(), 1);
  std::int64_t previous = 0;
  for (std::int64_t flip = 1; flip <= 4000; flip += 37) {
    const session::Snapshot *s = history.before(flip);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(s->flip, flip);
    EXPECT_GE(s->flip, previous);
    previous = s->flip;
  }
  EXPECT_EQ(history.before(4000)->flip, 3997) << "the newest snapshots stay dense";
  EXPECT_EQ(history.before(0), nullptr);
}

}  // namespace
