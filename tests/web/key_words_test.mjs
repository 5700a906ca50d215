// Browser key presses to PC key words: characters in the user's layout with
// the US scan code of the key's place, the BIOS words of keys held with
// Shift, Ctrl and Alt, and the keys that stay the browser's.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { CHARACTER, keyWordOf } from '../../web/key-words.js';

const press = (code, key, mods = '', altGraph = false) => ({
  code, key,
  shiftKey: mods.includes('S'), ctrlKey: mods.includes('C'), altKey: mods.includes('A'),
  metaKey: mods.includes('M'),
  getModifierState: (name) => name === 'AltGraph' && altGraph,
});

// [what, event, the word (-1: taken, nothing given), the browser keeps its action]
const cases = [
  ['a letter', press('KeyK', 'k'), 0x256b],
  ['a capital', press('KeyK', 'K', 'S'), 0x254b],
  ['a shifted digit', press('Digit2', '@', 'S'), 0x0340],
  ['the layout\'s character at a US place (French)', press('KeyQ', 'a'), 0x1061],
  ['a code page 437 letter (German)', press('Semicolon', 'ö'), 0x2794],
  ['a character from a key a PC lacks', press('IntlRo', '\\'), CHARACTER | 0x5c],
  ['Esc', press('Escape', 'Escape'), 0x011b],
  ['F1', press('F1', 'F1'), 0x3b00],
  ['F10', press('F10', 'F10'), 0x4400],
  ['Shift+F1', press('F1', 'F1', 'S'), 0x5400],
  ['Ctrl+F1', press('F1', 'F1', 'C'), 0x5e00],
  ['Alt+F1', press('F1', 'F1', 'A'), 0x6800],
  ['Left', press('ArrowLeft', 'ArrowLeft'), 0x4b00],
  ['Shift+Up', press('ArrowUp', 'ArrowUp', 'S'), 0x4800],
  ['Ctrl+Left', press('ArrowLeft', 'ArrowLeft', 'C'), 0x7300],
  ['Alt+Left', press('ArrowLeft', 'ArrowLeft', 'A'), -1],
  ['keypad 8, NumLock on', press('Numpad8', '8'), 0x4838],
  ['keypad 8, NumLock off', press('Numpad8', 'ArrowUp'), 0x4800],
  ['keypad 5, NumLock off', press('Numpad5', 'Clear'), -1],
  ['Enter', press('Enter', 'Enter'), 0x1c0d],
  ['Ctrl+Enter', press('Enter', 'Enter', 'C'), 0x1c0a],
  ['Shift+Tab', press('Tab', 'Tab', 'S'), 0x0f00],
  ['Space', press('Space', ' '), 0x3920],
  ['Ctrl+Break', press('Pause', 'Cancel', 'C'), 0x0000],
  ['Ctrl+A', press('KeyA', 'a', 'C'), 0x1e01, true],
  ['Ctrl+[ (the code of Esc)', press('BracketLeft', '[', 'C'), 0x1a1b, true],
  ['Alt+H', press('KeyH', 'h', 'A'), 0x2300, true],
  ['Alt+1', press('Digit1', '1', 'A'), 0x7800, true],
  ['Alt+;', press('Semicolon', ';', 'A'), -1, true],
  ['AltGr+Q types its character (German @)', press('KeyQ', '@', 'CA', true), 0x1040],
];

const browserOnly = [
  ['F11', press('F11', 'F11')],
  ['F12', press('F12', 'F12')],
  ['Meta+R', press('KeyR', 'r', 'M')],
  ['Shift alone', press('ShiftLeft', 'Shift', 'S')],
  ['a dead key', press('BracketLeft', 'Dead')],
  ['a character code page 437 lacks', press('KeyE', '€', 'CA', true)],
];

describe('key words', () => {
  it('are the BIOS words for the key, its place and its modifiers', () => {
    for (const [what, event, word, browser = false] of cases) {
      const typed = keyWordOf(event);
      assert.notEqual(typed, null, what);
      assert.equal(typed.word, word, `${what}: 0x${typed.word.toString(16)}`);
      assert.equal(Boolean(typed.browser), browser, `${what}: the browser keeps its action`);
    }
  });

  it('leave the browser its own keys', () => {
    for (const [what, event] of browserOnly) assert.equal(keyWordOf(event), null, what);
  });
});
