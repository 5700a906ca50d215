// Any bytes as a replay key script. A script is either accepted as a timeline
// that adds up, or refused with the token that is wrong and why; walking an
// accepted timeline gives each step's keys for exactly its frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tools/replay/key_script.h"

namespace {

void fail(const char *why) {
  std::fprintf(stderr, "key script: %s\n", why);
  std::abort();
}

constexpr std::int64_t kWalkedFrames = 4096;  // enough to cross many steps, cheap per input

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const replay::ScriptResult r = replay::parse_key_script(text);
  if (!r.ok) {
    if (r.bad_token.empty() || r.reason.empty()) fail("refused without naming the token and the reason");
    if (text.find(r.bad_token) == std::string_view::npos) fail("the refused token is not in the script");
    for (char c : r.bad_token)
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') fail("the refused token holds blank space");
    if (!r.timeline.steps.empty() || r.timeline.frames != 0) fail("a refused script left a timeline");
    return 0;
  }

  const replay::Timeline &t = r.timeline;
  std::int64_t sum = 0;
  for (const replay::Step &s : t.steps) {
    if (s.frames < 1 || s.frames > replay::kMaxFrames) fail("a step's frames out of range");
    if (s.keys.size() > 1000) fail("a group of more than 1000 keys");
    sum += s.frames;
  }
  if (sum != t.frames) fail("the steps' frames do not add up to the timeline's");
  if (t.frames > replay::kMaxFrames) fail("longer than the longest script");

  replay::TimelineCursor cursor(t);
  std::size_t step = 0;
  std::int64_t used = 0;
  const std::int64_t walk = t.frames < kWalkedFrames ? t.frames + 2 : kWalkedFrames;
  for (std::int64_t f = 0; f < walk; f++) {
    const auto &keys = cursor.next();
    while (step < t.steps.size() && used == t.steps[step].frames) {
      step++;
      used = 0;
    }
    if (step == t.steps.size()) {
      if (!keys.empty()) fail("keys past the timeline's end");
      continue;
    }
    if (keys != t.steps[step].keys) fail("the walk gives another step's keys");
    used++;
  }
  return 0;
}
