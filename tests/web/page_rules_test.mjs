// The page's own rules, without a browser: how large the picture is shown,
// and which page settings are used or named as unusable.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { readSettings } from '../../web/page-settings.js';
import { rowCoverage } from './row_coverage.mjs';
import { mixRows, pictureSize, rowShares } from '../../web/picture-size.js';

describe('the picture size', () => {
  it('takes a whole number of device rows per row where that keeps nine tenths of the room', () => {
    // [room width, room height, width, height]
    const cases = [
      [1568, 1056, 1400, 1050],  // 1920 x 1080 beside the panel: three rows each
      [1000, 700, 933, 700],     // two rows each, exactly
      [2000, 770, 933, 700],     // 700 of 770: nine tenths kept
      [467, 350, 467, 350],      // one row each
      [2600, 1440, 1867, 1400],  // four rows each
    ];
    for (const [roomWidth, roomHeight, width, height] of cases) {
      const size = pictureSize(roomWidth, roomHeight);
      assert.deepEqual(size, { width, height, exact: true }, `${roomWidth} x ${roomHeight}`);
    }
  });

  it('otherwise fills the room at 4:3, its columns repeated up to the width', () => {
    // [room width, room height, width, height, across]
    const cases = [
      [1240, 696, 928, 696, 2],   // 1280 x 720 beside the panel: 350 would be half of it
      [776, 2000, 776, 582, 2],   // narrow: the width decides
      [1600, 800, 1067, 800, 2],  // 700 would lose an eighth
      [600, 390, 520, 390, 1],    // 350 would lose just over a tenth
      [366, 600, 365, 274, 1],    // smaller than the picture
      [0, 0, 1, 1, 1],            // no room at all still gives a picture
    ];
    for (const [roomWidth, roomHeight, width, height, across] of cases) {
      const size = pictureSize(roomWidth, roomHeight);
      assert.deepEqual(size, { width, height, exact: false, across }, `${roomWidth} x ${roomHeight}`);
    }
  });

  it('never leaves the room, and stays 4:3 within a pixel', () => {
    for (let roomHeight = 1; roomHeight <= 1500; roomHeight += 1) {
      for (const roomWidth of [roomHeight, Math.round(roomHeight * 4 / 3), roomHeight * 2]) {
        const name = `${roomWidth} x ${roomHeight}`;
        const { width, height, across } = pictureSize(roomWidth, roomHeight);
        assert.ok(width <= Math.max(1, roomWidth) && height <= roomHeight, name);
        assert.ok(Math.abs(width - (height * 4) / 3) <= 1, `${name}: ${width} x ${height}`);
        if (across !== undefined) assert.ok(across * 640 >= width && (across - 1) * 640 < width, name);
      }
    }
  });
});

const stripes = () => {
  const picture = new Uint8ClampedArray(640 * 350 * 4).fill(255);
  for (let y = 1; y < 350; y += 2) {
    for (let x = 0; x < 640; x++) picture.fill(0, (y * 640 + x) * 4, (y * 640 + x) * 4 + 3);
  }
  return picture;
};

describe('the mixed rows of a picture that is no whole number of rows high', () => {
  it('give every row its exact share of the height, blended only where two rows meet', () => {
    const picture = stripes();
    for (let height = 351; height <= 1500; height += 7) {
      const target = new Uint8ClampedArray(640 * height * 4);
      mixRows(picture, target, rowShares(height));
      const column = Array.from({ length: height }, (_, y) => target[(y * 640 + 320) * 4]);
      const cover = rowCoverage(column);
      assert.equal(cover.length, 350, `${height}: every row is there`);
      const off = Math.max(...cover.map((c) => Math.abs(c - height / 350)));
      assert.ok(off <= 0.01, `${height}: a row's share is off by ${off}`);  // shares are in 256ths
      // Whole rows keep their colour in every column.
      for (let y = 0; y < height; y += 37) {
        const row = target.subarray(y * 640 * 4, (y + 1) * 640 * 4);
        assert.ok(row.every((v, i) => v === row[i % 4]), `${height}: row ${y} is not one colour`);
      }
    }
  });

  it('copy the rows unmixed where the height is a whole number of rows', () => {
    const picture = stripes().map((v, i) => (i % 4 === 3 ? 255 : (i >> 2) % 251));
    for (const height of [350, 700]) {
      const target = new Uint8ClampedArray(640 * height * 4);
      mixRows(picture, target, rowShares(height));
      for (let y = 0; y < height; y++) {
        const from = Math.floor(y / (height / 350)) * 640 * 4;
        assert.deepEqual(target.subarray(y * 2560, (y + 1) * 2560), picture.subarray(from, from + 2560), `${height}: ${y}`);
      }
    }
  });
});

describe('the page settings', () => {
  // Each case: [query, the settings read apart from their defaults].
  const expectSettings = (cases) => {
    for (const [query, wanted] of cases) {
      assert.deepEqual(readSettings(query), { fps: null, driver: 'real', beep: true, problems: [], ...wanted }, query);
    }
  };

  it('take what EGASCENE_FPS takes, and name every other value with the rate used', () => {
    // fps: the rate given to the program (null: its default)
    expectSettings([
      ['', {}],
      ['?fps=35', { fps: 35 }],
      ['?fps=0', { fps: 0 }],
      ['?fps=1000', { fps: 1000 }],
      ['?fps=+35', { fps: 35 }],   // a sign and leading blanks, as the C library reads them
      ['?fps=%2035', { fps: 35 }],
      ['?fps=', {}],               // empty, as an empty environment setting: the default
      ['?fps=abc', { problems: ['fps=abc is not a whole number from 0 to 1000; using 70'] }],
      ['?fps=5000', { problems: ['fps=5000 is not a whole number from 0 to 1000; using 70'] }],
      ['?fps=-1', { problems: ['fps=-1 is not a whole number from 0 to 1000; using 70'] }],
      ['?fps=35x', { problems: ['fps=35x is not a whole number from 0 to 1000; using 70'] }],
      ['?fps=35%20', { problems: ['fps=35  is not a whole number from 0 to 1000; using 70'] }],
      ['?fps=3.5', { problems: ['fps=3.5 is not a whole number from 0 to 1000; using 70'] }],
    ]);
  });

  it('take a missing or bad driver, and name any other driver or setting', () => {
    expectSettings([
      ['?driver=missing', { driver: 'missing' }],
      ['?driver=bad', { driver: 'bad' }],
      ['?driver=Missing', { problems: ['driver=Missing is not missing or bad; using the real driver file'] }],
      ['?fps=10&speed=2', { fps: 10, problems: ['speed is not a page setting (fps, beep, driver); ignored'] }],
      ['?driver=bad&fps=x', { driver: 'bad', problems: ['fps=x is not a whole number from 0 to 1000; using 70'] }],
    ]);
  });

  it('take the beep on or off as EGASCENE_BEEP does, and name any other value', () => {
    expectSettings([
      ['', {}],
      ['?beep=off', { beep: false }],
      ['?beep=on', {}],
      ['?beep=', {}],
      ['?beep=0', { problems: ['beep=0 is neither on nor off; using on'] }],
      ['?beep=OFF', { problems: ['beep=OFF is neither on nor off; using on'] }],
    ]);
  });
});
