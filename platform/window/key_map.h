// Window key presses to PC key words, as the BIOS keyboard read gives them:
// a key that types a character gives that character (in the user's layout)
// with the scan code of the key's place on a US PC keyboard; a key without a
// character gives its scan code and character 0. The window's own keys never
// become key words.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

namespace window {

enum class Action { none, toggle_fullscreen, save_screenshot };

// What one event typed: key words for the buffer and a window action.
struct Typed {
  static constexpr int kMaxWords = 8;
  std::uint16_t words[kMaxWords];
  int count = 0;
  Action action = Action::none;

  void add(std::uint16_t word) {
    if (count < kMaxWords) words[count++] = word;
  }
};

// The scan code of a key's place on a US PC keyboard; 0 for none.
std::uint8_t pc_scan_code(SDL_Scancode scancode);

// The code page 437 character for a Unicode code point; 0 when it has none.
std::uint8_t cp437_char(std::uint32_t code_point);

// Pairs key presses with the text they type. A key that types a character
// reports the press first and the character in a text event after it; the
// reader keeps the press's scan code until then.
class KeyReader {
 public:
  Typed key_down(const SDL_Keysym &key, bool repeat);
  Typed text(const char *utf8);

 private:
  std::uint8_t pending_scan_ = 0;  // scan code of the key whose text is due
  bool swallow_text_ = false;      // the key's text is not a character here
};

}  // namespace window
