/*
 * Turns keys and their frame numbers into key script text made of waits, lone keys and braced
 * groups. add() gathers one frame's words until a later frame arrives; close_frame() then writes
 * them, or holds a lone key in a run that the next frames may lengthen. written_to_ is the last
 * frame accounted for, the held run included, and waits are measured from it. finish() writes out
 * what is held, and after it add() does nothing until restart().
 */
#include "session/key_log.h"

#include <algorithm>
#include <cstring>

namespace session {
namespace {

constexpr std::size_t kLineWidth = 72;
// Kept free for what finish() writes: the last wait and why it stopped.
constexpr std::size_t kFinishBytes = 256;
// The most one key token takes: "{", a name, "*1000000000", "}".
constexpr std::size_t kMaxTokenBytes = 1 + sizeof(replay::KeyName{}.text) + 11 + 1;

// Text put together in a buffer of a known size, without printf.
struct Line {
  char text[128] = {};
  std::size_t size = 0;
  // The parts must fit in the 128 bytes together with the terminator, which is copied each time so
  // that `text` can be passed on as a C string.
  Line &operator<<(const char *part) {
    const std::size_t n = std::strlen(part);
    std::memcpy(text + size, part, n + 1);
    size += n;
    return *this;
  }
  Line &operator<<(long long number) {
    size = static_cast<std::size_t>(replay::put_decimal(text + size, number) - text);
    return *this;
  }
};

}  // namespace

KeyLog::KeyLog(std::size_t capacity)
    : capacity_(std::clamp<std::size_t>(capacity, 2 * kFinishBytes, replay::kMaxScriptBytes)) {
  // Reserved in full at the start, so appending within the capacity does not reallocate.
  text_.reserve(capacity_);
}

void KeyLog::restart() {
  text_.clear();
  line_start_ = 0;
  written_to_ = 0;
  stop_frame_ = -1;
  finished_ = false;
  open_frame_ = 0;
  word_count_ = 0;
  beyond_ = 0;
  run_word_ = 0;
  run_frames_ = 0;
}

void KeyLog::add(std::int64_t frame, std::uint16_t word) {
  if (finished_ || stopped()) return;
  // Keys typed before the first frame count as frame 1's.
  if (frame < 1) frame = 1;
  if (frame > replay::kMaxFrames) {
    // Closing the open frame may itself run out of room; that earlier stop then stands.
    if (open_frame_) close_frame();
    if (!stopped()) stop_at(replay::kMaxFrames, false);
    return;
  }
  if (open_frame_ && frame > open_frame_) close_frame();
  if (stopped()) return;
  if (!open_frame_) open_frame_ = frame;
  if (word_count_ < replay::kMaxGroupKeys) {
    words_[word_count_++] = word;
  } else {
    beyond_++;
  }
}

std::string_view KeyLog::finish(std::int64_t last_frame) {
  if (finished_) return text_;
  last_frame = std::min(last_frame, replay::kMaxFrames);
  // Keys of a frame past the end are dropped.
  if (open_frame_ && open_frame_ <= last_frame) close_frame();
  open_frame_ = 0;
  finished_ = true;
  if (stopped()) last_frame = std::min(last_frame, stop_frame_);
  // The held run belongs to frames up to written_to_, so it has to precede the final wait.
  flush_run();
  if (last_frame > written_to_) put_wait(last_frame - written_to_);
  if (text_.size() > line_start_) {
    text_ += '\n';
    line_start_ = text_.size();
  }
  if (stopped()) {
    Line why;
    why << "the recording stops at frame " << static_cast<long long>(stop_frame_) << ": " << why_stopped();
    put_comment_line(why.text);
  }
  return text_;
}

// The keys of the open frame go into the text, after a wait for the frames
// before it that had none.
void KeyLog::close_frame() {
  const std::int64_t frame = open_frame_;
  // Frame 10 after frame 4 gives a gap of 5, for frames 5 to 9.
  const std::int64_t gap = frame - written_to_ - 1;
  open_frame_ = 0;
  const int count = word_count_;
  word_count_ = 0;
  const std::int64_t beyond = beyond_;
  beyond_ = 0;
  // Room is asked for the whole frame at once: the held run, the wait and each of its keys, plus a
  // line's width. Without it the frame is left out entirely and the recording ends one frame
  // earlier, never halfway through a group.
  if (!room_for(2 * kMaxTokenBytes + static_cast<std::size_t>(count) * kMaxTokenBytes + kLineWidth)) {
    stop_at(frame - 1, true);
    return;
  }
  if (gap > 0) {
    flush_run();
    put_wait(gap);
  }
  // A lone key stands for one frame, so the same key in frames 5, 6 and 7 becomes a single token
  // ending in *3.
  if (count == 1 && beyond == 0) {
    if (run_frames_ > 0 && run_word_ != words_[0]) flush_run();
    run_word_ = words_[0];
    run_frames_++;
    written_to_ = frame;
    return;
  }
  flush_run();
  // Inside braces the count means the same frame instead: words a, a, b give "{a*2" and "b}".
  for (int i = 0; i < count;) {
    int j = i;
    while (j < count && words_[j] == words_[i]) j++;
    put_key(words_[i], j - i, i == 0 ? "{" : "", j == count ? "}" : "");
    i = j;
  }
  written_to_ = frame;
  if (beyond > 0) {
    Line note;
    note << "frame " << static_cast<long long>(frame) << ": " << static_cast<long long>(beyond)
         << " more keys typed before it, lost to the full buffer";
    put_comment_line(note.text);
  }
}

// written_to_ moved on as each frame joined the run, so it is not touched here.
void KeyLog::flush_run() {
  if (run_frames_ == 0) return;
  put_key(run_word_, run_frames_, "", "");
  run_frames_ = 0;
}

void KeyLog::put_wait(std::int64_t frames) {
  Line token;
  token << "wait:" << static_cast<long long>(frames);
  put_token(token.text);
  written_to_ += frames;
}

void KeyLog::put_key(std::uint16_t word, std::int64_t count, const char *before, const char *after) {
  replay::KeyName name = replay::key_name(word);
  auto form = [&] {
    Line token;
    token << before << name.text;
    if (count > 1) token << "*" << static_cast<long long>(count);
    token << after;
    return token;
  };
  Line token = form();
  // A line that begins with '#' is a comment: there the key is its raw word.
  const bool line_begins = text_.size() == line_start_ || text_.size() - line_start_ + 1 + token.size > kLineWidth;
  // line_begins repeats the wrapping test of put_token(), because the name must be settled before
  // the token is placed; the two tests have to change together.
  if (token.text[0] == '#' && line_begins) {
    name.text[0] = '0';
    name.text[1] = 'x';
    replay::put_hex(name.text + 2, word, 4, true);
    token = form();
  }
  put_token(std::string_view(token.text, token.size));
}

void KeyLog::put_token(std::string_view token) {
  if (text_.size() > line_start_) {
    // The 1 is the space between: after 68 characters a token of 3 fills the line to 72, and one
    // of 4 goes to the next line.
    if (text_.size() - line_start_ + 1 + token.size() > kLineWidth) {
      text_ += '\n';
      line_start_ = text_.size();
    } else {
      text_ += ' ';
    }
  }
  text_ += token;
}

void KeyLog::put_comment_line(std::string_view text) {
  if (text_.size() > line_start_) text_ += '\n';
  text_ += "# ";
  text_ += text;
  text_ += '\n';
  // The next token finds an empty line and so gets no space before it.
  line_start_ = text_.size();
}

bool KeyLog::room_for(std::size_t bytes) { return text_.size() + bytes + kFinishBytes <= capacity_; }

void KeyLog::stop_at(std::int64_t frame, bool full) {
  // Frames already accounted for cannot be taken back, so the stop is never put before
  // written_to_.
  stop_frame_ = std::max(frame, written_to_);
  Line why;
  if (!full) {
    why << "a key script holds no more frames";
  } else if (capacity_ % (1u << 20) == 0) {
    // A capacity of 4194304 is shown as 4 MiB; one that is not a whole number of MiB is given in
    // bytes.
    why << "the recording holds at most " << static_cast<long long>(capacity_ >> 20) << " MiB";
  } else {
    why << "the recording holds at most " << static_cast<long long>(capacity_) << " bytes";
  }
  std::memcpy(why_stopped_, why.text, why.size + 1);
}

}  // namespace session
