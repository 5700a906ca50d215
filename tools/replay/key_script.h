// The key script of the replay tool: text in, a timeline of frames out.
// A pure function with no side effects, so that it can be fuzzed on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

// `keys` are typed together just before each of `frames` consecutive frames.
struct Step {
  std::vector<std::uint16_t> keys;
  std::int64_t frames = 1;
  bool operator==(const Step &) const = default;
};

struct Timeline {
  std::vector<Step> steps;
  std::int64_t frames = 0;  // the sum of the steps' frames
};

struct ScriptResult {
  bool ok = false;
  Timeline timeline;       // when ok
  std::string bad_token;   // when not ok: the token as written
  std::string reason;      // when not ok: what is wrong with it
};

// The most frames one script (or one count in it) may ask for.
inline constexpr std::int64_t kMaxFrames = 1'000'000'000;

ScriptResult parse_key_script(std::string_view text);

// The key word of one key name ("Esc", "F1", "h", "0x011B"); false when the
// name is unknown.
bool key_word_for_name(std::string_view name, std::uint16_t *word);

// The key names key_word_for_name knows by name, space-separated, for the
// help ("Esc Space ... F1 ... F10"); characters and raw words not included.
std::string key_names();

// Walks a timeline frame by frame, from frame 1.
class TimelineCursor {
 public:
  explicit TimelineCursor(const Timeline &timeline) : timeline_(timeline) {}
  // The keys to type before the next frame; empty past the timeline's end.
  const std::vector<std::uint16_t> &next();

 private:
  const Timeline &timeline_;
  std::size_t step_ = 0;
  std::int64_t used_ = 0;  // frames of the current step already given
  std::vector<std::uint16_t> none_;
};

}  // namespace replay
