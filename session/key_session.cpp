#include "session/key_session.h"

#include <algorithm>

#include "platform/host/host.h"

namespace session {

std::string first_line(const char *display, int fps, std::int64_t frames) {
  const std::string pace = fps > 0 ? replay::decimal(fps) + (fps == 1 ? " frame" : " frames") + " per second" : "unpaced";
  return "# egascene " EGASCENE_VERSION " recording, display " + std::string(*display ? display : "unknown") + ", " +
         pace + ", " + replay::decimal(frames) + (frames == 1 ? " frame\n" : " frames\n");
}

std::int64_t move_target(host::Move move, std::int64_t typed, const host::Extent &e) {
  std::int64_t to = e.frame;
  switch (move) {
    case host::Move::back_one: to = e.frame - 1; break;
    case host::Move::back_second: to = e.frame - host::kSecondFrames; break;
    case host::Move::forward_second: to = e.frame + host::kSecondFrames; break;
    case host::Move::to_start: to = e.first; break;
    case host::Move::to_last: to = e.last; break;
    case host::Move::to_frame: to = typed; break;
  }
  return std::clamp(to, e.first, e.last);
}

KeySession::~KeySession() {
  if (history_) host::set_traveller(nullptr);
}

void KeySession::play(std::string_view script, std::int64_t frames, bool then_quit) {
  script_.emplace(script);
  script_frames_ = frames;
  then_quit_ = then_quit;
  playing_ = true;
  host::hold_live_keys(true);
}

bool KeySession::keep_history(std::int64_t interval, std::size_t snapshots, std::size_t keys) {
  history_ = History::make(interval, snapshots, keys);
  host::set_traveller(history_ ? this : nullptr);
  frontier_ = graph::running() && graph::flips() > 0 ? graph::flips() - 1 : 0;
  travelling_ = from_history_ = false;
  next_key_ = 0;
  typed_frame_ = stop_flip_ = early_frame_ = -1;
  return history_ != nullptr;
}

void KeySession::on_show(int, bool flip) {
  at_flip_ = flip;
  if (!flip) {
    if (graph::flips() > 0) shown_without_flip_ = true;
    return;
  }
  shown_without_flip_ = false;
  const std::int64_t k = graph::flips();
  if (k == 1 && seek_ > 0 && history_) run_unseen_to(seek_ + 1, 1);
  if (travelling_) {
    // The last two frames before the one asked for are drawn: they are
    // what both pages show there.
    if (k >= target_ - 2) graph::set_painting(true);
    if (k == target_) {
      travelling_ = false;
      host::set_unseen(false);
      host::hold_next_page();
    }
  }
  if (k <= frontier_) {
    // A frame of the history: the keys it had. At the latest frame they may
    // have been typed before the move away (at its flip or while it was
    // held), so they go in at once, ahead of any typed now.
    from_history_ = k < frontier_;
    if (k == frontier_) type_history_keys(k);
    return;
  }
  frontier_ = k;
  from_history_ = false;
  if (history_) history_->at_flip(k, snapshot_mark(), early_frame_ == k ? early_ : EarlyKeys{});
  if (!playing_) return;
  if (k > script_frames_) {
    playing_ = false;
    host::hold_live_keys(false);
    if (then_quit_) host::request_quit();
    played();
    return;
  }
  const replay::Step &keys = script_->next();
  for (int i = 0; i < keys.key_count; i++) host::type_script_key(keys.keys[i]);
}

void KeySession::on_key(std::uint16_t word, bool kept, std::int64_t frame) {
  if (typing_) return;
  if (history_ && graph::flips() < frontier_ && !travelling_) {
    // A key for an earlier frame: the history goes on from here with it.
    branch(graph::flips(), typed_frame_ == graph::flips());
  }
  if (history_ && frame > graph::flips()) {
    if (early_frame_ != frame) {
      early_frame_ = frame;
      early_ = EarlyKeys{history_->key_count(), 0, 0};
    }
    if (kept) {
      early_.kept++;
    } else {
      early_.lost++;
    }
  }
  if (history_ && stop_flip_ < 0 && !history_->add_key(frame, word)) stop_flip_ = frame;
  if (log_) log_->add(frame, word);
}

void KeySession::keys_due(std::int64_t frame) {
  if (from_history_) type_history_keys(frame);
}

void KeySession::type_history_keys(std::int64_t frame) {
  if (!history_ || typed_frame_ == frame) return;
  typed_frame_ = frame;
  typing_ = true;
  for (; next_key_ < history_->key_count() && history_->key(next_key_).frame <= frame; next_key_++)
    if (history_->key(next_key_).frame == frame) host::type_script_key(history_->key(next_key_).word);
  typing_ = false;
}

void KeySession::released(bool resumed) {
  if (resumed && history_ && graph::flips() < frontier_) branch(graph::flips(), false);
}

// At the flip of frame `flip`: the frames after the one shown are forgotten;
// the keys of `flip` itself too unless they have been typed already.
void KeySession::branch(std::int64_t flip, bool keep_typed) {
  history_->truncate(flip, keep_typed ? flip + 1 : flip);
  frontier_ = flip;
  from_history_ = false;
  stop_flip_ = -1;
  next_key_ = history_->key_count();
  if (playing_) {
    playing_ = false;
    host::hold_live_keys(false);
  }
  if (log_) {
    log_->restart();
    for (std::int64_t i = 0; i < history_->key_count(); i++) log_->add(history_->key(i).frame, history_->key(i).word);
  }
  branched();
}

host::Extent KeySession::extent() const {
  host::Extent e;
  if (!history_ || frontier_ < 1) return e;
  e.kept = true;
  e.first = 0;
  e.last = frontier_ - 1;
  if (stop_flip_ > 0) e.last = std::min(e.last, stop_flip_ - 1);
  e.frame = graph::flips() - 1;
  return e;
}

bool KeySession::move(host::Move move, std::int64_t frame) {
  if (!history_ || !at_flip_ || travelling_ || frontier_ < 1) return false;
  const std::int64_t target = move_target(move, frame, extent()) + 1;  // the flip that shows it
  if (target == graph::flips()) return true;
  start_travel(target);
  return !travelling_;
}

// The run put back at the snapshot two frames or more before `target`, and
// the frames from there run unseen, the last two drawn.
void KeySession::start_travel(std::int64_t target) {
  const Snapshot *s = history_->before(std::max<std::int64_t>(1, target - 2));
  if (!s) return;
  if (s->flip != graph::flips()) {
    History::restore(*s);
    next_key_ = s->first_key;
    typed_frame_ = -1;
    from_history_ = s->flip < frontier_;
    resumed_at(s->mark);
  }
  if (s->flip != target) run_unseen_to(target, s->flip);  // else the start: both pages black
}

void KeySession::run_unseen_to(std::int64_t target, std::int64_t from) {
  travelling_ = true;
  target_ = target;
  graph::set_painting(from >= target - 2);
  host::set_unseen(true);
}

void KeySession::on_close() {
  host::hold_live_keys(false);
  host::set_unseen(false);
  graph::set_painting(true);
  const std::int64_t flips = graph::flips();
  quit_by_program_ = shown_without_flip_;
  last_frame_ = quit_by_program_ ? flips : (flips > 0 ? flips - 1 : 0);
  // Cut short at an earlier frame: the history up to the latest frame is the run.
  if (history_ && !quit_by_program_ && frontier_ > flips) last_frame_ = frontier_ - 1;
  if (history_) host::set_traveller(nullptr);
}

}  // namespace session
