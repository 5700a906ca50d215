// The full-buffer beep. A PC's keyboard handler beeps when a key comes while
// its buffer is full and the key is lost; so do the displays here, each in its
// own way (a tone, the terminal's bell, the page's audio). The rule is this
// one, for all of them.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

class BeepRule {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kTone = std::chrono::milliseconds(100);
  static constexpr int kToneHz = 880;

  explicit BeepRule(bool enabled) : enabled_(enabled) {}
  // A key word typed: `stored` false when the full buffer lost it. True when
  // a tone should start now: a lost key beeps unless the beep is off, and a
  // key lost while the tone still sounds adds none: a held key on a full
  // buffer gives a train of 100 ms tones, one as each ends, never two at once.
  bool typed(bool stored, Clock::time_point now);

  // EGASCENE_BEEP (its catalogue row): "on" (or unset, or empty) or "off".
  // Anything else is on, and then *invalid is the value.
  static bool enabled_from_environment(const char **invalid = nullptr);

 private:
  bool enabled_;
  bool sounded_ = false;
  Clock::time_point tone_end_{};
};

// One tone as 16-bit mono samples at `rate` per second, a soft square wave
// that starts and ends at zero; `count` samples are written.
void tone_samples(std::int16_t *out, int count, int rate);
inline constexpr int tone_sample_count(int rate) {
  return static_cast<int>(static_cast<long long>(rate) * BeepRule::kTone.count() / 1000);
}

}  // namespace host
