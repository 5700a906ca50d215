// How the PC's BIOS keyboard functions 1 (is a key waiting) and 0 (take it)
// read the buffer. The keyboard interrupt stores words for keys that only
// the enhanced keyboard has, and those two functions, made for the older
// keyboard, do not hand every such word back unchanged: they pass over the
// keys the older keyboard lacks and give the grey keys the words of their
// twins. The buffer holds words as stored; every read goes through here.
#pragma once

#include <stdint.h>

namespace keys {

// The word a read gives for the stored word at the head of the buffer, or -1
// when the read passes over it (takes it out and looks at the next).
constexpr int32_t read_word(uint16_t stored) {
  const uint8_t scan = stored >> 8, ch = stored & 0xFF;
  // Keypad Enter and keypad slash: the main keyboard's Enter and slash.
  if (scan == 0xE0) return (ch == 0x0A || ch == 0x0D ? 0x1C00 : 0x3500) | ch;
  // F11, F12 and the other keys or chords the older keyboard lacks.
  if (scan > 0x84 || (ch == 0xF0 && scan != 0)) return -1;
  // A grey key (the cursor block): the word of its keypad twin.
  if (ch == 0xE0 && scan != 0) return stored & 0xFF00;
  return stored;
}

}  // namespace keys
