#include "platform/window/key_map.h"

#include "platform/host/study_keys.h"

namespace window {
namespace {

using keys::Place;
using keys::Press;

keys::Modifiers modifiers_of(std::uint16_t mod) {
  return keys::Modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0,
                            (mod & (KMOD_RALT | KMOD_MODE)) != 0};
}

// SDL's scancodes are the USB numbers of the places.
Place place_of(SDL_Scancode sc) { return sc > 0 && sc < 0x100 ? static_cast<Place>(sc) : Place::none; }

// The character of a key (unshifted, in the user's layout), as code page 437.
std::uint8_t key_character(SDL_Keycode key) {
  bool character = (key & SDLK_SCANCODE_MASK) == 0 && key >= 0x20 && key != 0x7F;
  return character ? keys::cp437_char(static_cast<std::uint32_t>(key)) : 0;
}

// Decodes one UTF-8 code point at `s`, moving `s` past it; 0xFFFD for a
// malformed sequence.
std::uint32_t next_code_point(const unsigned char *&s) {
  unsigned char c = *s++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  std::uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; i++) {
    if ((*s & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (*s++ & 0x3F);
  }
  return cp;
}

}  // namespace

Typed KeyReader::key_down(const SDL_Keysym &key, bool repeat) {
  Typed t;
  pending_ = Place::none;
  swallow_text_ = false;
  const keys::Modifiers m = modifiers_of(key.mod);
  const SDL_Scancode sc = key.scancode;

  if (host::StudyAction a = host::study_action(place_of(sc), m); a != host::StudyAction::none) {
    t.study = host::study_press(a, repeat);
    swallow_text_ = true;
    return t;
  }
  bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12 || (enter && m.alt_chord())) {
    // Held, they would toggle and save again and again.
    if (!repeat)
      t.action = sc != SDL_SCANCODE_F12 ? Action::toggle_fullscreen
                 : m.shift              ? Action::save_square_screenshot
                                        : Action::save_screenshot;
    swallow_text_ = true;
    return t;
  }
  // With NumLock on (Shift inverts it) the keypad's digits come as text.
  bool keypad_digit = sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD;
  if (keypad_digit && ((key.mod & KMOD_NUM) != 0) != m.shift) {
    pending_ = place_of(sc);
    return t;
  }
  const std::uint8_t ch = key_character(key.sym);
  const Press p = keys::press(place_of(sc), m, ch);
  switch (p.kind) {
    case Press::character: pending_ = place_of(sc); return t;  // the character follows as text
    case Press::word: t.add(p.value); break;
    case Press::quit: t.action = Action::quit; break;
    case Press::nothing: case Press::foreign: break;
  }
  swallow_text_ = ch != 0;  // Space's text, or the letter of Alt+letter
  return t;
}

Typed KeyReader::text(const char *utf8) {
  Typed t;
  if (swallow_text_) {
    swallow_text_ = false;
    pending_ = Place::none;
    return t;
  }
  // Text with no key press of its own (an input method) counts as typed on
  // the US keys that type it.
  const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8);
  while (*s) {
    std::uint8_t c = keys::cp437_char(next_code_point(s));
    if (c == 0) continue;
    const Press p = keys::press(pending_, keys::Modifiers{}, c);
    pending_ = Place::none;
    if (p.kind == Press::character) t.add(p.value);
  }
  pending_ = Place::none;
  return t;
}

}  // namespace window
