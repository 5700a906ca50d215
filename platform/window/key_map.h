// Window key presses to PC key words, by the PC key policy (platform/keyboard/key_policy.h):
// SDL's scancodes name the keys' places, and a key that types a character
// reports the press first and the character in a text event after it. The
// window's own keys never become key words.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

#include "platform/host/study_action.h"
#include "platform/keyboard/key_policy.h"

namespace window {

enum class Action {
  none,
  toggle_fullscreen,
  save_screenshot,
  save_square_screenshot,
  quit,
};

// What one event typed: key words for the buffer, a window action and a study
// tools' action (none of their keys is a key the program could read).
struct Typed {
  static constexpr int kMaxWords = 8;
  std::uint16_t words[kMaxWords];
  int count = 0;
  Action action = Action::none;
  host::StudyAction study = host::StudyAction::none;

  void add(std::uint16_t word) {
    if (count < kMaxWords) words[count++] = word;
  }
};

// Pairs key presses with the text they type: a key that types a character
// keeps its place until its text arrives.
class KeyReader {
 public:
  Typed key_down(const SDL_Keysym &key, bool repeat);
  Typed text(const char *utf8);

 private:
  keys::Place pending_ = keys::Place::none;  // the key whose text is due
  bool swallow_text_ = false;                      // the key's text is not a character here
};

}  // namespace window
