// Browser key presses to PC key words, as the BIOS keyboard read gives them
// (the same rules as the window's): a key that types a character gives that
// character (in the user's layout, code page 437) with the scan code of the
// key's place on a US PC keyboard; a key without a character gives its scan
// code and character 0. F11, F12, Meta and the keys a PC lacks stay the
// browser's.

// A character with no scan code known here; the program's side adds the US
// scan code of the key that types it.
export const CHARACTER = 0x10000;

const word = (scan, ch = 0) => (scan << 8) | ch;

// Scan codes by KeyboardEvent.code: the places on a US PC keyboard.
const scanCodes = (() => {
  const codes = {};
  'QWERTYUIOP'.split('').forEach((c, i) => { codes[`Key${c}`] = 0x10 + i; });
  'ASDFGHJKL'.split('').forEach((c, i) => { codes[`Key${c}`] = 0x1e + i; });
  'ZXCVBNM'.split('').forEach((c, i) => { codes[`Key${c}`] = 0x2c + i; });
  '1234567890'.split('').forEach((c, i) => { codes[`Digit${c}`] = 0x02 + i; });
  Object.assign(codes, {
    Escape: 0x01, Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f, BracketLeft: 0x1a,
    BracketRight: 0x1b, Enter: 0x1c, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, Backslash: 0x2b,
    Comma: 0x33, Period: 0x34, Slash: 0x35, Space: 0x39, IntlBackslash: 0x56,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4b, ArrowRight: 0x4d, End: 0x4f,
    ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
    NumpadDivide: 0x35, NumpadMultiply: 0x37, NumpadSubtract: 0x4a, NumpadAdd: 0x4e,
    NumpadEnter: 0x1c, Numpad1: 0x4f, Numpad2: 0x50, Numpad3: 0x51, Numpad4: 0x4b, Numpad5: 0x4c,
    Numpad6: 0x4d, Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, Numpad0: 0x52, NumpadDecimal: 0x53,
  });
  return codes;
})();

const navigationCodes = new Set(['Insert', 'Delete', 'Home', 'End', 'PageUp', 'PageDown',
                                 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);

// Code page 437 from 0x80 on, as Unicode.
const highHalf = [
  0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
  0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x20A7, 0x192,
  0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x2310, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
  0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
  0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x3B1, 0xDF, 0x393, 0x3C0, 0x3A3, 0x3C3, 0xB5, 0x3C4, 0x3A6, 0x398, 0x3A9, 0x3B4,
  0x221E, 0x3C6, 0x3B5, 0x2229, 0x2261, 0xB1, 0x2265, 0x2264, 0x2320, 0x2321, 0xF7, 0x2248,
  0xB0, 0x2219, 0xB7, 0x221A, 0x207F, 0xB2, 0x25A0, 0xA0,
];

// The code page 437 character for a key's text; 0 when it has none.
export const cp437 = (text) => {
  if ([...text].length !== 1) return 0;
  const cp = text.codePointAt(0);
  if (cp >= 0x20 && cp < 0x7f) return cp;
  const i = highHalf.indexOf(cp);
  return i < 0 ? 0 : 0x80 + i;
};

// Shift, Ctrl and Alt as the BIOS tells them apart; AltGr (Ctrl+Alt on some
// systems) types characters.
const modifiers = (event) => {
  const altGraph = event.getModifierState?.('AltGraph') ?? false;
  const ctrl = event.ctrlKey && !event.altKey && !altGraph;
  const alt = event.altKey && !event.ctrlKey && !altGraph;
  return { shift: event.shiftKey, ctrl, alt };
};

// F1-F10 with Shift, Ctrl and Alt.
const functionKey = (n, m) => word((m.alt ? 0x67 : m.ctrl ? 0x5d : m.shift ? 0x53 : 0x3a) + n);

// The cursor block, and the keypad with NumLock off.
const navigationKey = (scan, m) => {
  if (m.alt) return -1;
  if (!m.ctrl) return scan === 0x4c ? -1 : word(scan);
  const ctrlCodes = { 0x4b: 0x73, 0x4d: 0x74, 0x4f: 0x75, 0x51: 0x76, 0x47: 0x77, 0x49: 0x84 };
  return scan in ctrlCodes ? word(ctrlCodes[scan]) : -1;
};

const isLetterScan = (s) => (s >= 0x10 && s <= 0x19) || (s >= 0x1e && s <= 0x26) || (s >= 0x2c && s <= 0x32);

// A character key held with Ctrl or Alt: a control code, or the scan code
// alone. `ch` is the key's unshifted character.
const chordKey = (scan, ch, m) => {
  if (m.alt) {
    if (scan >= 0x02 && scan <= 0x0d) return word(0x76 + scan);  // Alt+1..0, -, =
    return isLetterScan(scan) ? word(scan) : -1;
  }
  if (ch >= 'a' && ch <= 'z') return word(scan, ch.charCodeAt(0) - 0x60);
  const controls = { '[': 0x1b, '\\': 0x1c, ']': 0x1d, '-': 0x1f, 2: 0x00, 6: 0x1e };
  return ch in controls ? word(scan, controls[ch]) : -1;
};

// What one keydown types: { word } for the buffer (-1: the key is taken by
// the keyboard and gives nothing, as on a PC), and `browser` when the browser
// keeps the key's own action as well. null: the key is the browser's alone.
export function keyWordOf(event) {
  const { code, key } = event;
  if (event.metaKey || code === 'F11' || code === 'F12') return null;
  const m = modifiers(event);
  const fn = /^F([1-9]|10)$/.exec(code);
  if (fn) return { word: functionKey(Number(fn[1]), m) };
  const scan = scanCodes[code] ?? 0;
  switch (code) {
    case 'Escape': return { word: 0x011b };
    case 'Enter': case 'NumpadEnter':
      return m.alt ? null : { word: m.ctrl ? word(0x1c, 0x0a) : 0x1c0d };
    case 'Backspace': return { word: m.alt ? -1 : m.ctrl ? word(0x0e, 0x7f) : 0x0e08 };
    case 'Tab': return m.alt || m.ctrl ? null : { word: m.shift ? word(0x0f) : 0x0f09 };
    case 'Space': return { word: 0x3920 };
    case 'Pause': return m.ctrl ? { word: 0x0000 } : { word: -1 };  // Ctrl+Break: an empty word
    default: break;
  }
  if (navigationCodes.has(code)) return { word: navigationKey(scan, m) };
  // The keypad's digits follow NumLock (and Shift), which the browser has
  // already applied to `key`.
  if (/^Numpad[0-9]$|^NumpadDecimal$/.test(code) && key.length !== 1) return { word: navigationKey(scan, m) };
  if (m.ctrl || m.alt) {
    if (scan === 0) return null;
    const ch = key.length === 1 ? key.toLowerCase() : '';
    return { word: chordKey(scan, ch, m), browser: true };
  }
  const ch = cp437(key);
  if (ch === 0) return null;  // modifiers, dead keys, keys a PC lacks
  return { word: scan ? word(scan, ch) : CHARACTER | ch };
}
