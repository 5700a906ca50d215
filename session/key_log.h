// The keys of a live run as a key script, written as they are typed: every
// key word with the frame whose key step first sees it, kept or dropped by
// the full buffer (a replay drops it the same way). Frames without keys
// become wait:K, keys typed before one frame a {...} group, one key on
// consecutive frames NAME*K. The text stays within a capacity reserved at
// the start, so that a key typed during the run never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/key_script.h"

namespace session {

class KeyLog {
 public:
  // The most text the script may take; at most replay::kMaxScriptBytes, the
  // longest script the replay tool reads.
  explicit KeyLog(std::size_t capacity = replay::kMaxScriptBytes);

  // `frame` from 1, never less than that of the key before.
  void add(std::int64_t frame, std::uint16_t word);
  // Empty again, as new, in the capacity it has.
  void restart();

  // The script of frames 1 to `last_frame`, which is at least the frame
  // before that of the newest key: keys of later frames are left out. Once:
  // nothing is added afterwards.
  std::string_view finish(std::int64_t last_frame);

  // The text so far: it only grows (finish adds its end), so that what was
  // written of it stays its start.
  std::string_view text() const { return text_; }

  // After finish: the script's length in frames (last_frame, or where the
  // recording had to stop).
  std::int64_t frames() const { return written_to_; }
  // True when the recording stopped before the run's end: the text reached
  // its capacity, or the run the longest script.
  bool stopped() const { return stop_frame_ >= 0; }
  // When stopped: which limit it reached ("the recording holds at most 1 MiB").
  const char *why_stopped() const { return why_stopped_; }

 private:
  void close_frame();
  void flush_run();
  void put_wait(std::int64_t frames);
  void put_key(std::uint16_t word, std::int64_t count, const char *before, const char *after);
  void put_token(std::string_view token);
  void put_comment_line(std::string_view text);
  bool room_for(std::size_t bytes);
  // `full`: the text reached its capacity, else the run the longest script.
  void stop_at(std::int64_t frame, bool full);

  std::string text_;
  std::size_t capacity_;
  std::size_t line_start_ = 0;
  std::int64_t written_to_ = 0;  // frames 1 to this are in the text
  std::int64_t stop_frame_ = -1;  // when stopped: the last frame recorded
  char why_stopped_[64] = {};
  bool finished_ = false;

  // The frame whose keys are still coming.
  std::int64_t open_frame_ = 0;  // 0: none
  std::uint16_t words_[replay::kMaxGroupKeys];
  int word_count_ = 0;
  std::int64_t beyond_ = 0;  // typed past the most a group holds

  // One key on each of consecutive frames ending at written_to_, not yet in
  // the text.
  std::uint16_t run_word_ = 0;
  std::int64_t run_frames_ = 0;
};

}  // namespace session
