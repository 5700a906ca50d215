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
  for (int i = 1; i <= count_; i++) {
    Clock::time_point t = times_[(next_ - i + kTimes) % kTimes];
    if (now - t > kMeterSpan) break;
    if (n == 0) newest = t;
    oldest = t;
    n++;
  }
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

void Study::press(StudyAction action) {
  int before = gate_.fps();
  const bool held = flip_ && !gate_.frame_allowed();
  gate_.press(action);
  if (!held && flip_ && !gate_.frame_allowed()) tell_hold();
  if (gate_.fps() == before) return;
  // A new rate starts a new schedule from now, also in the middle of a wait.
  pacer_ = Pacer(gate_.fps());
  deadline_ = pacer_.next_deadline();
}

bool Study::type(const std::uint16_t *words, int count) {
  if (count == 0 || !gate_.admit_typed()) return false;
  bool beep = false;
  const Clock::time_point now = Clock::now();
  for (int i = 0; i < count; i++) beep |= beep_.typed(type_key(words[i]), now);
  return beep;
}

void Study::page_shown() {
  flip_ = graph::flips() != flips_ || host::moves_made() != moves_;
  flips_ = graph::flips();
  moves_ = host::moves_made();
  if (host::take_hold()) gate_.hold();
  deadline_ = pacer_.next_deadline();
  if (flip_ && !gate_.frame_allowed()) tell_hold();
}

Study::Clock::time_point Study::release_time() const {
  if (host::move_asked()) return Clock::time_point::min();
  return !flip_ || gate_.frame_allowed() ? deadline_ : Clock::time_point::max();
}

void Study::frame_begins() {
  if (!flip_ || host::move_asked()) return;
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
  return s;
}

}  // namespace host
