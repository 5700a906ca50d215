// Browser key presses, as the page passes them (KeyboardEvent.code, the
// character of the key text, the modifiers), to the word typed and whether
// the page keeps the key from the browser. The words follow the PC key
// policy (tests/key_policy_test.cpp); here, how the browser's keys reach it.
#include "platform/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keys::Place;

struct PlaceCase {
  const char *code;
  int place;  // USB number
};

TEST(BrowserCodes, NameTheUsbPlaces) {
  const PlaceCase cases[] = {
      {"KeyA", 0x04}, {"KeyZ", 0x1D}, {"Digit1", 0x1E}, {"Digit0", 0x27}, {"Enter", 0x28}, {"Semicolon", 0x33},
      {"F1", 0x3A}, {"F12", 0x45}, {"Pause", 0x48}, {"ArrowUp", 0x52}, {"NumpadDivide", 0x54},
      {"NumpadEnter", 0x58}, {"Numpad8", 0x60}, {"NumpadDecimal", 0x63}, {"IntlBackslash", 0x64},
      // Not a place a PC keyboard has, or no code at all.
      {"IntlRo", 0}, {"ShiftLeft", 0}, {"KeyAB", 0}, {"Key", 0}, {"Digit", 0}, {"", 0},
  };
  for (const PlaceCase &c : cases) EXPECT_EQ(static_cast<int>(web::place_of(c.code)), c.place) << c.code;
}

struct KeyCase {
  const char *rule;
  const char *code;
  const char *key;    // the event's key text, UTF-8
  const char *mods;   // S Shift, C Ctrl, A Alt, G AltGraph, M Meta
  int word;           // -1: none
  bool keep = true;   // the browser's own action prevented
  host::StudyAction study = host::StudyAction::none;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.rule; }

// The code point of a key text of one character; 0 for names like "ArrowUp".
std::uint32_t code_point_of(const char *key) {
  const auto *s = reinterpret_cast<const unsigned char *>(key);
  if (s[0] < 0x80) return s[0] && !s[1] ? s[0] : 0;
  int extra = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : 1;
  std::uint32_t cp = s[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; i++) cp = (cp << 6) | (s[i] & 0x3F);
  return s[extra + 1] ? 0 : cp;
}

unsigned modifiers_of(const char *m) {
  std::string s = m;
  auto has = [&s](char c) { return s.find(c) != std::string::npos; };
  return (has('S') ? web::kShift : 0) | (has('C') ? web::kCtrl : 0) | (has('A') ? web::kAlt : 0) |
         (has('G') ? web::kAltGraph : 0) | (has('M') ? web::kMeta : 0);
}

const KeyCase kCases[] = {
    {"Letter", "KeyK", "k", "", 0x256B},
    {"Capital", "KeyK", "K", "S", 0x254B},
    {"ShiftedDigit", "Digit2", "@", "S", 0x0340},
    {"LayoutsCharacterAtAUsPlace", "KeyQ", "a", "", 0x1061},
    {"CodePage437Letter", "Semicolon", "\xC3\xB6", "", 0x2794},
    {"CharacterFromAKeyAPcLacks", "IntlRo", "\\", "", 0x2B5C},
    {"Esc", "Escape", "Escape", "", 0x011B},
    {"F1", "F1", "F1", "", 0x3B00},
    {"F10", "F10", "F10", "", 0x4400},
    {"ShiftF1", "F1", "F1", "S", 0x5400},
    {"CtrlF1", "F1", "F1", "C", 0x5E00},
    {"AltF1", "F1", "F1", "A", 0x6800},
    {"GreyLeft", "ArrowLeft", "ArrowLeft", "", 0x4BE0},
    {"ShiftUp", "ArrowUp", "ArrowUp", "S", 0x48E0},
    {"CtrlLeft", "ArrowLeft", "ArrowLeft", "C", 0x73E0},
    {"AltLeftStepsBack", "ArrowLeft", "ArrowLeft", "A", -1, true, host::StudyAction::back_one},
    {"AltHomeGoesToTheStart", "Home", "Home", "A", -1, true, host::StudyAction::to_start},
    {"Keypad8NumLockOn", "Numpad8", "8", "", 0x4838},
    {"Keypad8NumLockOff", "Numpad8", "ArrowUp", "", 0x4800},
    {"Keypad5NumLockOff", "Numpad5", "Clear", "", -1},
    {"Enter", "Enter", "Enter", "", 0x1C0D},
    {"CtrlEnter", "Enter", "Enter", "C", 0x1C0A},
    {"ShiftTab", "Tab", "Tab", "S", 0x0F00},
    {"Space", "Space", " ", "", 0x3920},
    {"AltGrTypesItsCharacter", "KeyQ", "@", "CAG", 0x1040},
    // Ctrl and Alt with a character key: the word, and the browser's action too.
    {"CtrlA", "KeyA", "a", "C", 0x1E01, false},
    {"CtrlBracketIsTheCodeOfEsc", "BracketLeft", "[", "C", 0x1A1B, false},
    {"AltH", "KeyH", "h", "A", 0x2300, false},
    {"Alt1", "Digit1", "1", "A", 0x7800, false},
    {"AltSemicolon", "Semicolon", ";", "A", -1, false},
    // The browser's own: no word, nothing prevented.
    {"F11", "F11", "F11", "", -1, false},
    {"F12", "F12", "F12", "", -1, false},
    {"MetaR", "KeyR", "r", "M", -1, false},
    {"ShiftAlone", "ShiftLeft", "Shift", "S", -1, false},
    {"DeadKey", "BracketLeft", "Dead", "", -1, false},
    {"CharacterCodePage437Lacks", "KeyE", "\xE2\x82\xAC", "CAG", -1, false},
    {"CtrlCCopies", "KeyC", "c", "C", -1, false},
    {"CtrlBreak", "Pause", "Cancel", "C", -1, false},
    {"AltEnter", "Enter", "Enter", "A", -1, false},
    {"ShiftF12", "F12", "F12", "S", -1, false},
    // The study tools' keys: the page's, and no word.
    {"PausePauses", "Pause", "Pause", "", -1, true, host::StudyAction::pause},
    {"AltF11Pauses", "F11", "F11", "A", -1, true, host::StudyAction::pause},
    {"ScrollLockSteps", "ScrollLock", "ScrollLock", "", -1, true, host::StudyAction::step},
    {"AltF12Steps", "F12", "F12", "A", -1, true, host::StudyAction::step},
    {"CtrlF11Slower", "F11", "F11", "C", -1, true, host::StudyAction::slower},
    {"CtrlF12Faster", "F12", "F12", "C", -1, true, host::StudyAction::faster},
    {"ShiftF11ShowsTheOverlay", "F11", "F11", "S", -1, true, host::StudyAction::overlay},
    {"ShiftPausePauses", "Pause", "Pause", "S", -1, true, host::StudyAction::pause},
};

class BrowserKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeys, TypeTheirWordAndKeepThePcsKeysFromTheBrowser) {
  const KeyCase &c = GetParam();
  web::KeyDown k = web::key_down(c.code, code_point_of(c.key), modifiers_of(c.mods));
  EXPECT_EQ(k.word, c.word) << std::hex << "0x" << k.word;
  EXPECT_EQ(k.keep_from_browser, c.keep);
  EXPECT_EQ(k.study, c.study);
}

INSTANTIATE_TEST_SUITE_P(Table, BrowserKeys, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.rule); });

}  // namespace
