// The keys of a live run: recorded as they are typed, and a key script
// played at its frames. Platform-neutral, for every display that types keys
// (window, terminal, browser).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/hooks.h"
#include "session/key_script.h"
#include "session/key_log.h"

namespace session {

// The first line of a recording of `frames` frames: what made it, on which
// display, at which pace (0: unpaced).
std::string first_line(const char *display, int fps, std::int64_t frames);

// Watches the run. A script plays as egascene-replay types it: each frame's
// keys at the flip that starts the frame, before its key step; meanwhile the
// user's keys are ignored but Esc, which ends the run. Also tells how the
// run ended: by the program's own quit in its last frame (the Esc frame), or
// cut short (the window closed, a stop signal, a script played to its end
// with nothing after) after its last complete frame.
class KeySession : public graph::Hooks {
 public:
  void record(KeyLog *log) { log_ = log; }
  // `script` has been checked and outlives the run; `frames` is its length.
  // When it has been played, the run goes on under the user's keys, or ends
  // with `then_quit`.
  void play(std::string_view script, std::int64_t frames, bool then_quit);

  void on_show(int page, bool flip) override;
  void on_key(std::uint16_t word, bool kept, std::int64_t frame) override;
  void on_close() override;

  // After on_close.
  bool quit_by_program() const { return quit_by_program_; }
  std::int64_t last_frame() const { return last_frame_; }

 protected:
  // The script's last frame has been played and the user's keys act again.
  virtual void played() {}

 private:
  KeyLog *log_ = nullptr;
  std::optional<replay::ScriptCursor> script_;
  std::int64_t script_frames_ = 0;
  bool playing_ = false;
  bool then_quit_ = false;
  bool shown_without_flip_ = false;  // only the program's quit shows a page so
  bool quit_by_program_ = false;
  std::int64_t last_frame_ = 0;
};

}  // namespace session
