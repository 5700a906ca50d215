// Key words as a PC's BIOS delivers them (US layout): scan code in the high
// byte, character code in the low byte, 0 for keys without a character; and
// the one policy by which the window, the browser and the terminal turn a key
// press into such a word.
#pragma once

#include <stdint.h>

namespace keys {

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

// The code page 437 character for a Unicode code point; 0 when it has none.
uint8_t cp437_char(uint32_t code_point);

// A key's place on the keyboard, numbered as USB keyboards number their keys
// (the HID usage): SDL's scancodes and the browser's KeyboardEvent.code name
// the same places. A place's scan code is that of the same place on a US PC
// keyboard. Only the places the policy tells apart are named.
enum class Place : uint8_t {
  none = 0x00,  // not known: the key counts as the US key that types its character
  a = 0x04,
  z = 0x1D,
  digit1 = 0x1E,
  digit0 = 0x27,
  enter = 0x28,
  escape = 0x29,
  backspace = 0x2A,
  tab = 0x2B,
  space = 0x2C,
  slash = 0x38,
  f1 = 0x3A,
  f10 = 0x43,
  f11 = 0x44,
  f12 = 0x45,
  scroll_lock = 0x47,
  pause = 0x48,
  insert = 0x49,  // insert to up: the grey cursor block
  home = 0x4A,
  page_up = 0x4B,
  end = 0x4D,
  page_down = 0x4E,
  right = 0x4F,
  left = 0x50,
  up = 0x52,
  kp_divide = 0x54,
  kp_enter = 0x58,
  kp_1 = 0x59,  // kp_1 to kp_period: the keypad's digits and point
  kp_period = 0x63,
  non_us_backslash = 0x64,
};

// The scan code of a place; 0 for a place a PC keyboard lacks.
uint8_t scan_code(Place place);

struct Modifiers {
  bool shift, ctrl;
  bool alt;        // the Alt key that makes chords (the left one)
  bool alt_graph;  // AltGr: with it (or with Ctrl and Alt together) keys type characters
  bool ctrl_chord() const { return ctrl && !alt && !alt_graph; }
  bool alt_chord() const { return alt && !ctrl && !alt_graph; }
};

// What one key press gives.
struct Press {
  enum Kind : uint8_t {
    word,       // `value`, a word for the buffer
    character,  // the key types the character given: `value` is its word (0 when none was given)
    nothing,    // the PC's keyboard takes the key and gives no word
    foreign,    // not a key the PC reads: the back-end may leave it to its own use
    quit,       // Ctrl+C or Ctrl+Break: the break keys, which end the program
  };
  Kind kind;
  uint16_t value;
  bool chord;  // a character key held with Ctrl or Alt
};

// The policy: the key at `place`, held with `mods`, typing `ch` (code page
// 437; 0 for none). Words are stored as the PC's keyboard interrupt stores
// them: the grey cursor keys with character 0xE0, keypad Enter and slash
// with scan code 0xE0, F11 and F12 as 0x8500 and 0x8600 (the keyboard read
// of platform/keyboard/read_rule.h gives them as a program sees them).
Press press(Place place, Modifiers mods, uint8_t ch);

}  // namespace keys
