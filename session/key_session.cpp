#include "session/key_session.h"

#include "platform/host/host.h"

namespace session {

std::string first_line(const char *display, int fps, std::int64_t frames) {
  const std::string pace = fps > 0 ? replay::decimal(fps) + (fps == 1 ? " frame" : " frames") + " per second" : "unpaced";
  return "# egascene " EGASCENE_VERSION " recording, display " + std::string(*display ? display : "unknown") + ", " +
         pace + ", " + replay::decimal(frames) + (frames == 1 ? " frame\n" : " frames\n");
}

void KeySession::play(std::string_view script, std::int64_t frames, bool then_quit) {
  script_.emplace(script);
  script_frames_ = frames;
  then_quit_ = then_quit;
  playing_ = true;
  host::hold_live_keys(true);
}

void KeySession::on_show(int, bool flip) {
  if (!flip) {
    if (graph::flips() > 0) shown_without_flip_ = true;
    return;
  }
  shown_without_flip_ = false;
  if (!playing_) return;
  if (graph::flips() > script_frames_) {
    playing_ = false;
    host::hold_live_keys(false);
    if (then_quit_) host::request_quit();
    played();
    return;
  }
  const replay::Step &keys = script_->next();
  for (int i = 0; i < keys.key_count; i++) host::type_script_key(keys.keys[i]);
}

void KeySession::on_key(std::uint16_t word, bool, std::int64_t frame) {
  if (log_) log_->add(frame, word);
}

void KeySession::on_close() {
  host::hold_live_keys(false);
  const std::int64_t flips = graph::flips();
  quit_by_program_ = shown_without_flip_;
  last_frame_ = quit_by_program_ ? flips : (flips > 0 ? flips - 1 : 0);
}

}  // namespace session
