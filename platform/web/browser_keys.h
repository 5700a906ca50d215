// Browser key presses to PC key words, by the PC key policy
// (platform/keyboard/key_policy.h): the page passes each keydown's KeyboardEvent.code
// (the key's place), the character its key text types, and the modifiers.
#pragma once

#include <cstdint>

#include "platform/host/study_keys.h"
#include "platform/keyboard/key_policy.h"

namespace web {

// The modifier bits the page passes; kRepeat marks a key held down.
constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4, kAltGraph = 8, kMeta = 16, kRepeat = 32;

// What the program tells the page about a keydown, as bits: the page keeps
// the key from the browser, shows or hides the overlay, starts a tone (the
// full buffer lost the key); the key was one of the study tools'.
constexpr int kKeepFromBrowser = 1, kToggleOverlay = 2, kBeep = 4, kStudyKey = 8;

// The place a KeyboardEvent.code names; none for a code not known here.
keys::Place place_of(const char *code);

struct KeyDown {
  int word;           // the word for the buffer, -1 for none
  bool keep_from_browser;  // the page takes the key: the browser's own action is prevented
  host::StudyAction study = host::StudyAction::none;  // a study tools' key (then no word)
};

// One keydown. `code_point` is the Unicode character of the event's key text
// (0 when the text is not one character, as for "ArrowUp" or "Dead"). The
// study tools' keys (platform/host/study_keys.h) are the page's. F11, F12,
// Meta chords, the break keys and what is no PC key stay the browser's; Ctrl
// and Alt with a character key type their word and keep the browser's action
// as well.
KeyDown key_down(const char *code, std::uint32_t code_point, unsigned modifiers);

}  // namespace web
