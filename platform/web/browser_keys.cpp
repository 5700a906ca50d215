/*
 * Turns a browser keydown into a word for the program, a study action or neither, and says whether
 * the page keeps the key from the browser. key_down() finds the key's place with place_of(), then
 * lets the first check that applies decide, with the shared key policy last. Nothing is remembered
 * between calls.
 */
#include "platform/web/browser_keys.h"

#include <cstring>

namespace web {
namespace {

using keys::Place;
using keys::Press;

struct Code {
  const char *name;
  std::uint8_t place;  // USB number
};

// KeyboardEvent.code names of the places a PC keyboard has, and the USB
// number of each (KeyA to KeyZ and Digit1 to Digit0 are counted, not listed).
constexpr Code kCodes[] = {
    {"Enter", 0x28}, {"Escape", 0x29}, {"Backspace", 0x2A}, {"Tab", 0x2B}, {"Space", 0x2C},
    {"Minus", 0x2D}, {"Equal", 0x2E}, {"BracketLeft", 0x2F}, {"BracketRight", 0x30}, {"Backslash", 0x31},
    {"Semicolon", 0x33}, {"Quote", 0x34}, {"Backquote", 0x35}, {"Comma", 0x36}, {"Period", 0x37},
    {"Slash", 0x38}, {"CapsLock", 0x39}, {"F1", 0x3A}, {"F2", 0x3B}, {"F3", 0x3C}, {"F4", 0x3D},
    {"F5", 0x3E}, {"F6", 0x3F}, {"F7", 0x40}, {"F8", 0x41}, {"F9", 0x42}, {"F10", 0x43}, {"F11", 0x44},
    {"F12", 0x45}, {"PrintScreen", 0x46}, {"ScrollLock", 0x47}, {"Pause", 0x48}, {"Insert", 0x49},
    {"Home", 0x4A}, {"PageUp", 0x4B}, {"Delete", 0x4C}, {"End", 0x4D}, {"PageDown", 0x4E},
    {"ArrowRight", 0x4F}, {"ArrowLeft", 0x50}, {"ArrowDown", 0x51}, {"ArrowUp", 0x52}, {"NumLock", 0x53},
    {"NumpadDivide", 0x54}, {"NumpadMultiply", 0x55}, {"NumpadSubtract", 0x56}, {"NumpadAdd", 0x57},
    {"NumpadEnter", 0x58}, {"Numpad1", 0x59}, {"Numpad2", 0x5A}, {"Numpad3", 0x5B}, {"Numpad4", 0x5C},
    {"Numpad5", 0x5D}, {"Numpad6", 0x5E}, {"Numpad7", 0x5F}, {"Numpad8", 0x60}, {"Numpad9", 0x61},
    {"Numpad0", 0x62}, {"NumpadDecimal", 0x63}, {"IntlBackslash", 0x64},
};

}  // namespace

Place place_of(const char *code) {
  // The tests run left to right, so code[4] is read only after code[3] proved to be a letter,
  // never past the end of a short name. "KeyC" gives Place::a + 2.
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
    return static_cast<Place>(static_cast<int>(Place::a) + (code[3] - 'A'));
  // The digit 0 comes after 9 in USB order: "Digit3" is digit1 + 2, "Digit0" is digit1 + 9.
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0)
    return static_cast<Place>(static_cast<int>(Place::digit1) + (code[5] == '0' ? 9 : code[5] - '1'));
  for (const Code &c : kCodes)
    if (std::strcmp(code, c.name) == 0) return static_cast<Place>(c.place);
  return Place::none;
}

KeyDown key_down(const char *code, std::uint32_t code_point, unsigned modifiers) {
  const KeyDown browsers{-1, false};
  const Place place = place_of(code);
  // Tested before the study keys, so Meta with one of them is still the browser's.
  if (modifiers & kMeta) return browsers;
  const keys::Modifiers m{(modifiers & kShift) != 0, (modifiers & kCtrl) != 0, (modifiers & kAlt) != 0,
                             (modifiers & kAltGraph) != 0};
  // Must precede the F11 and F12 test below, which would otherwise give study keys on those places
  // to the browser.
  if (host::StudyAction a = host::study_action(place, m); a != host::StudyAction::none) return {-1, true, a};
  if (place == Place::f11 || place == Place::f12) return browsers;
  const Press p = keys::press(place, m, keys::cp437_char(code_point));
  switch (p.kind) {
    case Press::word: return {p.value, !p.chord};
    case Press::character: return p.value ? KeyDown{p.value, true} : browsers;  // dead keys, characters CP437 lacks
    // No word, but unless it is a chord the key is still kept, so the browser does not act on it.
    case Press::nothing: return {-1, !p.chord};
    case Press::foreign:
    case Press::quit: break;  // Ctrl+C copies
  }
  return browsers;
}

}  // namespace web
