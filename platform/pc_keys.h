// Key words as a PC's BIOS delivers them (US layout): scan code in the high
// byte, character code in the low byte, 0 for keys without a character.
#pragma once

#include <stdint.h>

namespace pc_keys {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kSpace = 0x3920;
constexpr uint16_t kF1 = 0x3B00;  // F1 to F10 are 0x3B00 to 0x4400
constexpr uint16_t kF10 = 0x4400;
constexpr uint16_t kHome = 0x4700;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kPgUp = 0x4900;
constexpr uint16_t kLeft = 0x4B00;
constexpr uint16_t kRight = 0x4D00;
constexpr uint16_t kEnd = 0x4F00;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kPgDn = 0x5100;
constexpr uint16_t kIns = 0x5200;
constexpr uint16_t kDel = 0x5300;

constexpr uint16_t function_key(int n) { return (uint16_t)((0x3A + n) << 8); }  // n = 1..10

// The scan code of the key that types `c` on a US keyboard (with Shift or
// Ctrl where needed); 0 when no key types it.
uint8_t scan_code_for_char(uint8_t c);

// The key word for typing `c`: its scan code and `c` itself.
inline uint16_t key_word_for_char(uint8_t c) {
  return (uint16_t)((scan_code_for_char(c) << 8) | c);
}

}  // namespace pc_keys
