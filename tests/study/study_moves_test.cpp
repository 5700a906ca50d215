// The study tools' moves through the history: each move key asks its move
// of the session that keeps the history and pauses; the frame number typed
// for Alt+Insert is its digits, Backspace taking one back, Enter asking and
// Esc leaving; the back key held rewinds, a move at each frame's deadline.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/study.h"
#include "platform/host/travel.h"

namespace {

using host::Move;
using host::StudyAction;

struct Asked {
  Move move;
  std::int64_t frame;
  bool operator==(const Asked &) const = default;
};

// Takes the moves a display asks, as the layer's show makes them.
struct Moves : host::Traveller {
  Moves() { host::set_traveller(this); }
  ~Moves() { host::set_traveller(nullptr); }
  bool move(Move m, std::int64_t frame) override {
    asked.push_back({m, frame});
    return true;
  }
  void keys_due(std::int64_t) override {}
  void released(bool) override {}
  host::Extent extent() const override { return {true, 0, 1000, 500}; }
  // What the study tools asked since the last call.
  std::vector<Asked> take() {
    host::make_asked_move();
    std::vector<Asked> got;
    got.swap(asked);
    return got;
  }
  std::vector<Asked> asked;
};

TEST(StudyMoves, EachMoveKeyAsksItsMoveAndPauses) {
  const struct {
    StudyAction action;
    Move move;
  } cases[] = {{StudyAction::back_one, Move::back_one},         {StudyAction::back_second, Move::back_second},
               {StudyAction::forward_second, Move::forward_second}, {StudyAction::to_start, Move::to_start},
               {StudyAction::to_last, Move::to_last}};
  for (const auto &c : cases) {
    Moves moves;
    host::Study study(70, false);
    EXPECT_EQ(study.act(c.action), StudyAction::none);
    EXPECT_EQ(study.gate().mode(), host::FrameGate::Mode::paused) << static_cast<int>(c.action);
    EXPECT_EQ(study.release_time(), host::Study::Clock::time_point{}) << "a move lets the held page go at once";
    EXPECT_EQ(moves.take(), (std::vector<Asked>{{c.move, 0}})) << static_cast<int>(c.action);
  }
}

TEST(StudyMoves, AFrameNumberIsTypedThenAsked) {
  const std::uint16_t d1 = 0x0231, d2 = 0x0332, d5 = 0x0635, d0 = 0x0B30, backspace = 0x0E08, enter = 0x1C0D,
                      esc = 0x011B, up = 0x4800;
  const struct {
    const char *what;
    std::vector<std::uint16_t> words;
    std::vector<Asked> asked;
    const char *shown;  // the digits the overlay shows after the words
  } cases[] = {
      {"digits then Enter", {d1, d2, d5, enter}, {{Move::to_frame, 125}}, ""},
      {"Backspace takes one back", {d1, d2, backspace, d5, enter}, {{Move::to_frame, 15}}, ""},
      {"other keys are not the program's meanwhile", {d2, up, d0, enter}, {{Move::to_frame, 20}}, ""},
      {"Esc leaves", {d1, esc}, {}, ""},
      {"Enter alone leaves", {enter}, {}, ""},
      {"still typing", {d1, d0}, {}, "10"},
  };
  for (const auto &c : cases) {
    Moves moves;
    host::Study study(70, false);
    study.act(StudyAction::to_frame);
    EXPECT_EQ(study.gate().mode(), host::FrameGate::Mode::paused);
    for (std::uint16_t w : c.words) study.type(&w, 1);
    EXPECT_EQ(moves.take(), c.asked) << c.what;
    EXPECT_STREQ(study.status().typed_frame, c.shown) << c.what;
    EXPECT_EQ(study.typing_frame(), std::string(c.shown) != "") << c.what;
    EXPECT_EQ(host::key_buffer().size(), 0) << c.what << ": a word reached the program";
  }
}

TEST(StudyMoves, TheBackKeyHeldRewindsAtTheDeadlineAndStopsAfterItsLastRepeat) {
  Moves moves;
  host::Study study(70, false);
  study.act(host::study_press(StudyAction::back_one, false));
  EXPECT_EQ(moves.take(), (std::vector<Asked>{{Move::back_one, 0}}));
  study.page_shown();
  EXPECT_EQ(study.release_time(), host::Study::Clock::time_point::max()) << "one press: held there";
  study.act(host::study_press(StudyAction::back_one, true));  // the key's repeat
  EXPECT_LT(study.release_time(), host::Study::Clock::time_point::max()) << "held: paced, not held";
  study.frame_begins();
  EXPECT_EQ(moves.take(), (std::vector<Asked>{{Move::back_one, 0}})) << "the frame's deadline is a frame back";
  // Released: a little after the last repeat it holds again.
  const auto end = host::Study::Clock::now() + std::chrono::milliseconds(400);
  while (host::Study::Clock::now() < end && study.release_time() != host::Study::Clock::time_point::max()) {
  }
  EXPECT_EQ(study.release_time(), host::Study::Clock::time_point::max());
}

}  // namespace
