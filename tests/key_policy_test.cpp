// The PC key policy: a key's place, the modifiers held and the character it
// types, to the word the keyboard interrupt stores (and what a program then
// reads), as every back-end gets it.
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/read_rule.h"
#include "platform/keyboard/key_policy.h"

namespace {

using keys::Place;
using keys::Press;

// USB numbers of places the table uses that the policy does not name.
constexpr auto at(int usb) { return static_cast<Place>(usb); }
const Place kK = at(0x0E), kH = at(0x0B), kQ = at(0x14), kX = at(0x1B), kY = at(0x1C), kC = at(0x06);
const Place kDigit2 = at(0x1F), kDigit6 = at(0x23), kMinus = at(0x2D), kBracketLeft = at(0x2F),
            kSemicolon = at(0x33), kCapsLock = at(0x39), kF2 = at(0x3B), kF3 = at(0x3C), kF6 = at(0x3F),
            kLeft = at(0x50), kRight = at(0x4F), kDown = at(0x51), kKp4 = at(0x5C), kKp5 = at(0x5D),
            kKp8 = at(0x60), kKpStar = at(0x55), kIntlRo = at(0x87), kLeftShift = at(0xE1);

struct Case {
  const char *rule;
  Place place;
  const char *mods;  // S Shift, C Ctrl, A Alt, G AltGr
  std::uint8_t ch;
  Press::Kind kind;
  std::uint16_t word = 0;
  bool chord = false;
  int reads_as = -2;  // what the keyboard read makes of the word: -1 passed over; -2 the word itself
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.rule; }

keys::Modifiers mods_of(const char *m) {
  std::string s = m;
  auto has = [&s](char c) { return s.find(c) != std::string::npos; };
  return keys::Modifiers{has('S'), has('C'), has('A'), has('G')};
}

constexpr auto W = Press::word, Ch = Press::character, None = Press::nothing, Foreign = Press::foreign,
               Quit = Press::quit;

const Case kCases[] = {
    // Keys without a character: the scan code, with Shift, Ctrl and Alt the BIOS's own codes.
    {"F1", Place::f1, "", 0, W, 0x3B00},
    {"F6", kF6, "", 0, W, 0x4000},
    {"F10", Place::f10, "", 0, W, 0x4400},
    {"ShiftF1", Place::f1, "S", 0, W, 0x5400},
    {"CtrlF2", kF2, "C", 0, W, 0x5F00},
    {"AltF3", kF3, "A", 0, W, 0x6A00},
    {"F11IsStoredAndPassedOver", Place::f11, "", 0, W, 0x8500, false, -1},
    {"ShiftF12", Place::f12, "S", 0, W, 0x8800, false, -1},
    {"GreyUpIsStoredWithE0AndReadAsUp", Place::up, "", 0, W, 0x48E0, false, 0x4800},
    {"GreyLeft", kLeft, "", 0, W, 0x4BE0, false, 0x4B00},
    {"GreyRight", kRight, "", 0, W, 0x4DE0, false, 0x4D00},
    {"GreyDown", kDown, "", 0, W, 0x50E0, false, 0x5000},
    {"ShiftArrowIsPlain", kLeft, "S", 0, W, 0x4BE0, false, 0x4B00},
    {"CtrlGreyLeft", kLeft, "C", 0, W, 0x73E0, false, 0x7300},
    {"CtrlUpHasNoWord", Place::up, "C", 0, None},
    {"AltArrowHasNoWord", kLeft, "A", 0, None},
    {"KeypadArrowsWithoutCharacter", kKp8, "", 0, W, 0x4800},
    {"KeypadLeft", kKp4, "", 0, W, 0x4B00},
    {"CtrlKeypadLeft", kKp4, "C", 0, W, 0x7300},
    {"KeypadFiveWithoutCharacter", kKp5, "", 0, None},
    {"Esc", Place::escape, "", 0, W, 0x011B},
    {"Enter", Place::enter, "", 0, W, 0x1C0D},
    {"KeypadEnterIsStoredWithScanE0", Place::kp_enter, "", 0, W, 0xE00D, false, 0x1C0D},
    {"CtrlEnter", Place::enter, "C", 0, W, 0x1C0A},
    {"AltEnterIsNotThePcs", Place::enter, "A", 0, Foreign},
    {"Backspace", Place::backspace, "", 0, W, 0x0E08},
    {"CtrlBackspace", Place::backspace, "C", 0, W, 0x0E7F},
    {"Tab", Place::tab, "", 0, W, 0x0F09},
    {"ShiftTab", Place::tab, "S", 0, W, 0x0F00},
    {"CtrlTabIsNotThePcs", Place::tab, "C", 0, Foreign},
    {"SpaceWhateverItTypes", Place::space, "", ' ', W, 0x3920},
    {"CtrlBreakIsABreakKey", Place::pause, "C", 0, Quit},
    {"PauseAloneHasNoWord", Place::pause, "", 0, None},
    {"ShiftAloneIsNotAKey", kLeftShift, "S", 0, Foreign},
    {"CapsLockIsNotAKey", kCapsLock, "", 0, Foreign},
    // Characters: what the key types in the user's layout, with the scan code of its US place.
    {"Letter", kK, "", 'k', Ch, 0x256B},
    {"Capital", kK, "S", 'K', Ch, 0x254B},
    {"ShiftedDigit", kDigit2, "S", '@', Ch, 0x0340},
    {"SemicolonHasTheCodeOfF1", kSemicolon, "", ';', Ch, 0x273B},
    {"GermanZ", kY, "", 'z', Ch, 0x157A},
    {"FrenchA", kQ, "", 'a', Ch, 0x1061},
    {"GermanO", kSemicolon, "", 0x94, Ch, 0x2794},
    {"AltGrTypes", kQ, "G", '@', Ch, 0x1040},
    {"CtrlAndAltTogetherType", kQ, "CA", '@', Ch, 0x1040},
    {"KeypadDigitTypingItsCharacter", kKp8, "", '8', Ch, 0x4838},
    {"KeypadStar", kKpStar, "", '*', Ch, 0x372A},
    {"KeypadSlashIsStoredWithScanE0", Place::kp_divide, "", '/', Ch, 0xE02F, false, 0x352F},
    {"ISOKeyBesideShift", Place::non_us_backslash, "", '<', Ch, 0x563C},
    {"KeyAPcLacksCountsAsTheUsKey", kIntlRo, "", '\\', Ch, 0x2B5C},
    {"NoPlaceCountsAsTheUsKey", Place::none, "", 'K', Ch, 0x254B},
    {"NoPlaceAndNoUsKey", Place::none, "", 0x82, Ch, 0x0082},
    {"NoCharacterYet", Place::a, "", 0, Ch, 0},
    {"NoPlaceNoCharacter", Place::none, "", 0, Foreign},
    // Ctrl and Alt with a character key.
    {"CtrlLetter", Place::a, "C", 'a', W, 0x1E01, true},
    {"CtrlLetterOfTheLayout", kQ, "C", 'a', W, 0x1001, true},
    {"CtrlShiftLetter", Place::a, "CS", 'A', W, 0x1E01, true},
    {"CtrlBracketIsTheCodeOfEsc", kBracketLeft, "C", '[', W, 0x1A1B, true},
    {"Ctrl2", kDigit2, "C", '2', W, 0x0300, true},
    {"Ctrl6", kDigit6, "C", '6', W, 0x071E, true},
    {"CtrlMinus", kMinus, "C", '-', W, 0x0C1F, true},
    {"CtrlSemicolonHasNoWord", kSemicolon, "C", ';', None, 0, true},
    {"CtrlCIsABreakKey", kC, "C", 'c', Quit},
    {"CtrlShiftC", kC, "CS", 'C', Quit},
    {"AltLetter", kX, "A", 'x', W, 0x2D00, true},
    {"AltH", kH, "A", 'h', W, 0x2300, true},
    {"Alt1", Place::digit1, "A", '1', W, 0x7800, true},
    {"Alt0", Place::digit0, "A", '0', W, 0x8100, true},
    {"AltMinus", kMinus, "A", '-', W, 0x8200, true},
    {"AltSemicolonHasNoWord", kSemicolon, "A", ';', None, 0, true},
    {"AltWithoutPlaceIsTheUsKey", Place::none, "A", 'k', W, 0x2500, true},
    {"AltCWithoutPlace", Place::none, "A", 'c', W, 0x2E00, true},
};

class KeyPolicy : public testing::TestWithParam<Case> {};

TEST_P(KeyPolicy, GivesTheStoredWord) {
  const Case &c = GetParam();
  const Press p = keys::press(c.place, mods_of(c.mods), c.ch);
  EXPECT_EQ(p.kind, c.kind);
  EXPECT_EQ(p.value, c.word) << std::hex << "0x" << p.value;
  EXPECT_EQ(p.chord, c.chord);
  if (p.kind == Press::word || (p.kind == Press::character && p.value != 0)) {
    EXPECT_EQ(keys::read_word(p.value), c.reads_as == -2 ? c.word : c.reads_as);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyPolicy, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.rule); });

// The places' scan codes are those of the US keyboard: the key at each place
// of the main block has the scan code of its unshifted US character.
TEST(KeyPlaces, MatchTheUsKeyboard) {
  const char *letters = "abcdefghijklmnopqrstuvwxyz", *digits = "1234567890";
  for (int i = 0; letters[i]; i++)
    EXPECT_EQ(keys::scan_code(at(0x04 + i)), keys::scan_code_for_char(letters[i])) << letters[i];
  for (int i = 0; digits[i]; i++)
    EXPECT_EQ(keys::scan_code(at(0x1E + i)), keys::scan_code_for_char(digits[i])) << digits[i];
  const char *punctuation = "-=[]\\";  // then 0x32, the ISO key that a US keyboard has as backslash
  for (int i = 0; punctuation[i]; i++)
    EXPECT_EQ(keys::scan_code(at(0x2D + i)), keys::scan_code_for_char(punctuation[i])) << punctuation[i];
  EXPECT_EQ(keys::scan_code(at(0x32)), keys::scan_code_for_char('\\'));
  const char *rest = ";'`,./";
  for (int i = 0; rest[i]; i++)
    EXPECT_EQ(keys::scan_code(at(0x33 + i)), keys::scan_code_for_char(rest[i])) << rest[i];
  EXPECT_EQ(keys::scan_code(Place::space), keys::scan_code_for_char(' '));
}

}  // namespace
