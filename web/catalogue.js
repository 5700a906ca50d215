// Generated from the catalogue (catalogue/) by egascene-catalogue; do not edit: run
// tools/generate-docs.

// The settings the page takes in its query string, with the program's rules.
export const SETTINGS = [
  { page: 'fps', name: 'EGASCENE_FPS', kind: 'whole', low: 0, high: 1000, words: null, fallback: '70', complaint: 'is not a whole number from 0 to 1000' },
  { page: 'beep', name: 'EGASCENE_BEEP', kind: 'word', low: 0, high: 0, words: ['on', 'off'], fallback: 'on', complaint: 'is neither on nor off' },
];

// The program's keys: the key, the character that acts the same, what it does.
export const PROGRAM_KEYS = [
  { key: 'Esc', other: null, does: 'quit' },
  { key: 'F1', other: ';', does: 'carry the camera forward around the cursor' },
  { key: 'F2', other: '<', does: 'carry the camera back around the cursor' },
  { key: 'F3', other: '=', does: 'camera up one unit' },
  { key: 'F4', other: '>', does: 'camera down one unit' },
  { key: 'F5', other: '?', does: 'camera one unit nearer' },
  { key: 'F6', other: '@', does: 'camera one unit farther' },
  { key: 'Up', other: 'H', does: 'speed up by 0.1 units a frame, at most 2' },
  { key: 'Down', other: 'P', does: 'slow down by 0.1, never below 0' },
  { key: 'Left', other: 'K', does: 'turn the cursor left' },
  { key: 'Right', other: 'M', does: 'turn the cursor right' },
];

// The page's own keys, as the page takes them.
export const PAGE_KEYS = [
  { keys: 'Pause, Alt+F11', does: 'pause: the next key typed ends it and is swallowed' },
  { keys: 'Scroll Lock, Alt+F12', does: 'one frame, then hold; keys typed meanwhile wait in the buffer for the next frame' },
  { keys: 'Ctrl+F11', does: 'pace halved, down to 1 frame a second' },
  { keys: 'Ctrl+F12', does: 'pace doubled, up to unpaced' },
  { keys: 'Shift+F11', does: 'the state overlay and its map beside the picture, and away again' },
  { keys: 'Alt+Left', does: 'one frame back through the run\'s history; held, rewinding at the pace' },
  { keys: 'Alt+Right', does: 'one frame on, as Scroll Lock: through the history, the keys the run had' },
  { keys: 'Alt+PgUp', does: '70 frames back' },
  { keys: 'Alt+PgDn', does: '70 frames on, at most to the last frame reached' },
  { keys: 'Alt+Home', does: 'frame 0, before the first picture' },
  { keys: 'Alt+End', does: 'the last frame reached' },
  { keys: 'Alt+Insert', does: 'a frame by its number: its digits, then Enter' },
  { keys: 'F12', does: 'save the visible page as egascene-0001.png: in the window, the first free number in the current folder; the page downloads it, numbered from 1' },
  { keys: 'Shift+F12', does: 'save it with square pixels, 640 x 480, as egascene-square-0001.png' },
];

export const BUFFER_KEYS = 15;
