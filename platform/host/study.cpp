/*
 * Holds and paces the program at its page flips and reports that state for the overlay. For each
 * page, page_shown notes whether it came by a flip or a move and sets the deadline, release_time
 * tells the display how long to wait, and frame_begins then passes the frame to the gate or asks a
 * rewind step. Keys may come during the wait, so press can change the gate, the pace and the
 * deadline under it. Moves are only asked here, through the state in travel.cpp.
 */
#include "platform/host/study.h"

#include "platform/graphics/hooks.h"
#include "platform/host/host.h"
#include "platform/host/travel.h"

namespace host {

constexpr auto kMeterSpan = std::chrono::seconds(2);

void PaceMeter::frame_begins(Clock::time_point now) {
  times_[next_] = now;
  next_ = (next_ + 1) % kTimes;
  if (count_ < kTimes) count_++;
}

double PaceMeter::fps(Clock::time_point now) const {
  int n = 0;
  Clock::time_point newest{}, oldest{};
  // Walks back from the newest time; adding kTimes keeps the index from going negative (next_ 0, i
  // 1 gives 127). At 70 frames a second the full ring spans about 1.8 seconds.
  for (int i = 1; i <= count_; i++) {
    Clock::time_point t = times_[(next_ - i + kTimes) % kTimes];
    if (now - t > kMeterSpan) break;
    if (n == 0) newest = t;
    oldest = t;
    n++;
  }
  // n times bound n - 1 intervals: three frames over 0.04 seconds give 2 / 0.04 = 50. Equal times
  // would divide by zero.
  if (n < 2 || newest == oldest) return 0;
  return (n - 1) / std::chrono::duration<double>(newest - oldest).count();
}

namespace {

void tell_hold() {
  if (graph::Hooks *h = graph::hooks()) h->on_hold();
}

}  // namespace

StudyAction Study::act(StudyAction action) {
  if (!study_route(action).to_gate) return action;
  press(action);
  return StudyAction::none;
}

namespace {

// Longer than a desktop's or a terminal's key repeat interval, so that a
// held key rewinds without a gap.
constexpr auto kRewindAfterRepeat = std::chrono::milliseconds(150);

bool move_of(StudyAction action, Move *move) {
  switch (action) {
    case StudyAction::back_one: *move = Move::back_one; return true;
    case StudyAction::back_second: *move = Move::back_second; return true;
    case StudyAction::forward_second: *move = Move::forward_second; return true;
    case StudyAction::to_start: *move = Move::to_start; return true;
    case StudyAction::to_last: *move = Move::to_last; return true;
    default: return false;
  }
}

}  // namespace

void Study::press(StudyAction action) {
  Move move;
  if (move_of(action, &move)) {
    rewind_until_ = {};
    stop_typing_frame();
    host::ask_move(move);
  } else if (action == StudyAction::rewind) {
    // Each repeat of the held key pushes the end on, so no key release has to be seen.
    rewind_until_ = Clock::now() + kRewindAfterRepeat;
  } else if (action == StudyAction::to_frame) {
    typing_frame_ = true;
    frame_digits_ = 0;
    frame_text_[0] = 0;
  }
  int before = gate_.fps();
  // Read before gate_.press, so that on_hold is told only when this key starts the hold, not while
  // already held.
  const bool held = flip_ && !gate_.frame_allowed();
  gate_.press(action);
  if (!held && flip_ && !gate_.frame_allowed()) tell_hold();
  if (gate_.fps() == before) return;
  // A new rate starts a new schedule from now, also in the middle of a wait.
  pacer_ = Pacer(gate_.fps());
  deadline_ = pacer_.next_deadline();
}

bool Study::type(const std::uint16_t *words, int count) {
  if (typing_frame_) {
    for (int i = 0; i < count; i++) type_frame_number(words[i]);
    return false;
  }
  if (count == 0 || !gate_.admit_typed()) return false;
  bool beep = false;
  const Clock::time_point now = Clock::now();
  // |= and not ||, which would skip type_key for the words after the first beep.
  for (int i = 0; i < count; i++) beep |= beep_.typed(type_key(words[i]), now);
  return beep;
}

void Study::page_shown() {
  flip_ = graph::flips() != flips_ || host::moves_made() != moves_;
  flips_ = graph::flips();
  moves_ = host::moves_made();
  // Taken before the gate is asked below, so that its answer already counts the hold a move left.
  if (host::take_hold()) gate_.hold();
  deadline_ = pacer_.next_deadline();
  if (flip_ && !gate_.frame_allowed()) tell_hold();
}

void Study::seek(std::int64_t frame) {
  rewind_until_ = {};
  stop_typing_frame();
  gate_.hold();
  host::ask_move(Move::to_frame, frame);
}

void Study::stop_typing_frame() {
  typing_frame_ = false;
  frame_digits_ = 0;
  frame_text_[0] = 0;
}

void Study::type_frame_number(std::uint16_t word) {
  const char ch = static_cast<char>(word & 0xFF);
  if (ch >= '0' && ch <= '9' && frame_digits_ < overlay::Status::kFrameDigits) {
    frame_text_[frame_digits_++] = ch;
    frame_text_[frame_digits_] = 0;
  } else if (ch == '\b' && frame_digits_ > 0) {
    frame_text_[--frame_digits_] = 0;
  } else if (ch == '\r' && frame_digits_ > 0) {
    std::int64_t frame = 0;
    for (int i = 0; i < frame_digits_; i++) frame = frame * 10 + (frame_text_[i] - '0');
    // Clears the digits, so the number is read first: 4, 0, 7 gives 407.
    stop_typing_frame();
    host::ask_move(Move::to_frame, frame);
  } else if (ch == 27 || ch == '\r') {
    stop_typing_frame();
  }
}

Study::Clock::time_point Study::release_time() const {
  if (host::move_asked()) return Clock::time_point{};
  // A rewind goes on at the paced deadline even while the gate holds the page.
  if (rewinding(Clock::now())) return deadline_;
  return !flip_ || gate_.frame_allowed() ? deadline_ : Clock::time_point::max();
}

void Study::frame_begins() {
  // A show without a flip, or one ended by an asked move, is not passed to the gate and does not
  // count in the measured pace.
  if (!flip_ || host::move_asked()) return;
  if (rewinding(Clock::now())) {
    host::ask_move(Move::back_one);
    return;
  }
  gate_.frame_begins();
  host::frame_released(gate_.mode() == FrameGate::Mode::running);
  meter_.frame_begins(Clock::now());
}

overlay::Status Study::status() const {
  overlay::Status s;
  // The program's quit shows its last page without a flip, in the frame
  // after the last flipped one: the values are then that frame's.
  s.frame = flip_ || flips_ == 0 ? graph::flips() - 1 : graph::flips();
  s.target_fps = gate_.fps();
  s.measured_fps = gate_.mode() == FrameGate::Mode::running ? meter_.fps(Clock::now()) : 0;
  s.mode = gate_.mode();
  s.steps_due = gate_.steps_due();
  const keys::KeyBuffer &buffer = key_buffer();
  for (int i = buffer.head; i != buffer.tail && s.waiting_count < s.kMaxWaiting; i = (i + 1) % buffer.kSlots)
    s.waiting[s.waiting_count++] = buffer.words[i];
  s.taken_any = last_key_taken(&s.last_taken);
  s.lost_keys = lost_keys();
  s.history = history_extent();
  s.typing_frame = typing_frame_;
  // <= copies the closing zero too.
  for (int i = 0; i <= frame_digits_; i++) s.typed_frame[i] = frame_text_[i];
  return s;
}

}  // namespace host
