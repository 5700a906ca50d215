#include "platform/keyboard/key_policy.h"

namespace keys {
namespace {

// Scan codes of the printable characters 0x20 to 0x7E, US layout.
constexpr uint8_t kPrintable[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// Scan codes by place (USB order), from place 0x1E (digit 1) to 0x64; the
// letters before them follow their characters.
constexpr uint8_t kPlaces[0x64 - 0x1E + 1] = {
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,  // 1-9 0
    0x1C, 0x01, 0x0E, 0x0F, 0x39,                                // Enter Esc Backspace Tab Space
    0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29,        // - = [ ] \ (ISO #) ; ' `
    0x33, 0x34, 0x35, 0x00,                                      // , . / CapsLock
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,  // F1-F10
    0x57, 0x58, 0x00, 0x00, 0x00,                                // F11 F12 PrintScreen ScrollLock Pause
    0x52, 0x47, 0x49, 0x53, 0x4F, 0x51, 0x4D, 0x4B, 0x50, 0x48,  // Ins Home PgUp Del End PgDn Right Left Down Up
    0x00, 0x35, 0x37, 0x4A, 0x4E, 0x1C,                          // NumLock, keypad / * - + Enter
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52,  // keypad 1-9 0
    0x53, 0x56,                                                  // keypad . and the ISO key beside left Shift
};

// Code page 437 from 0x80 on.
constexpr uint16_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr uint16_t word_of(int scan, int ch = 0) { return (uint16_t)((scan << 8) | ch); }

constexpr Press give(uint16_t w, bool chord = false) { return Press{Press::word, w, chord}; }
constexpr Press nothing(bool chord = false) { return Press{Press::nothing, 0, chord}; }
constexpr Press foreign() { return Press{Press::foreign, 0, false}; }
constexpr Press quit() { return Press{Press::quit, 0, false}; }

bool between(Place p, Place first, Place last) { return p >= first && p <= last; }

// F1-F12 with Shift, Ctrl and Alt.
Press function_key_press(Place place, Modifiers m) {
  if (place >= Place::f11) {
    int n = (int)place - (int)Place::f11;  // 0: F11, 1: F12
    return give(word_of((m.alt_chord() ? 0x8B : m.ctrl_chord() ? 0x89 : m.shift ? 0x87 : 0x85) + n));
  }
  int n = (int)place - (int)Place::f1 + 1;
  if (m.alt_chord()) return give(word_of(0x67 + n));
  if (m.ctrl_chord()) return give(word_of(0x5D + n));
  if (m.shift) return give(word_of(0x53 + n));
  return give(function_key(n));
}

// The cursor block (`ch` 0xE0, as the keyboard stores its grey keys) and the
// keypad with NumLock off (`ch` 0): plain and with Shift the scan code, with
// Ctrl the six keys that have a Ctrl code, with Alt nothing.
Press navigation_press(uint8_t scan, Modifiers m, uint8_t ch) {
  if (m.alt_chord()) return nothing();
  if (!m.ctrl_chord()) return scan == 0x4C ? nothing() : give(word_of(scan, ch));
  switch (scan) {
    case 0x4B: return give(word_of(0x73, ch));
    case 0x4D: return give(word_of(0x74, ch));
    case 0x4F: return give(word_of(0x75, ch));
    case 0x51: return give(word_of(0x76, ch));
    case 0x47: return give(word_of(0x77, ch));
    case 0x49: return give(word_of(0x84, ch));
    default: return nothing();
  }
}

bool is_letter_scan(uint8_t s) {
  return (s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) || (s >= 0x2C && s <= 0x32);
}

// A character key held with Ctrl or Alt: a control code with the key's scan
// code, or the scan code alone. `ch` is the key's character, shifted or not.
Press chord_press(uint8_t scan, uint8_t ch, Modifiers m) {
  if (m.alt_chord()) {
    if (scan >= 0x02 && scan <= 0x0D) return give(word_of(0x76 + scan), true);  // Alt+1..0, -, =
    return is_letter_scan(scan) ? give(word_of(scan), true) : nothing(true);
  }
  if (ch == 'c' || ch == 'C') return quit();
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return give(word_of(scan, ch & 0x1F), true);
  switch (ch) {
    case '[': case '{': return give(word_of(scan, 0x1B), true);
    case '\\': case '|': return give(word_of(scan, 0x1C), true);
    case ']': case '}': return give(word_of(scan, 0x1D), true);
    case '-': case '_': return give(word_of(scan, 0x1F), true);
    case '2': case '@': return give(word_of(scan, 0x00), true);
    case '6': case '^': return give(word_of(scan, 0x1E), true);
    default: return nothing(true);
  }
}

}  // namespace

uint8_t scan_code_for_char(uint8_t c) {
  switch (c) {
    case 0x08: return 0x0E;  // Backspace
    case 0x09: return 0x0F;  // Tab
    case 0x0D: return 0x1C;  // Enter
    case 0x1B: return 0x01;  // Esc
    case 0x1C: return 0x2B;  // Ctrl+backslash
    case 0x1D: return 0x1B;  // Ctrl+]
    case 0x1E: return 0x07;  // Ctrl+6
    case 0x1F: return 0x0C;  // Ctrl+-
    default: break;
  }
  if (c >= 0x20 && c <= 0x7E) return kPrintable[c - 0x20];
  if (c >= 0x01 && c <= 0x1A) return kPrintable['a' - 0x20 + (c - 1)];  // Ctrl+letter
  return 0;
}

uint8_t cp437_char(uint32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return (uint8_t)cp;
  for (int i = 0; i < 128; i++)
    if (kHighHalf[i] == cp) return (uint8_t)(0x80 + i);
  return 0;
}

uint8_t scan_code(Place place) {
  if (between(place, Place::a, Place::z)) return scan_code_for_char((uint8_t)('a' + ((int)place - (int)Place::a)));
  if (between(place, Place::digit1, Place::non_us_backslash)) return kPlaces[(int)place - (int)Place::digit1];
  return 0;
}

Press press(Place place, Modifiers m, uint8_t ch) {
  uint8_t scan = scan_code(place);
  switch (place) {
    case Place::escape: return give(kEsc);
    case Place::enter:
    case Place::kp_enter:
      if (m.alt_chord()) return foreign();
      // The keypad's Enter is stored as the enhanced keyboard stores it.
      return give(word_of(place == Place::enter ? 0x1C : 0xE0, m.ctrl_chord() ? 0x0A : 0x0D));
    case Place::backspace: return m.alt_chord() ? nothing() : give(m.ctrl_chord() ? word_of(0x0E, 0x7F) : kBackspace);
    case Place::tab: return m.alt_chord() || m.ctrl_chord() ? foreign() : give(m.shift ? word_of(0x0F) : kTab);
    case Place::space: return give(kSpace);
    case Place::pause: return m.ctrl_chord() ? quit() : nothing();  // Ctrl+Break
    default: break;
  }
  if (between(place, Place::f1, Place::f12)) return function_key_press(place, m);
  if (between(place, Place::insert, Place::up)) return navigation_press(scan, m, 0xE0);
  // The keypad's digits follow NumLock and Shift: without a character they
  // are its cursor keys.
  if (between(place, Place::kp_1, Place::kp_period) && ch == 0) return navigation_press(scan, m, 0);
  if (scan == 0) scan = scan_code_for_char(ch);
  if (scan == 0 && ch == 0) return foreign();  // modifiers, locks, keys a PC lacks
  if (m.ctrl_chord() || m.alt_chord()) return scan ? chord_press(scan, ch, m) : foreign();
  // Keypad slash, stored as the enhanced keyboard stores it.
  if (place == Place::kp_divide) scan = 0xE0;
  return Press{Press::character, ch ? word_of(scan, ch) : (uint16_t)0, false};
}

}  // namespace keys
