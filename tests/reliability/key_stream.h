// Seeded random key streams for the soak: every key of the table in both of
// its forms (the character and the key without one), keys that do nothing,
// characters 128 to 255, the zero word, and bursts beyond the buffer. Esc is
// left out; a run ends by its frame limit.
#pragma once

#include <cstdint>
#include <random>

#include "platform/keyboard/read_rule.h"
#include "platform/keyboard/key_policy.h"

namespace reliability {

class KeyStream {
 public:
  static constexpr int kMaxBurst = 40;

  explicit KeyStream(std::uint32_t seed) : rng_(seed) {}

  // The words to type before the next frame, into `out` (kMaxBurst slots);
  // returns how many.
  int next_frame(std::uint16_t *out) {
    int roll = pick(100);
    if (roll < 55) return 0;
    int n = roll < 93 ? 1 : 16 + pick(kMaxBurst - 15);
    for (int i = 0; i < n; i++) out[i] = word();
    return n;
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

  std::uint16_t word() {
    // The table's codes other than Esc (27).
    static constexpr std::uint8_t kCodes[] = {32, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 72, 75, 77, 80};
    int kind = pick(100);
    if (kind < 30) return static_cast<std::uint16_t>(kCodes[pick(sizeof kCodes)] << 8);  // F1, arrows, ...
    if (kind < 55) return keys::key_word_for_char(kCodes[pick(sizeof kCodes)]);     // ; < = ... H K M P
    if (kind < 70) {                                                                    // lower case, digits, ...
      std::uint8_t c = static_cast<std::uint8_t>(0x21 + pick(0x7F - 0x21));
      return keys::key_word_for_char(c);
    }
    if (kind < 85) return not_esc(static_cast<std::uint16_t>(pick(256) << 8 | (128 + pick(128))));  // 128 to 255
    if (kind < 90) return 0;                                                                         // the zero word
    return not_esc(static_cast<std::uint16_t>(rng_()));                                             // any other word
  }

  // A word that the keyboard read gives as Esc (0x1BE0 reads as 0x1B00)
  // would end the run: it becomes Space.
  static std::uint16_t not_esc(std::uint16_t w) {
    std::int32_t read = keys::read_word(w);
    int code = read < 0 ? 0 : (read & 0xFF) ? (read & 0xFF) : read >> 8;
    return code == 27 ? keys::kSpace : w;
  }

  std::mt19937 rng_;
};

}  // namespace reliability
