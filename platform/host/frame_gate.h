// Pause, frame step and pace, for following the program frame by frame: a
// pure state machine. A display hands it its study keys and every key typed
// for the program, and asks it at each shown page whether the next frame may
// begin. Holding there, between two frames, leaves the program's frames as
// they are (a recording counts frames, not time); only the time between them
// changes.
#pragma once

#include <cstdint>

#include "platform/host/study_action.h"

namespace host {

// The rates the pace keys step through: the starting rate halved and doubled
// (rounded), down to 1 frame per second, up to 1000, and then unpaced.
class PaceLadder {
 public:
  static constexpr int kMaxFps = 1000;
  // `fps` 0: unpaced, with the steps of the default rate below it.
  explicit PaceLadder(int fps);
  int fps() const;  // 0: unpaced
  void slower();
  void faster();

 private:
  int at(int level) const;
  int base_;
  int level_ = 0;
  int top_;  // the first level above kMaxFps: unpaced
};

class FrameGate {
 public:
  enum class Mode : std::uint8_t {
    running,
    paused,    // as a PC's Pause: the next key typed ends it and is swallowed
    stepping,  // held, one frame per step key; keys typed go to the program
  };

  explicit FrameGate(int fps) : pace_(fps) {}

  // One of the gate's actions (study_route(action).to_gate); the others do nothing here.
  void press(StudyAction action);
  // Paused, as by the pause key from running: after a move through the history.
  void hold();
  // A key typed for the program: true when its words go into the buffer,
  // false when it is swallowed (the key that ends a pause).
  bool admit_typed();
  // At a shown page: whether the next frame may begin (pacing aside).
  bool frame_allowed() const;
  // The next frame begins: a due step is used up.
  void frame_begins();

  Mode mode() const { return mode_; }
  int fps() const { return pace_.fps(); }
  int steps_due() const { return steps_; }

 private:
  static constexpr int kMaxSteps = 1000;
  Mode mode_ = Mode::running;
  int steps_ = 0;
  PaceLadder pace_;
};

}  // namespace host
