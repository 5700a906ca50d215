#include "platform/window/key_map.h"

#include "platform/pc_keys.h"

namespace window {
namespace {

constexpr std::uint16_t word(int scan, int ch = 0) { return static_cast<std::uint16_t>((scan << 8) | ch); }

// Scan codes of the main block by SDL scancode (USB usage order), US places.
constexpr std::uint8_t kLetters[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};
// SDL_SCANCODE_1 .. SDL_SCANCODE_SLASH
constexpr std::uint8_t kRow[27] = {
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,  // 1-9 0
    0x1C, 0x01, 0x0E, 0x0F, 0x39,                                // Enter Esc Backspace Tab Space
    0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29,        // - = [ ] \ (ISO #) ; ' `
    0x33, 0x34, 0x35,                                            // , . /
};
// SDL_SCANCODE_KP_DIVIDE .. SDL_SCANCODE_KP_PERIOD
constexpr std::uint8_t kKeypad[16] = {
    0x35, 0x37, 0x4A, 0x4E, 0x1C,                                // / * - + Enter
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52,  // 1-9 0
    0x53,                                                        // .
};

// Code page 437 from 0x80 on.
constexpr std::uint16_t kHighHalf[128] = {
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

struct Mods {
  bool shift, ctrl, alt;  // alt: the left Alt alone; AltGr types characters
};

Mods mods_of(std::uint16_t mod) {
  bool ctrl = mod & KMOD_CTRL;
  bool right_alt = mod & (KMOD_RALT | KMOD_MODE);
  bool left_alt = mod & KMOD_LALT;
  return Mods{(mod & KMOD_SHIFT) != 0, ctrl && !left_alt && !right_alt, left_alt && !ctrl && !right_alt};
}

// F1-F10 with Shift, Ctrl and Alt, as the BIOS read gives them.
std::uint16_t function_key(int n, Mods m) {
  if (m.alt) return word(0x67 + n);
  if (m.ctrl) return word(0x5D + n);
  if (m.shift) return word(0x53 + n);
  return pc_keys::function_key(n);
}

// The cursor block and the keypad with NumLock off: plain and with Shift the
// scan code; with Ctrl the six keys that have a Ctrl code; with Alt nothing.
int navigation_key(std::uint8_t scan, Mods m) {
  if (m.alt) return -1;
  if (!m.ctrl) return scan == 0x4C ? -1 : word(scan);
  switch (scan) {
    case 0x4B: return word(0x73);
    case 0x4D: return word(0x74);
    case 0x4F: return word(0x75);
    case 0x51: return word(0x76);
    case 0x47: return word(0x77);
    case 0x49: return word(0x84);
    default: return -1;
  }
}

bool is_letter_scan(std::uint8_t s) {
  return (s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) || (s >= 0x2C && s <= 0x32);
}

// A character key held with Ctrl or Alt: the BIOS gives a control code or the
// scan code alone, and the window's text for it is not a character.
int chord_key(std::uint8_t scan, SDL_Keycode key, Mods m) {
  if (m.alt) {
    if (scan >= 0x02 && scan <= 0x0D) return word(0x76 + scan);  // Alt+1..0, -, =
    return is_letter_scan(scan) ? word(scan) : -1;
  }
  if (key >= 'a' && key <= 'z') return word(scan, key - 'a' + 1);
  switch (key) {
    case '[': return word(scan, 0x1B);
    case '\\': return word(scan, 0x1C);
    case ']': return word(scan, 0x1D);
    case '-': return word(scan, 0x1F);
    case '2': return word(scan, 0x00);
    case '6': return word(scan, 0x1E);
    default: return -1;
  }
}

bool is_character_key(SDL_Keycode key) { return (key & SDLK_SCANCODE_MASK) == 0 && key >= 0x20 && key != 0x7F; }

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

std::uint8_t pc_scan_code(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kLetters[sc - SDL_SCANCODE_A];
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_SLASH) return kRow[sc - SDL_SCANCODE_1];
  if (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD) return kKeypad[sc - SDL_SCANCODE_KP_DIVIDE];
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return static_cast<std::uint8_t>(0x3B + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_INSERT: return 0x52;
    case SDL_SCANCODE_HOME: return 0x47;
    case SDL_SCANCODE_PAGEUP: return 0x49;
    case SDL_SCANCODE_DELETE: return 0x53;
    case SDL_SCANCODE_END: return 0x4F;
    case SDL_SCANCODE_PAGEDOWN: return 0x51;
    case SDL_SCANCODE_RIGHT: return 0x4D;
    case SDL_SCANCODE_LEFT: return 0x4B;
    case SDL_SCANCODE_DOWN: return 0x50;
    case SDL_SCANCODE_UP: return 0x48;
    default: return 0;
  }
}

std::uint8_t cp437_char(std::uint32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  for (int i = 0; i < 128; i++)
    if (kHighHalf[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
  return 0;
}

Typed KeyReader::key_down(const SDL_Keysym &key, bool repeat) {
  Typed t;
  pending_scan_ = 0;
  swallow_text_ = false;
  const Mods m = mods_of(key.mod);
  const SDL_Scancode sc = key.scancode;
  const std::uint8_t scan = pc_scan_code(sc);
  auto put = [&t](int w) {
    if (w >= 0) t.add(static_cast<std::uint16_t>(w));
  };

  bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12 || (enter && m.alt)) {
    // Held, they would toggle and save again and again.
    if (!repeat) t.action = sc == SDL_SCANCODE_F12 ? Action::save_screenshot : Action::toggle_fullscreen;
    swallow_text_ = true;
    return t;
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    put(function_key(sc - SDL_SCANCODE_F1 + 1, m));
    return t;
  }
  if (enter) {
    put(m.ctrl ? word(0x1C, 0x0A) : pc_keys::kEnter);
    swallow_text_ = true;
    return t;
  }
  switch (sc) {
    case SDL_SCANCODE_ESCAPE: put(pc_keys::kEsc); return t;
    case SDL_SCANCODE_BACKSPACE: put(m.alt ? -1 : m.ctrl ? word(0x0E, 0x7F) : pc_keys::kBackspace); return t;
    case SDL_SCANCODE_TAB: put(m.alt || m.ctrl ? -1 : m.shift ? word(0x0F) : pc_keys::kTab); return t;
    case SDL_SCANCODE_SPACE:
      put(pc_keys::kSpace);
      swallow_text_ = true;
      return t;
    case SDL_SCANCODE_PAUSE:
      if (m.ctrl) put(0x0000);  // Ctrl+Break leaves an empty word in the buffer
      return t;
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE: case SDL_SCANCODE_HOME: case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT:
      put(navigation_key(scan, m));
      return t;
    default: break;
  }
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD) {
    bool digits = ((key.mod & KMOD_NUM) != 0) != m.shift;  // Shift inverts NumLock
    if (!digits) {
      put(navigation_key(scan, m));
      return t;
    }
  }
  if (scan == 0 && !is_character_key(key.sym)) return t;  // modifiers, keys a PC lacks
  if (m.ctrl || m.alt) {
    put(chord_key(scan, key.sym, m));
    swallow_text_ = true;
    return t;
  }
  pending_scan_ = scan;  // the character follows as text
  return t;
}

Typed KeyReader::text(const char *utf8) {
  Typed t;
  if (swallow_text_) {
    swallow_text_ = false;
    pending_scan_ = 0;
    return t;
  }
  const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8);
  while (*s) {
    std::uint8_t c = cp437_char(next_code_point(s));
    if (c == 0) continue;
    // Text with no key press of its own (an input method) gets the US key
    // that types it.
    std::uint8_t scan = pending_scan_ ? pending_scan_ : pc_keys::scan_code_for_char(c);
    pending_scan_ = 0;
    t.add(word(scan, c));
  }
  pending_scan_ = 0;
  return t;
}

}  // namespace window
