// Pause, frame step and pace as rules: events in, frames allowed out.
#include "platform/host/frame_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::FrameGate;
using host::PaceLadder;
using host::StudyAction;
using Mode = FrameGate::Mode;

// A script of what happens at the display: P Pause, S step, T a key typed
// for the program, F a shown page at which the display lets the next frame
// begin if the gate allows it.
struct Outcome {
  int frames = 0;        // frames that began
  std::string admitted;  // for each T: 'y' into the buffer, 'n' swallowed
  Mode mode = Mode::running;
};

// Plays a script on a fresh gate and collects what came of it. The letters act strictly in order,
// since a T can itself end a pause and so decide whether the next F starts a frame.
Outcome play(const std::string &script) {
  FrameGate gate(70);
  Outcome run;
  for (char c : script) {
    switch (c) {
      case 'P': gate.press(StudyAction::pause); break;
      case 'S': gate.press(StudyAction::step); break;
      case 'T': run.admitted += gate.admit_typed() ? 'y' : 'n'; break;
      case 'F':
        // An F that the gate holds back counts for nothing; frame_begins is called only after the
        // gate has allowed the frame, so that a due step is used up once.
        if (gate.frame_allowed()) {
          gate.frame_begins();
          run.frames++;
        }
        break;
      default: ADD_FAILURE() << "bad script letter " << c;
    }
  }
  run.mode = gate.mode();
  return run;
}

struct GateRule {
  const char *rule;
  const char *script;
  int frames;
  const char *admitted;
  Mode mode;
};

void PrintTo(const GateRule &r, std::ostream *os) { *os << r.rule; }

// In "PSFPPFTF" the step lets one frame through, the next P resumes and the one after pauses
// again. The F is then held, the T is swallowed and ends the pause, and the last F makes the
// second frame. In "FSFFSFF" the first S only stops the running program; the second one lets a
// frame through.
const GateRule kGateRules[] = {
    {"RunningLetsEveryFrameThroughAndTakesEveryKey", "FTFTF", 3, "yy", Mode::running},
    {"PauseHoldsEveryFrame", "FPFFFF", 1, "", Mode::paused},
    {"TheNextKeyEndsThePauseAndIsSwallowed", "PFFTFF", 2, "n", Mode::running},
    {"OnlyTheFirstKeyAfterAPauseIsSwallowed", "PTTTF", 1, "nyy", Mode::running},
    {"PauseAgainResumes", "PFFPFF", 2, "", Mode::running},
    {"StepWhilePausedLetsOneFrameThroughAndHolds", "PFSFFF", 1, "", Mode::stepping},
    {"EachStepIsOneFrame", "PSFSFSFFF", 3, "", Mode::stepping},
    {"StepsPressedBeforeTheFramesAreEachOneFrame", "PSSSFFFFF", 3, "", Mode::stepping},
    {"KeysTypedWhileSteppingGoToTheProgram", "PSFTTFSF", 2, "yy", Mode::stepping},
    {"StepWhileRunningHoldsAtTheNextPage", "FSFFSFF", 2, "", Mode::stepping},
    {"PauseWhileSteppingRunsAndDropsTheDueSteps", "PSSPFFF", 3, "", Mode::running},
    {"PauseAfterSteppingIsAPcPauseAgain", "PSFPPFTF", 2, "n", Mode::running},
};

class GateRules : public testing::TestWithParam<GateRule> {};

TEST_P(GateRules, Hold) {
  const GateRule &r = GetParam();
  Outcome run = play(r.script);
  EXPECT_EQ(run.frames, r.frames) << r.script;
  EXPECT_EQ(run.admitted, r.admitted) << r.script;
  EXPECT_EQ(run.mode, r.mode) << r.script;
}

INSTANTIATE_TEST_SUITE_P(Rules, GateRules, testing::ValuesIn(kGateRules),
                         [](const auto &info) { return std::string(info.param.rule); });

// One press slower and two faster take 70 to 35, back to 70 and on to 140, while the gate stays
// paused.
TEST(GateRules, PaceKeysLeaveThePauseAsItIs) {
  FrameGate gate(70);
  gate.press(StudyAction::pause);
  gate.press(StudyAction::slower);
  gate.press(StudyAction::faster);
  gate.press(StudyAction::faster);
  EXPECT_EQ(gate.mode(), Mode::paused);
  EXPECT_FALSE(gate.frame_allowed());
  EXPECT_EQ(gate.fps(), 140);
}

// The rates a start rate meets pressing one pace key again and again.
struct LadderRule {
  const char *rule;
  int start;
  bool faster;
  std::vector<int> rates;  // after each press; 0: unpaced
};

void PrintTo(const LadderRule &r, std::ostream *os) { *os << r.rule; }

const LadderRule kLadderRules[] = {
    {"HalvedRoundedDownToOnePerSecond", 70, false, {35, 18, 9, 4, 2, 1, 1}},
    {"DoubledUpToAThousandThenUnpaced", 70, true, {140, 280, 560, 0, 0}},
    {"UnpacedSlowsToTheFastestPacedStepOfTheDefault", 0, false, {560, 280}},
    {"UnpacedStaysUnpacedWhenFaster", 0, true, {0}},
    {"AThousandIsTheLastPacedRate", 1000, true, {0}},
    {"AThousandHalves", 1000, false, {500, 250, 125, 63, 31}},
    {"OneIsTheSlowest", 1, false, {1}},
    {"OneDoubles", 1, true, {2, 4, 8, 16, 32, 64, 128, 256, 512, 0}},
    {"OddRatesRoundHalvesUp", 3, false, {2, 1, 1}},
};

class LadderRules : public testing::TestWithParam<LadderRule> {};

TEST_P(LadderRules, Hold) {
  const LadderRule &r = GetParam();
  PaceLadder ladder(r.start);
  EXPECT_EQ(ladder.fps(), r.start);
  std::vector<int> rates;
  for (std::size_t i = 0; i < r.rates.size(); i++) {
    r.faster ? ladder.faster() : ladder.slower();
    rates.push_back(ladder.fps());
  }
  EXPECT_EQ(rates, r.rates);
}

INSTANTIATE_TEST_SUITE_P(Rules, LadderRules, testing::ValuesIn(kLadderRules),
                         [](const auto &info) { return std::string(info.param.rule); });

// Rounding must not build up on the way back: 7 goes down through 4 and 2 to 1, and must return
// through 2 and 4 to 7, not 8.
TEST(LadderRules, EveryStepDownIsUndoneByAStepUp) {
  for (int start : {0, 1, 7, 70, 999, 1000}) {
    PaceLadder ladder(start);
    std::vector<int> left;  // the rates that slower presses left behind
    // Twelve presses are enough for these starts: 1000 and the unpaced 0 need the most, ten, to
    // reach 1.
    for (int i = 0; i < 12; i++) {
      int before = ladder.fps();
      ladder.slower();
      // Presses at the lowest rate change nothing and are not recorded; otherwise the way up would
      // expect a 1 where the ladder has already moved on to 2.
      if (ladder.fps() != before) left.push_back(before);
    }
    EXPECT_EQ(ladder.fps(), 1) << "from " << start;
    for (auto it = left.rbegin(); it != left.rend(); ++it) {
      ladder.faster();
      EXPECT_EQ(ladder.fps(), *it) << "from " << start;
    }
  }
}

}  // namespace
