/*
 * Decides between two frames whether the program may go on, and at what rate. Study keys change
 * the mode, the steps owed or the level on the pace ladder, while typed keys can end a pause.
 * frame_allowed() only looks, so frame_begins() must follow when a frame is let through, or one
 * step would admit frame after frame.
 */
#include "platform/host/frame_gate.h"

#include "platform/host/pacer.h"

namespace host {

PaceLadder::PaceLadder(int fps) : base_(fps > 0 ? fps : Pacer::default_fps()) {
  if (base_ > kMaxFps) base_ = kMaxFps;
  // From a base of 60, level 4 gives 960 and level 5 gives 1920, so top_ becomes 5.
  top_ = 1;
  while (at(top_) <= kMaxFps) top_++;
  level_ = fps > 0 ? 0 : top_;
}

// The base rate times 2^level, to the nearest whole rate, at least 1.
int PaceLadder::at(int level) const {
  if (level >= 0) return base_ << level;
  int shift = -level;
  if (shift > 30) return 1;
  // Adding half the divisor rounds to nearest: base 35 at level -1 gives 36 >> 1 = 18.
  int r = (base_ + (1 << (shift - 1))) >> shift;
  return r < 1 ? 1 : r;
}

int PaceLadder::fps() const { return level_ >= top_ ? 0 : at(level_); }

void PaceLadder::slower() {
  // Stops at the first level that gives 1, so a single faster() raises the rate again.
  if (at(level_) > 1 || level_ >= top_) level_--;
}

void PaceLadder::faster() {
  if (level_ < top_) level_++;
}

void FrameGate::press(StudyAction action) {
  switch (action) {
    case StudyAction::pause:
      mode_ = mode_ == Mode::running ? Mode::paused : Mode::running;
      steps_ = 0;
      break;
    case StudyAction::step:
      // From running, the step key holds at the next page; held, it lets
      // one more frame through.
      if (mode_ != Mode::running && steps_ < kMaxSteps) steps_++;
      mode_ = Mode::stepping;
      break;
    case StudyAction::slower: pace_.slower(); break;
    case StudyAction::faster: pace_.faster(); break;
    case StudyAction::back_one:
    case StudyAction::rewind:
    case StudyAction::back_second:
    case StudyAction::forward_second:
    case StudyAction::to_start:
    case StudyAction::to_last:
    case StudyAction::to_frame: hold(); break;
    case StudyAction::none:
    case StudyAction::overlay: break;
  }
}

void FrameGate::hold() {
  mode_ = Mode::paused;
  steps_ = 0;
}

bool FrameGate::admit_typed() {
  if (mode_ != Mode::paused) return true;
  mode_ = Mode::running;
  return false;
}

bool FrameGate::frame_allowed() const {
  switch (mode_) {
    case Mode::running: return true;
    case Mode::paused: return false;
    case Mode::stepping: return steps_ > 0;
  }
  return true;
}

void FrameGate::frame_begins() {
  if (mode_ == Mode::stepping && steps_ > 0) steps_--;
}

}  // namespace host
