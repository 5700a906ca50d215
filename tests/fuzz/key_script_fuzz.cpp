// Any bytes as a replay key script. A script is either accepted with a length
// that its steps add up to, or refused with the token that is wrong (its
// start, as written; a recording's count of frames, blanks and all, on the
// first line), its line and why; walking an accepted script gives each
// step's keys for exactly its frames, never more keys than the buffer holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "session/key_script.h"

namespace {

void fail(const char *why) {
  std::fprintf(stderr, "key script: %s\n", why);
  std::abort();
}

constexpr std::int64_t kWalkedFrames = 4096;  // enough to cross many steps, cheap per input

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const replay::ScriptCheck r = replay::check_key_script(text);
  if (!r.ok) {
    if (r.reason.empty()) fail("refused without a reason");
    if (r.bad_token_size == 0) {
      // Only the whole script's fault names no token: a recording whose first
      // line gives another length than its keys make.
      if (!r.bad_token.empty() || r.line != 1) fail("refused without naming the token, past the first line");
    } else {
      if (r.bad_token.empty()) fail("refused without naming the token");
      if (r.bad_token.size() > replay::kShownTokenBytes || r.bad_token_size < r.bad_token.size())
        fail("the refused token is not cut to its start");
      const std::size_t at = text.find(r.bad_token);
      if (at == std::string_view::npos) fail("the refused token is not in the script");
      if (r.in_first_line && r.line != 1) fail("a recording's count refused off the first line");
      for (char c : r.bad_token)
        if (is_space(c) && (!r.in_first_line || c == '\n')) fail("the refused token holds blank space");
    }
    std::int64_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (r.line < 1 || r.line > lines) fail("the refused token's line is not in the script");
    for (char c : replay::describe(r))
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) fail("an unprintable byte in the error");
    return 0;
  }
  if (r.frames > replay::kMaxFrames) fail("longer than the longest script");

  std::int64_t sum = 0;
  replay::Step previous;
  bool first = true;
  replay::StepReader steps(text);
  for (replay::Step s; steps.next(&s);) {
    if (s.frames < 1 || s.frames > replay::kMaxFrames) fail("a step's frames out of range");
    if (s.key_count < 0 || s.key_count > replay::kBufferKeys) fail("a step keeps more keys than the buffer holds");
    if (s.lost < 0 || s.key_count + s.lost > replay::kMaxGroupKeys) fail("a group of more than 1000 keys");
    if (s.lost > 0 && s.key_count != replay::kBufferKeys) fail("keys lost before the buffer was full");
    if (!first && previous.same_keys(s) && previous.lost == s.lost) fail("neighbouring steps with the same keys not joined");
    sum += s.frames;
    previous = s;
    first = false;
  }
  if (sum != r.frames) fail("the steps' frames do not add up to the script's");

  // The cursor against the steps, frame by frame.
  replay::ScriptCursor cursor(text);
  replay::StepReader again(text);
  replay::Step step;
  std::int64_t left = 0;
  bool more = true;
  const std::int64_t walk = r.frames < kWalkedFrames ? r.frames + 2 : kWalkedFrames;
  for (std::int64_t f = 0; f < walk; f++) {
    const replay::Step &keys = cursor.next();
    while (more && left == 0) {
      more = again.next(&step);
      left = more ? step.frames : 0;
    }
    if (!more) {
      if (keys.key_count != 0) fail("keys past the script's end");
      continue;
    }
    if (!keys.same_keys(step)) fail("the walk gives another step's keys");
    left--;
  }
  return 0;
}
