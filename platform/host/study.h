// The study tools as a display uses them: the frame gate with the pacer
// behind it, the measured pace, the full-buffer beep and the overlay's
// status. A display hands it its study keys and the keys typed, and holds in
// show() until release_time(): the wait for the next frame, paced or held,
// happens there, between two frames.
#pragma once

#include <cstdint>

#include "platform/host/beep.h"
#include "platform/host/frame_gate.h"
#include "platform/host/overlay.h"
#include "platform/host/pacer.h"

namespace host {

// Frames per second over the frames of the last two seconds.
class PaceMeter {
 public:
  using Clock = Pacer::Clock;
  void frame_begins(Clock::time_point now);
  // 0 when fewer than two frames began in the last two seconds.
  double fps(Clock::time_point now) const;

 private:
  static constexpr int kTimes = 128;
  Clock::time_point times_[kTimes];
  int next_ = 0, count_ = 0;
};

class Study {
 public:
  using Clock = Pacer::Clock;
  Study(int fps, bool beep) : gate_(fps), pacer_(fps), beep_(beep) {}

  // One of the frame gate's actions.
  void press(StudyAction action);
  // A study key's action, as study_press gives it: the frame gate's act here;
  // the display's own come back for the display to act on (none: nothing).
  StudyAction act(StudyAction action);
  // A move to `frame` of the history, as Alt+Insert with its digits does
  // (the page's timeline slider).
  void seek(std::int64_t frame);
  // One key's words for the program, unless the gate swallows the key. True
  // when the full buffer lost one and a beep should start.
  bool type(const std::uint16_t *words, int count);
  // The page is on the screen: the next frame's pacing deadline is set. Only
  // a page flip is held; the program's other shows (the mode set before the
  // first frame, page 0 at the end) are only paced. After a move through
  // the history the page is held paused.
  void page_shown();
  // When the next frame may begin; Clock::time_point::max() while held, the
  // clock's start once a move is asked (show() returns and the move is made).
  Clock::time_point release_time() const;
  // show() returns and the next frame begins.
  void frame_begins();
  // The frames that fell due while the display slept are run at once, in
  // their places in the schedule (Pacer::run_behind).
  void run_behind(bool on) { pacer_.run_behind(on); }
  // Between two paced frames; zero when unpaced.
  Clock::duration frame_period() const { return pacer_.period(); }

  const FrameGate &gate() const { return gate_; }
  int fps() const { return gate_.fps(); }
  overlay::Status status() const;
  // While a frame number is being typed for Move::to_frame.
  bool typing_frame() const { return typing_frame_; }

 private:
  // A word typed while a frame number is: a digit, Backspace, Enter (the
  // move), Esc (none).
  void type_frame_number(std::uint16_t word);
  void stop_typing_frame();
  bool rewinding(Clock::time_point now) const { return now < rewind_until_; }

  FrameGate gate_;
  Pacer pacer_;
  PaceMeter meter_;
  BeepRule beep_;
  Clock::time_point deadline_{};
  bool flip_ = false;  // the page shown last came by a page flip (or a move)
  std::int64_t flips_ = 0;
  std::int64_t moves_ = 0;
  // The back key held: one frame back at each deadline until a little
  // after its last repeat.
  Clock::time_point rewind_until_{};
  bool typing_frame_ = false;
  int frame_digits_ = 0;
  char frame_text_[overlay::Status::kFrameDigits + 1] = {};
};

}  // namespace host
