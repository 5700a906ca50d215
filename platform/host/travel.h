// Moves through a run's history, asked for by a display's study keys and
// carried out by the session that keeps the history. A move is asked while
// a page is shown (in the display's show) and made once show() returns,
// between two frames, where the program stands at its page flip: the
// session puts the run back at an earlier flip and runs the frames to the
// one asked for, without showing them.
#pragma once

#include <cstdint>

#include "platform/keyboard/buffer.h"

namespace host {

enum class Move : std::uint8_t {
  back_one,        // one frame back
  back_second,     // 70 frames back
  forward_second,  // 70 frames forward, at most to the last frame reached
  to_start,        // frame 0, before the first picture
  to_last,         // the last frame reached
  to_frame,        // a frame by its number
};

inline constexpr std::int64_t kSecondFrames = 70;

// What the history holds: frames first to last can be reached; `frame` is
// the one shown. Empty when no history is kept.
struct Extent {
  bool kept = false;
  std::int64_t first = 0, last = 0, frame = 0;
};

class Traveller {
 public:
  // Between two frames, at a page flip. True when the run already stands
  // at the frame asked for, whose page is then shown again; false when the
  // frames up to it are about to run.
  virtual bool move(Move move, std::int64_t frame) = 0;
  // At the first key-service call of `frame`, before the display delivers
  // what was typed: the place to type a frame's keys from the history.
  virtual void keys_due(std::int64_t frame) = 0;
  // The frame held after a move begins: `resumed` when the pause ended (the
  // resume key, or a program key that was swallowed), false for one step.
  virtual void released(bool resumed) = 0;
  virtual Extent extent() const = 0;

 protected:
  ~Traveller() = default;
};

// nullptr: no history, moves are ignored.
void set_traveller(Traveller *traveller);
Extent history_extent();

// From a display: the move is made once the display's show() returns.
void ask_move(Move move, std::int64_t frame = 0);
bool move_asked();
// From the study tools, as the display's show() lets a flipped frame begin.
void frame_released(bool resumed);
// In the layer's show, after the display's: the move asked, if any; true
// when the page is to be shown again.
bool make_asked_move();
// Moves made so far: a display's study tools hold at a page shown again
// after one as at a flip.
std::int64_t moves_made();
// From the keyboard layer, at the first key-service call of a frame.
void keys_due(std::int64_t frame);

// The next page shown holds, paused, as after Pause: set by every move and
// by a session that went to a frame at the start; the study tools take it.
void hold_next_page();
bool take_hold();

// While set, pages are not shown and keys not taken from the display: the
// frames a move runs through cost what they compute.
void set_unseen(bool unseen);
bool unseen();

// The keyboard layer's state at a page flip, as graph::Moment is the
// graphics services'.
struct KeyMoment {
  keys::KeyBuffer buffer;
  std::int64_t lost;
  std::int32_t last_taken;
  std::int64_t polled_frame;
};
KeyMoment key_moment();
void resume_keys(const KeyMoment &moment);

}  // namespace host
