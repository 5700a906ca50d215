// Window key presses to PC key words, without a window: each row is what a
// user does (key presses and the text they type) and the words the buffer
// gets, or the window's own action. The words themselves follow the PC key
// policy (tests/key_policy_test.cpp); here, how SDL's events reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/key_map.h"

namespace {

using host::StudyAction;
using window::Action;

// One step of a case. A non-null text makes it a text event and the other fields are ignored;
// otherwise it is a key press. SDL reports a typed character as both, first the press and then the
// text, so many rows list the pair.
struct Event {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;  // a key press, or
  SDL_Keycode keycode = 0;
  Uint16 mod = KMOD_NONE;
  const char *text = nullptr;  // the text a key typed
  bool repeat = false;
};

// The keycode is what the user's layout puts on the key, the scancode is its place: German Z is
// place Y with keycode 'z'.
Event press(SDL_Scancode s, SDL_Keycode k, Uint16 mod = KMOD_NONE) { return Event{s, k, mod, nullptr, false}; }
Event held(SDL_Scancode s, SDL_Keycode k) { return Event{s, k, KMOD_NONE, nullptr, true}; }
Event text(const char *t) { return Event{SDL_SCANCODE_UNKNOWN, 0, KMOD_NONE, t, false}; }

struct Case {
  const char *name;
  std::vector<Event> events;
  std::vector<std::uint16_t> words;
  Action action = Action::none;
  StudyAction study = StudyAction::none;
};

// Num Lock arrives as a modifier bit on other keys' presses, not as an event of its own.
const Uint16 kNum = KMOD_NUM;

const Case kCases[] = {
    // Keys without a character: their word at the press.
    {"F1", {press(SDL_SCANCODE_F1, SDLK_F1)}, {0x3B00}},
    {"ShiftF1", {press(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT)}, {0x5400}},
    {"CtrlF2", {press(SDL_SCANCODE_F2, SDLK_F2, KMOD_LCTRL)}, {0x5F00}},
    {"AltF3", {press(SDL_SCANCODE_F3, SDLK_F3, KMOD_LALT)}, {0x6A00}},
    {"GreyArrowsAsTheKeyboardStoresThem",
     {press(SDL_SCANCODE_UP, SDLK_UP), press(SDL_SCANCODE_LEFT, SDLK_LEFT), press(SDL_SCANCODE_RIGHT, SDLK_RIGHT),
      press(SDL_SCANCODE_DOWN, SDLK_DOWN)},
     {0x48E0, 0x4BE0, 0x4DE0, 0x50E0}},
    {"CtrlArrows", {press(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL), press(SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL)},
     {0x73E0}},
    {"KeypadArrowsNumLockOff",
     {press(SDL_SCANCODE_KP_8, SDLK_KP_8), press(SDL_SCANCODE_KP_4, SDLK_KP_4), press(SDL_SCANCODE_KP_6, SDLK_KP_6),
      press(SDL_SCANCODE_KP_2, SDLK_KP_2), press(SDL_SCANCODE_KP_5, SDLK_KP_5)},
     {0x4800, 0x4B00, 0x4D00, 0x5000}},
    {"KeypadDigitNumLockOn", {press(SDL_SCANCODE_KP_8, SDLK_KP_8, kNum), text("8")}, {0x4838}},
    {"ShiftInvertsNumLock", {press(SDL_SCANCODE_KP_4, SDLK_KP_4, kNum | KMOD_LSHIFT)}, {0x4B00}},
    {"KeypadSlashComesAsText", {press(SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE), text("/")}, {0xE02F}},
    {"Esc", {press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {0x011B}},
    {"EnterBothKeys", {press(SDL_SCANCODE_RETURN, SDLK_RETURN), press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)},
     {0x1C0D, 0xE00D}},
    {"CtrlEnter", {press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RCTRL)}, {0x1C0A}},
    {"SpaceTypesOnce", {press(SDL_SCANCODE_SPACE, SDLK_SPACE), text(" ")}, {0x3920}},
    {"ModifiersAlone", {press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), press(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK)}, {}},
    // Characters: what the key types, with the scan code of its place.
    {"Letter", {press(SDL_SCANCODE_A, 'a'), text("a")}, {0x1E61}},
    {"ShiftedLetter", {press(SDL_SCANCODE_H, 'h', KMOD_LSHIFT), text("H")}, {0x2348}},
    {"GermanZ", {press(SDL_SCANCODE_Y, 'z'), text("z")}, {0x157A}},
    {"GermanAltGrAt", {press(SDL_SCANCODE_Q, 'q', KMOD_RALT | KMOD_MODE), text("@")}, {0x1040}},
    {"UmlautInCodePage437", {press(SDL_SCANCODE_LEFTBRACKET, 0xFC), text("\xC3\xBC")}, {0x1A81}},
    {"DeadKeyThenLetter", {press(SDL_SCANCODE_EQUALS, 0x5E), press(SDL_SCANCODE_E, 'e'), text("\xC3\xAA")},
     {0x1288}},
    {"TextWithoutPress", {text("K")}, {0x254B}},
    {"TextNotInCodePage", {press(SDL_SCANCODE_A, 'a'), text("\xE4\xB8\xAD")}, {}},
    {"CtrlLetter", {press(SDL_SCANCODE_A, 'a', KMOD_LCTRL)}, {0x1E01}},
    {"AltLetterSwallowsItsText", {press(SDL_SCANCODE_X, 'x', KMOD_LALT), text("x")}, {0x2D00}},
    {"AltDigit", {press(SDL_SCANCODE_1, '1', KMOD_LALT), text("1")}, {0x7800}},
    {"HeldKeyRepeats",
     {press(SDL_SCANCODE_F1, SDLK_F1), held(SDL_SCANCODE_F1, SDLK_F1), held(SDL_SCANCODE_F1, SDLK_F1)},
     {0x3B00, 0x3B00, 0x3B00}},
    // The break keys end the program; the window's own keys never reach the buffer.
    {"CtrlC", {press(SDL_SCANCODE_C, 'c', KMOD_LCTRL)}, {}, Action::quit},
    {"CtrlBreak", {press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL)}, {}, Action::quit},
    {"F11", {press(SDL_SCANCODE_F11, SDLK_F11)}, {}, Action::toggle_fullscreen},
    {"AltEnter", {press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}, {}, Action::toggle_fullscreen},
    {"F12", {press(SDL_SCANCODE_F12, SDLK_F12)}, {}, Action::save_screenshot},
    {"ShiftF12SavesSquarePixels", {press(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT)}, {}, Action::save_square_screenshot},
    {"HeldF12SavesOnce", {press(SDL_SCANCODE_F12, SDLK_F12), held(SDL_SCANCODE_F12, SDLK_F12)}, {},
     Action::save_screenshot},
    // The study tools' keys: keys the BIOS keeps out of its buffer, and F11
    // and F12 with modifiers.
    {"PausePauses", {press(SDL_SCANCODE_PAUSE, SDLK_PAUSE)}, {}, Action::none, StudyAction::pause},
    {"AltF11Pauses", {press(SDL_SCANCODE_F11, SDLK_F11, KMOD_LALT)}, {}, Action::none, StudyAction::pause},
    {"ScrollLockSteps", {press(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK)}, {}, Action::none, StudyAction::step},
    {"AltF12Steps", {press(SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT)}, {}, Action::none, StudyAction::step},
    {"CtrlF11Slower", {press(SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL)}, {}, Action::none, StudyAction::slower},
    {"CtrlF12Faster", {press(SDL_SCANCODE_F12, SDLK_F12, KMOD_RCTRL)}, {}, Action::none, StudyAction::faster},
    {"ShiftF11TogglesTheOverlay", {press(SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT)}, {}, Action::none, StudyAction::overlay},
};

// Carries the table row only; the reader is made in the test body, so no pending key passes from
// one case to the next.
class KeyWords : public testing::TestWithParam<Case> {};

TEST_P(KeyWords, AsTheBiosGivesThem) {
  window::KeyReader reader;
  std::vector<std::uint16_t> words;
  Action action = Action::none;
  StudyAction study = StudyAction::none;
  for (const Event &e : GetParam().events) {
    SDL_Keysym key{e.scancode, e.keycode, e.mod, 0};
    window::Typed t = e.text ? reader.text(e.text) : reader.key_down(key, e.repeat);
    words.insert(words.end(), t.words, t.words + t.count);
    if (t.action != Action::none) action = t.action;
    if (t.study != StudyAction::none) study = t.study;
  }
  EXPECT_EQ(words, GetParam().words);
  EXPECT_EQ(action, GetParam().action);
  EXPECT_EQ(study, GetParam().study);
}

// The row's name becomes part of the test's name, so a new row needs a unique one made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, KeyWords, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Held, the step key steps on; a held toggle would flip back and forth.
TEST(StudyKeys, OnlyTheStepKeyActsAgainWhenHeld) {
  struct Held {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    Uint16 mod;
    int actions;  // of a press and two repeats
  };
  for (Held h : {Held{SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_NONE, 3}, Held{SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, 1},
                 Held{SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL, 1}, Held{SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, 1}}) {
    window::KeyReader reader;
    int actions = 0;
    for (bool repeat : {false, true, true}) {
      window::Typed t = reader.key_down(SDL_Keysym{h.scancode, h.keycode, h.mod, 0}, repeat);
      EXPECT_EQ(t.count, 0);
      EXPECT_EQ(t.action, Action::none);
      actions += t.study != StudyAction::none;
    }
    EXPECT_EQ(actions, h.actions) << SDL_GetScancodeName(h.scancode);
  }
}

}  // namespace
