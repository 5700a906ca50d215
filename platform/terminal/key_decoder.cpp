#include "platform/terminal/key_decoder.h"

#include "platform/host/study_keys.h"
#include "platform/keyboard/key_policy.h"

namespace terminal {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::uint8_t kBel = 0x07;
// Longest parameter run of a key sequence worth waiting for; longer runs are
// noise and are dropped.
constexpr std::size_t kMaxSequence = 32;

constexpr DecodedKey wait_for_more{0, 0};

bool is_param(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The keys named by a final letter, in CSI and SS3 sequences alike.
std::uint16_t letter_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    case 'P': return keys::function_key(1);
    case 'Q': return keys::function_key(2);
    case 'R': return keys::function_key(3);
    case 'S': return keys::function_key(4);
    case 'Z': return 0x0F00;  // Shift+Tab
    default: return 0;
  }
}

// CSI n ~ (VT220, xterm, rxvt, the Linux console). F11 and F12 have no word
// in the PC's original keyboard services: they are the study keys
// (study_key).
std::uint16_t tilde_key(int n) {
  switch (n) {
    case 1: case 7: return keys::kHome;
    case 2: return keys::kIns;
    case 3: return keys::kDel;
    case 4: case 8: return keys::kEnd;
    case 5: return keys::kPgUp;
    case 6: return keys::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return keys::function_key(n - 10);
    case 17: case 18: case 19: case 20: case 21: return keys::function_key(n - 11);
    default: return 0;
  }
}

// F11 (CSI 23~) or F12 (CSI 24~) as a study key, with the modifiers of
// xterm's parameter (`modifier` - 1: bit 0 Shift, 1 Alt, 2 Ctrl; 0 for
// none) and Alt as an Esc before the key. Alone they pause and step, as the
// window's Pause and Scroll Lock do; with modifiers, as the window's F11 and
// F12 chords.
host::StudyAction study_key(int n, int modifier, bool alt) {
  if (n != 23 && n != 24) return host::StudyAction::none;
  const int bits = modifier > 1 ? modifier - 1 : 0;
  const keys::Modifiers m{(bits & 1) != 0, (bits & 4) != 0, alt || (bits & 2) != 0, false};
  if (!m.shift && !m.ctrl) return n == 23 ? host::StudyAction::pause : host::StudyAction::step;
  return host::study_action(n == 23 ? keys::Place::f11 : keys::Place::f12, m);
}

// Alt with a grey cursor key: a move through the history (study_action),
// as xterm sends it (modifier 3, or any with Alt's bit) or after an Esc.
host::StudyAction alt_cursor_key(std::uint16_t word, int modifier, bool alt) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  const keys::Modifiers m{(bits & 1) != 0, (bits & 4) != 0, alt || (bits & 2) != 0, false};
  keys::Place place = keys::Place::none;
  switch (word) {
    case keys::kLeft: place = keys::Place::left; break;
    case keys::kRight: place = keys::Place::right; break;
    case keys::kPgUp: place = keys::Place::page_up; break;
    case keys::kPgDn: place = keys::Place::page_down; break;
    case keys::kHome: place = keys::Place::home; break;
    case keys::kEnd: place = keys::Place::end; break;
    case keys::kIns: place = keys::Place::insert; break;
    default: return host::StudyAction::none;
  }
  return host::study_action(place, m);
}

// The modifier of xterm's "1;m" (0 for none).
int letter_modifier(const std::uint8_t *p, std::size_t n) {
  if (n < 3 || p[0] != '1' || p[1] != ';') return 0;
  int v = 0;
  for (std::size_t k = 2; k < n; k++) v = v * 10 + (p[k] - '0');
  return v;
}

// A letter key carries at most its modifier: no parameter, one, or xterm's
// "1;m" with m from 2 to 16. Other parameters make a report, such as the
// cursor position report ESC [ row ; col R, which would otherwise read as
// F3 (only a report from row 1, columns 2 to 16, cannot be told from a
// modified F3).
bool letter_key_parameters(const std::uint8_t *p, std::size_t n) {
  int numbers[2] = {0, 0};
  int count = 1;
  for (std::size_t k = 0; k < n; k++) {
    if (p[k] == ';') {
      if (++count > 2) return false;
    } else if (p[k] >= '0' && p[k] <= '9') {
      int &v = numbers[count - 1];
      if (v < 100) v = v * 10 + (p[k] - '0');
    } else {
      return false;
    }
  }
  return count == 1 || (numbers[0] == 1 && numbers[1] >= 2 && numbers[1] <= 16);
}

// rxvt ends a modified CSI n ~ key in $ (Shift), ^ (Ctrl) or @ (Ctrl and
// Shift) instead: as xterm's modifier parameter, 0 for another byte.
int rxvt_modifier(std::uint8_t end) {
  switch (end) {
    case '$': return 2;
    case '^': return 5;
    case '@': return 6;
    default: return 0;
  }
}

// CSI n ~ with xterm's modifier parameter (0 for none): a study key, or the
// key's word without its modifiers.
DecodedKey tilde_sequence(std::size_t length, int number, int modifier) {
  if (host::StudyAction a = study_key(number, modifier, false); a != host::StudyAction::none) return {length, 0, a};
  if (host::StudyAction a = alt_cursor_key(tilde_key(number), modifier, false); a != host::StudyAction::none)
    return {length, 0, a};
  return {length, tilde_key(number)};
}

// The decimal number in b[from..to) up to its first non-digit, whose index
// is returned; -1 in *value when it passes kMaxSequenceNumber.
std::size_t read_number(const std::uint8_t *b, std::size_t from, std::size_t to, int *value) {
  int v = 0;
  std::size_t k = from;
  for (; k < to && b[k] >= '0' && b[k] <= '9'; k++)
    if (v >= 0) v = v * 10 + (b[k] - '0') > kMaxSequenceNumber ? -1 : v * 10 + (b[k] - '0');
  *value = v;
  return k;
}

// ESC [ ... : parameters, intermediates, one final byte.
DecodedKey decode_csi(const std::uint8_t *b, std::size_t n, bool settled) {
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (n >= 3 && b[2] == '[') {
    if (n == 3) return settled ? DecodedKey{3, 0} : wait_for_more;
    std::uint16_t word = (b[3] >= 'A' && b[3] <= 'E') ? keys::function_key(b[3] - 'A' + 1) : 0;
    return {4, word};
  }
  std::size_t i = 2;
  while (i < n && i < kMaxSequence && is_param(b[i])) i++;
  std::size_t params_end = i;
  // rxvt's $ is an intermediate byte of the grammar: the key ends there.
  if (params_end > 2 && params_end < n && rxvt_modifier(b[params_end]) != 0) {
    int number = 0;
    if (read_number(b, 2, params_end, &number) == params_end)
      return number < 0 ? DecodedKey{params_end + 1, 0}
                        : tilde_sequence(params_end + 1, number, rxvt_modifier(b[params_end]));
  }
  while (i < n && i < kMaxSequence && is_intermediate(b[i])) i++;
  if (i == kMaxSequence) return {i, 0};
  if (i == n) return settled ? DecodedKey{n, 0} : wait_for_more;  // Alt+[ or a cut-off sequence
  if (!is_final(b[i])) return {i, 0};
  std::size_t length = i + 1;
  if (n > 2 && (b[2] == '?' || b[2] == '<' || b[2] == '>' || b[2] == '=')) return {length, 0};  // not a key
  std::uint8_t final_byte = b[i];
  if (final_byte == '~') {
    int number = 0, modifier = 0;
    std::size_t k = read_number(b, 2, i, &number);
    if (k < i && b[k] == ';') k = read_number(b, k + 1, i, &modifier);
    if (number < 0 || modifier < 0) return {length, 0};  // no key has such a number
    return tilde_sequence(length, number, modifier);
  }
  if (params_end != i || !letter_key_parameters(b + 2, i - 2)) return {length, 0};
  // ESC [ P alone is the Linux console's Pause key (xterm sends F1 as ESC O P
  // and a modified F1 as ESC [ 1 ; m P): the window's Pause, too.
  if (final_byte == 'P' && i == 2) return {length, 0, host::StudyAction::pause};
  const int modifier = letter_modifier(b + 2, i - 2);
  if (host::StudyAction a = alt_cursor_key(letter_key(final_byte), modifier, false); a != host::StudyAction::none)
    return {length, 0, a};
  // Other modifier parameters (CSI 1;5C) are ignored: the key is the plain key.
  return {length, letter_key(final_byte)};
}

// ESC O x: cursor keys in application mode, F1 to F4, keypad Enter.
DecodedKey decode_ss3(const std::uint8_t *b, std::size_t n, bool settled) {
  std::size_t i = 2;
  while (i < n && i < kMaxSequence && is_param(b[i])) i++;
  if (i == kMaxSequence) return {i, 0};
  if (i == n) {
    if (!settled) return wait_for_more;
    return n == 2 ? DecodedKey{2, 0x1800} : DecodedKey{n, 0};  // Alt+O
  }
  if (b[i] == 'M') return {i + 1, keys::kEnter};
  return {i + 1, is_final(b[i]) ? letter_key(b[i]) : std::uint16_t{0}};
}

// A character the terminal sent, alone or after Esc (Alt with that key), as
// the PC key policy gives it for the US key that types it; 0 for no word.
// Alt+letter and Alt+digit have words of their own; other Alt keys none.
std::uint16_t typed_key(std::uint8_t c, bool alt) {
  if (alt && c < 0x20) return 0;  // Ctrl and Alt together
  keys::Press p = keys::press(keys::Place::none, keys::Modifiers{false, false, alt, false}, c);
  return p.kind == keys::Press::word || p.kind == keys::Press::character ? p.value : 0;
}

std::uint16_t alt_key(std::uint8_t c) { return typed_key(c, true); }

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM), ESC X (SOS): strings
// that terminals send in reply (colours, titles, capabilities), ended by BEL
// or ESC \. None is a key: the string is dropped whole. The introducer alone
// is also an Alt key (Alt+], Alt+Shift+P), which it is once the wait is over.
// A terminal sends a reply in one burst, and keys must not vanish into a
// string that never ends, so an unterminated string ends, dropped as far as
// it came, when input settles, after kMaxStringBytes, or at an ESC that does
// not make ESC \ (that ESC begins the next key: Esc still ends the program).
bool is_string_introducer(std::uint8_t c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

DecodedKey decode_string(const std::uint8_t *b, std::size_t n, bool settled) {
  if (n == 2) return settled ? DecodedKey{2, alt_key(b[1])} : wait_for_more;
  for (std::size_t i = 2; i < n; i++) {
    if (i == kMaxStringBytes) return {i, 0};
    if (b[i] == kBel) return {i + 1, 0};
    if (b[i] == kEscByte) {
      if (i + 1 < n) return {b[i + 1] == '\\' ? i + 2 : i, 0};
      return settled ? DecodedKey{i, 0} : wait_for_more;
    }
  }
  return settled ? DecodedKey{n, 0} : wait_for_more;
}

DecodedKey decode_escape(const std::uint8_t *b, std::size_t n, bool settled) {
  if (n == 1) return settled ? DecodedKey{1, keys::kEsc} : wait_for_more;
  switch (b[1]) {
    case '[': return decode_csi(b, n, settled);
    case 'O': return decode_ss3(b, n, settled);
    case kEscByte: {
      // ESC ESC [ ... is Alt with a cursor or function key (dropped); any
      // other ESC ESC is the Esc key followed by what comes next.
      if (n == 2) return settled ? DecodedKey{1, keys::kEsc} : wait_for_more;
      if (b[2] == '[' || b[2] == 'O') {
        DecodedKey inner = decode_escape(b + 1, n - 1, settled);
        if (inner.length == 0) return wait_for_more;
        // Alt+F11 and Alt+F12 as rxvt sends them, and Alt with a grey
        // cursor key; Alt with any other key is dropped.
        const bool plain = inner.study == host::StudyAction::pause || inner.study == host::StudyAction::step;
        const host::StudyAction moved = alt_cursor_key(inner.word, 0, true);
        return DecodedKey{inner.length + 1, 0,
                          plain ? inner.study : inner.study == host::StudyAction::none ? moved : host::StudyAction::none};
      }
      return {1, keys::kEsc};
    }
    default:
      if (is_string_introducer(b[1])) return decode_string(b, n, settled);
      return {2, alt_key(b[1])};
  }
}

// Bytes of a UTF-8 sequence by its first byte; 0 for a byte that cannot
// start one.
std::size_t utf8_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

DecodedKey decode_key(const std::uint8_t *bytes, std::size_t n, bool settled) {
  if (n == 0) return wait_for_more;
  std::uint8_t c = bytes[0];
  if (c == kEscByte) return decode_escape(bytes, n, settled);
  if (c == 0x00) return {1, 0x0300};                // Ctrl+2 (Ctrl+@)
  if (c == 0x7F) return {1, keys::kBackspace};   // what terminals send for Backspace
  if (c < 0x80) return {1, typed_key(c, false)};
  // A character beyond ASCII: no key of a US keyboard types it. Taken whole
  // and dropped.
  std::size_t length = utf8_length(c);
  if (length == 0) return {1, 0};
  std::size_t have = 1;
  while (have < length && have < n && (bytes[have] & 0xC0) == 0x80) have++;
  if (have < length && have == n && !settled) return wait_for_more;
  return {have, 0};
}

}  // namespace terminal
