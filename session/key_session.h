// The keys of a live run: recorded as they are typed, and a key script
// played at its frames. Platform-neutral, for every display that types keys
// (window, terminal, browser).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/hooks.h"
#include "platform/host/travel.h"
#include "session/key_script.h"
#include "session/history.h"
#include "session/key_log.h"

namespace session {

// The first line of a recording of `frames` frames: what made it, on which
// display, at which pace (0: unpaced).
std::string first_line(const char *display, int fps, std::int64_t frames);

// The frame a move leads to from the frame shown, within the history's
// extent; `typed` is the frame number of Move::to_frame.
std::int64_t move_target(host::Move move, std::int64_t typed, const host::Extent &extent);

// A snapshot every kHistoryInterval frames, at most kHistorySnapshots of
// them, and at most kHistoryKeys keys.
inline constexpr std::int64_t kHistoryInterval = 64;
inline constexpr std::size_t kHistorySnapshots = 20'000;
inline constexpr std::size_t kHistoryKeys = 1u << 20;

// Watches the run. A script plays as egascene-replay types it: each frame's
// keys at the flip that starts the frame, before its key step; meanwhile the
// user's keys are ignored but Esc, which ends the run. Also tells how the
// run ended: by the program's own quit in its last frame (the Esc frame), or
// cut short (the window closed, a stop signal, a script played to its end
// with nothing after) after its last complete frame.
//
// With a history kept, the study keys' moves take the run to any frame
// reached so far (host/travel.h). Stepping on from an earlier frame follows
// the keys it had; resuming there, or typing a key for the program, is a
// branch: the frames after it are forgotten, from the history and from the
// recording, and the run goes on from there with the user's keys.
class KeySession : public graph::Hooks, public host::Traveller {
 public:
  KeySession() = default;
  KeySession(const KeySession &) = delete;
  KeySession &operator=(const KeySession &) = delete;
  ~KeySession();
  void record(KeyLog *log) { log_ = log; }
  // `script` has been checked and outlives the run; `frames` is its length.
  // When it has been played, the run goes on under the user's keys, or ends
  // with `then_quit`.
  void play(std::string_view script, std::int64_t frames, bool then_quit);
  // Keeps the history, from the frame about to begin on (the run's first,
  // before it starts); false when the memory for it cannot be had.
  bool keep_history(std::int64_t interval = kHistoryInterval, std::size_t snapshots = kHistorySnapshots,
                    std::size_t keys = kHistoryKeys);
  // The run goes unseen to `frame` first and holds there (the display's
  // gate paused).
  void seek_at_start(std::int64_t frame) { seek_ = frame; }
  const History *history() const { return history_.get(); }

  void on_show(int page, bool flip) override;
  void on_key(std::uint16_t word, bool kept, std::int64_t frame) override;
  void on_close() override;

  bool move(host::Move move, std::int64_t frame) override;
  void keys_due(std::int64_t frame) override;
  void released(bool resumed) override;
  host::Extent extent() const override;

  // After on_close.
  bool quit_by_program() const { return quit_by_program_; }
  std::int64_t last_frame() const { return last_frame_; }

 protected:
  // The script's last frame has been played and the user's keys act again.
  virtual void played() {}
  // The latest flip reached (flips up to it are the history's).
  std::int64_t frontier() const { return frontier_; }
  // What a subclass keeps in each snapshot, and is given back when the run
  // is put back at one; a branch forgets the frames after the one shown.
  virtual std::int64_t snapshot_mark() const { return 0; }
  virtual void resumed_at(std::int64_t /*mark*/) {}
  virtual void branched() {}

 private:
  void type_history_keys(std::int64_t frame);
  void branch(std::int64_t flip, bool keep_typed);
  void start_travel(std::int64_t target);
  void run_unseen_to(std::int64_t target, std::int64_t from);

  KeyLog *log_ = nullptr;
  std::optional<replay::ScriptCursor> script_;
  std::int64_t script_frames_ = 0;
  bool playing_ = false;
  bool then_quit_ = false;
  bool shown_without_flip_ = false;  // only the program's quit shows a page so
  bool quit_by_program_ = false;
  std::int64_t last_frame_ = 0;

  std::unique_ptr<History> history_;
  std::int64_t frontier_ = 0;
  std::int64_t seek_ = -1;          // a frame to go to at the start
  std::int64_t stop_flip_ = -1;     // the history holds no keys from this frame on
  bool at_flip_ = false;            // the last page shown came by a flip
  bool travelling_ = false;         // running unseen to target_
  std::int64_t target_ = 0;
  bool from_history_ = false;       // this frame's keys are typed from the history
  std::int64_t typed_frame_ = -1;   // the last frame whose keys were typed from it
  std::int64_t next_key_ = 0;       // the history's next key to type
  bool typing_ = false;             // typing from the history: not recorded again
  std::int64_t early_frame_ = -1;   // keys typed before this frame's flip
  EarlyKeys early_;
};

}  // namespace session
