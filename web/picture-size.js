// How large the 640 × 350 picture is shown, in device pixels: at 4:3, as on
// the monitors the mode was made for (its pixels are tall), and as large as
// the room allows.
//
// Where a whole number of device rows per picture row fits and gives at
// least nine tenths of the largest size, that size is taken (`exact`): every
// row is exactly as thick as the next, and the browser's nearest-pixel
// scaling alone shows it sharp. Otherwise the picture fills the room and the
// page mixes its rows itself (mixRows): every picture row covers exactly
// height / 350 device rows, in its own colour but for at most one blended
// device row where it meets the next. Columns are repeated `across` times,
// then narrowed smoothly to the width.
import { HEIGHT, WIDTH } from './program-data.js';

export { HEIGHT, WIDTH };

// Below this share of the largest size, the whole-number size is not taken.
const EXACT_SHARE = 0.9;

export function pictureSize(roomWidth, roomHeight) {
  const room = { width: Math.max(1, Math.floor(roomWidth)), height: Math.max(1, Math.floor(roomHeight)) };
  const fourByThree = (height) => Math.min(room.width, Math.round((height * 4) / 3));
  const fit = Math.max(1, Math.min(room.height, Math.floor((room.width * 3) / 4)));
  const whole = Math.floor(fit / HEIGHT);
  if (whole >= 1 && whole * HEIGHT >= EXACT_SHARE * fit) {
    return { width: fourByThree(whole * HEIGHT), height: whole * HEIGHT, exact: true };
  }
  const width = fourByThree(fit);
  return { width, height: fit, exact: false, across: Math.ceil(width / WIDTH) };
}

// For each of `height` device rows (at least 350), the picture row it
// starts in and the share of it that the next row covers: a device row
// spans 350 / height of a picture row, so it meets at most two.
export function rowShares(height) {
  const thickness = height / HEIGHT;
  const row = new Uint16Array(height);
  const next = new Float64Array(height);
  for (let y = 0; y < height; y++) {
    row[y] = Math.min(HEIGHT - 1, Math.floor(y / thickness + 1e-9));
    const over = y + 1 - (row[y] + 1) * thickness;  // how far the next row reaches in
    next[y] = row[y] + 1 < HEIGHT && over > 1e-9 ? over : 0;
  }
  return { row, next };
}

// 32-bit views of the pixel arrays, made once for each, so that copying a
// row allocates nothing.
const words = new WeakMap();
const wordsOf = (bytes) => {
  if (!words.has(bytes)) words.set(bytes, new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length >> 2));
  return words.get(bytes);
};

// The picture's RGBA rows (`source`, 640 × 350) into `target` (640 × the
// shares' height), each device row mixed from the rows it covers. Pixels
// are mixed as words, two channels at a time, in 256ths; most pixels equal
// the one below and are copied.
export function mixRows(source, target, { row, next }) {
  const from = wordsOf(source);
  const to = wordsOf(target);
  for (let y = 0; y < row.length; y++) {
    const top = row[y] * WIDTH;
    const out = y * WIDTH;
    const share = Math.round(next[y] * 256);
    if (share === 0) {
      for (let x = 0; x < WIDTH; x++) to[out + x] = from[top + x];
      continue;
    }
    const keep = 256 - share;
    for (let x = 0; x < WIDTH; x++) {
      const a = from[top + x];
      const b = from[top + WIDTH + x];
      if (a === b) {
        to[out + x] = a;
        continue;
      }
      const evens = (((a & 0xff00ff) * keep + (b & 0xff00ff) * share + 0x800080) >>> 8) & 0xff00ff;
      const odds = ((((a >>> 8) & 0xff00ff) * keep + ((b >>> 8) & 0xff00ff) * share + 0x800080) >>> 8) & 0xff00ff;
      to[out + x] = (evens | (odds << 8)) >>> 0;
    }
  }
}
