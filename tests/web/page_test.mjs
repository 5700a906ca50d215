// The browser build in a real Chromium: the canvas shows exactly the pictures
// that the headless back-end draws for the same keys, keys reach the program
// as PC key words, and the page shows how the run ended.
//
// Settings: see chromium_page.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';

import { BUFFER_KEYS, PAGE_KEYS, PROGRAM_KEYS } from '../../web/catalogue.js';
import { compareWith, servePageAround, setting, typeAtFrames } from './chromium_page.mjs';
import { rowCoverage } from './row_coverage.mjs';

// The picture egascene-replay writes for a key script, as a data: URL.
const work = mkdtempSync(join(tmpdir(), 'egascene-web-'));
const references = new Map();
const reference = (script) => {
  if (!references.has(script)) {
    const replay = setting('EGASCENE_REPLAY');
    const png = join(work, `reference-${references.size}.png`);
    execFileSync(replay, ['--keys', script, '--png', png], { cwd: dirname(replay) });
    references.set(script, `data:image/png;base64,${readFileSync(png).toString('base64')}`);
  }
  return references.get(script);
};

// The world state after the last frame of a key script, from the replay
// tool's trace.
const finalState = (script) => {
  const replay = setting('EGASCENE_REPLAY');
  const trace = execFileSync(replay, ['--keys', script, '--trace', '-'], { cwd: dirname(replay), encoding: 'utf8' });
  return JSON.parse(trace.trim().split('\n').pop());
};

// Keys typed at exact frames: speed up and turn, run, then stop, so that the
// picture comes to rest where the cursor's steps put it; and the same keys as
// the replay tool's script.
const [up, down, left] = [0x4800, 0x5000, 0x4b00];
const drive = {
  keysAt: { 1: [up, up, left, left], 32: [down, down, down] },
  script: '{Up Up Left Left} wait:30 {Down Down Down} wait:20',
};

const assertPicture = async (page, script) => {
  const result = await compareWith(page, reference(script));
  assert.equal(result.differing, 0, `canvas against replay of "${script}": ${JSON.stringify(result)}`);
};

// Resolves once `count` more pages have been shown.
const afterFrames = async (page, count) => {
  const start = await page.evaluate(() => window.egascene.frames);
  await page.waitForFunction((n) => window.egascene.frames >= n, start + count);
};

const canvasIsBlack = (page) => page.evaluate(
  () => window.canvasPixels().every((v, i) => (i % 4 === 3 ? v === 255 : v === 0)));

describe('the page in Chromium', () => {
  const site = servePageAround(work);

  // A fresh tab on the page, running, with the canvas focused by a click.
  const open = async (query = '') => {
    const page = await site.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    page.errors = errors;
    await page.goto(site.url + query);
    return page;
  };
  const openRunning = async () => {
    const page = await open();
    await page.waitForFunction(() => window.egascene.state === 'running');
    await page.click('#screen');
    return page;
  };

  it('shows the picture of the headless back-end, and it stays still', async () => {
    // The first pages shown are the blank ones of the mode's start.
    const page = await openRunning();
    await page.waitForFunction(() => window.egascene.frames >= 5);
    await assertPicture(page, 'wait:3');
    await afterFrames(page, 10);
    await assertPicture(page, 'wait:3');
    // 350 rows on a 4:3 screen, in sharp pixels.
    const shape = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      return { ratio: box.width / box.height, rendering: getComputedStyle(canvas).imageRendering };
    });
    assert.ok(Math.abs(shape.ratio - 4 / 3) < 0.01, `width / height ${shape.ratio}`);
    assert.equal(shape.rendering, 'pixelated');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('F1, then Left, change the picture as they do in the headless build', async () => {
    const page = await openRunning();
    await afterFrames(page, 3);
    await page.keyboard.press('F1');
    await afterFrames(page, 4);
    await assertPicture(page, 'F1 wait:3');
    assert.notEqual((await compareWith(page, reference('wait:3'))).differing, 0);
    await page.keyboard.press('ArrowLeft');
    await afterFrames(page, 4);
    await assertPicture(page, 'F1 Left wait:3');
    assert.notEqual((await compareWith(page, reference('F1 wait:3'))).differing, 0);
    await page.close();
  });

  it('moves the cursor frame for frame as the headless build does', async () => {
    // The page is shown at each frame's start and the keys are taken later in
    // the same frame.
    const page = await site.browser.newPage();
    await typeAtFrames(page, drive.keysAt);
    await page.goto(site.url);
    await page.waitForFunction(() => window.egascene.frames >= 70);
    await assertPicture(page, drive.script);
    // One frame more or less of travel gives another picture.
    assert.notEqual((await compareWith(page, reference('{Up Up Left Left} wait:31 {Down Down Down} wait:20'))).differing, 0);
    assert.notEqual((await compareWith(page, reference('wait:3'))).differing, 0);
    await page.close();
  });

  it('computes the same bits as the host build', async () => {
    // Ten F2 bring the camera's yaw to 2.5 and four Left the heading to 0.8,
    // angles whose sine a C library may round differently in the last bit;
    // then the cursor runs and stops. The speed-up comes as the grey Up
    // stored after an F11, which the keyboard read passes over. The world is
    // taken as the page of frame 51 is shown: as frame 50 left it.
    const page = await site.browser.newPage();
    await page.addInitScript(() => {
      const [f11, greyUp, down, left, f2] = [0x8500, 0x48e0, 0x5000, 0x4b00, 0x3c00];
      const keysAt = { 1: Array(10).fill(f2), 12: [left, left, f11, left, left, greyUp], 40: [down, down] };
      window.egasceneFrameHook = (shown, type) => {
        (keysAt[shown - 1] ?? []).forEach(type);
        if (shown === 52) window.worldAfter50 = [window.egascene.world(), window.egascene.worldTypes()];
      };
    });
    await page.goto(site.url);
    await page.waitForFunction(() => window.worldAfter50);
    const [world, types] = await page.evaluate(() => window.worldAfter50);
    const host = finalState('{F2*10} wait:10 {Left Left 0x8500 Left Left 0x48E0} wait:27 {Down Down} wait:10');
    assert.equal(host.frame, 50);
    // Every variable the trace shows, at its own width.
    const exact = (name, v) => (types[name] === 'float32' ? Math.fround(v) : v);
    for (const name of Object.keys(host).filter((key) => !['frame', 'fills', 'quit'].includes(key))) {
      assert.ok(name in types, `the page knows ${name}`);
      const wanted = Array.isArray(host[name]) ? host[name].map((row) => row.map((v) => exact(name, v)))
                                               : exact(name, host[name]);
      assert.deepEqual(world[name], wanted, name);
    }
    assert.equal(world.view_angle, Math.fround(2.5));
    await page.close();
  });

  it('holds 15 keys typed at once and drops the rest, as the headless build does', async () => {
    const page = await site.browser.newPage();
    await typeAtFrames(page, { 1: Array(20).fill(0x3b00) });
    await page.goto(site.url);
    await page.waitForFunction(() => window.egascene.frames >= 40);
    await assertPicture(page, '{F1*20} wait:30');
    assert.notEqual((await compareWith(page, reference('{F1*14} wait:30'))).differing, 0);
    await page.close();
  });

  it('typed characters act like the keys with the same codes', async () => {
    // ';' has the code of F1 and 'K' that of Left, in any layout: on a French
    // one ';' lies where a US keyboard has ','.
    const cases = {
      typed: (page) => page.keyboard.type(';K'),
      'French layout': (page) => page.evaluate(() => {
        const canvas = document.getElementById('screen');
        for (const [key, code, shiftKey] of [[';', 'Comma', false], ['K', 'KeyK', true]]) {
          canvas.dispatchEvent(new KeyboardEvent('keydown', { key, code, shiftKey, bubbles: true }));
        }
      }),
    };
    for (const [name, typeKeys] of Object.entries(cases)) {
      const page = await openRunning();
      await typeKeys(page);
      await afterFrames(page, 5);
      await assertPicture(page, 'F1 Left wait:3');
      await page.close();
    }
  });

  it('keys the program reads are kept from the browser, others are not', async () => {
    const page = await openRunning();
    await page.evaluate(() => {
      window.prevented = [];
      window.addEventListener('keydown', (e) => {
        if (!['Shift', 'Alt', 'Control', 'Meta'].includes(e.key)) window.prevented.push(e.defaultPrevented);
      });
    });
    const cases = [['F1', true], ['F5', true], ['ArrowUp', true], ['x', true], ['Shift+Digit2', true],
                   ['F11', false], ['Alt+x', false], ['Control+x', false]];
    for (const [key] of cases) await page.keyboard.press(key);
    const prevented = await page.evaluate(() => window.prevented);
    assert.deepEqual(prevented, cases.map(([, wanted]) => wanted), cases.map(([key]) => key).join(' '));
    await page.close();
  });

  it('Esc ends the run, and Start again begins a fresh one', async () => {
    const page = await openRunning();
    await page.keyboard.press('F1');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.egascene.state === 'ended');
    assert.equal(await page.evaluate(() => window.egascene.exitStatus), 0);
    assert.match(await page.textContent('#status'), /ended/);
    assert.equal(await page.isVisible('#again'), true);
    assert.equal(await canvasIsBlack(page), true);

    await page.click('#again');
    await page.waitForFunction(() => window.egascene.state === 'running');
    await afterFrames(page, 3);
    await assertPicture(page, 'wait:3');
    assert.equal(await page.isVisible('#again'), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('a missing or bad driver file gives the Graphics Error line', async () => {
    const cases = {
      missing: 'Graphics Error:Device driver file not found (EGAVGA.BGI)\n',
      bad: 'Graphics Error:Invalid device driver file (EGAVGA.BGI)\n',
    };
    for (const [driver, line] of Object.entries(cases)) {
      const page = await open(`?driver=${driver}`);
      await page.waitForFunction(() => window.egascene.state === 'ended');
      assert.equal(await page.textContent('#output'), line, driver);
      assert.equal(await page.evaluate(() => window.egascene.exitStatus), 1, driver);
      assert.equal(await page.evaluate(() => window.egascene.frames), 0, driver);
      assert.equal(await page.isVisible('#again'), true, driver);
      assert.deepEqual(page.errors, [], driver);
      await page.close();
    }
  });

  // The picture as the screen shows it, for a fixture of alternating white
  // and black rows put on the canvas once the run has ended: the middle
  // column of a screenshot of the canvas's box, as grey levels.
  const shownColumn = async (page) => {
    await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const stripes = new ImageData(canvas.width, canvas.height);
      stripes.data.fill(255);
      for (let y = 1; y < canvas.height; y += 2) {
        for (let x = 0; x < canvas.width; x++) stripes.data.fill(0, (y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 3);
      }
      canvas.getContext('2d').putImageData(stripes, 0, 0);
      window.dispatchEvent(new Event('resize'));  // drawn again, as after any change of size
    });
    const box = await page.locator('#screen').boundingBox();
    const png = await page.screenshot({ clip: box });
    const column = await page.evaluate(async (url) => {
      const image = await window.decodePng(url);
      const middle = Math.floor(image.width / 2);
      return Array.from({ length: image.height }, (_, y) => image.data[4 * (y * image.width + middle)]);
    }, `data:image/png;base64,${png.toString('base64')}`);
    return { box, column };
  };

  it('shows the picture as large as the window allows, at 4:3, every row as thick as the next', async () => {
    // [window, rows each picture row gets (0: not a whole number), the
    //  least width and height the picture takes]
    const cases = [
      [{ width: 1920, height: 1080 }, 3, [1400, 1050]],
      [{ width: 1901, height: 1079 }, 3, [1400, 1050]],
      [{ width: 1280, height: 720 }, 0, [910, 684]],
      [{ width: 800, height: 1000 }, 0, [760, 570]],
    ];
    for (const [size, rowsEach, [leastWidth, leastHeight]] of cases) {
      const name = `${size.width} x ${size.height}`;
      // Laid out again as the window changes size.
      const page = await open();
      await page.waitForFunction(() => window.egascene.state === 'running');
      await page.setViewportSize(size);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.egascene.state === 'ended');
      const { box, column } = await shownColumn(page);
      assert.ok(box.width >= leastWidth && box.height >= leastHeight, `${name}: ${JSON.stringify(box)}`);
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= size.width && box.y + box.height <= size.height,
                `${name}: ${JSON.stringify(box)}`);
      assert.ok(Math.abs(box.width - (box.height * 4) / 3) <= 1, `${name}: ${JSON.stringify(box)}`);
      // Every picture row is there and covers its share of the height: a
      // whole number of screen rows, or else its share to within a hundredth
      // of a row, blended only where two rows meet.
      const cover = rowCoverage(column);
      assert.equal(cover.length, 350, name);
      if (rowsEach) {
        assert.ok(column.every((v) => v === 0 || v === 255), `${name}: blended rows`);
        assert.deepEqual([...new Set(cover)], [rowsEach], name);
      } else {
        const off = Math.max(...cover.map((c) => Math.abs(c - box.height / 350)));
        assert.ok(off <= 0.01, `${name}: a row's share is off by ${off}`);
      }
      assert.deepEqual(page.errors, [], name);
      await page.close();
    }
  });

  it('says when keys do not reach the program, which runs on meanwhile', async () => {
    const page = await openRunning();
    const steering = /^Running: the keys steer the scene\.$/;
    const notSteering = /keys are not reaching the program: click the picture to steer/;
    assert.match(await page.textContent('#status'), steering);
    const ways = {
      'a click outside': async () => page.click('h1'),
      // Tab leaves the picture for the next control, and Shift+Tab comes back.
      Tab: async () => {
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'full-screen');
      },
    };
    for (const [way, leave] of Object.entries(ways)) {
      await leave();
      assert.match(await page.textContent('#status'), notSteering, way);
      await afterFrames(page, 3);
      assert.equal(await page.evaluate(() => window.egascene.state), 'running', way);
      if (way === 'Tab') await page.keyboard.press('Shift+Tab');
      else await page.click('#screen');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', way);
      assert.match(await page.textContent('#status'), steering, way);
    }
    // A hidden tab gets no frames: the status says so.
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    assert.match(await page.textContent('#status'), /^Paused while the tab is hidden\.$/);
    await page.close();
  });

  it('Full screen takes the whole screen and gives the keys back to the picture', async () => {
    const page = await openRunning();
    // The button's text follows the browser's fullscreenchange, which comes
    // after the change itself.
    const buttonSays = (text) =>
      page.waitForFunction((t) => document.getElementById('full-screen').textContent === t, text);
    await page.click('#full-screen');
    await buttonSays('Leave full screen');
    assert.equal(await page.evaluate(() => document.fullscreenElement === document.documentElement), true);
    await page.waitForFunction(() => document.activeElement.id === 'screen');
    assert.match(await page.textContent('#status'), /keys steer/);
    await page.click('#full-screen');
    await buttonSays('Full screen');
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('names the page settings it cannot use, with what it uses instead', async () => {
    const cases = {
      '?fps=abc': ['Page setting fps=abc is not a whole number from 0 to 1000; using 70.'],
      '?fps=5000&driver=x': ['Page setting fps=5000 is not a whole number from 0 to 1000; using 70.',
                             'Page setting driver=x is not missing or bad; using the real driver file.'],
      '?fps=35': [],
    };
    for (const [query, lines] of Object.entries(cases)) {
      const page = await open(query);
      await page.waitForFunction(() => window.egascene.state === 'running');
      assert.deepEqual(await page.locator('#notes li').allTextContents(), lines, query);
      assert.equal(await page.isVisible('#notes'), lines.length > 0, query);
      await page.close();
    }
  });

  it('lists in its legend every key the catalogue gives the page', async () => {
    const page = await open();
    const rows = (selector) => page.locator(`${selector} tr`).evaluateAll(
      (trs) => trs.map((tr) => [...tr.cells].map((td) => td.innerText.replace(/\n/g, ', '))));
    assert.deepEqual(await rows('#program-keys'), PROGRAM_KEYS.map((k) => [k.key, k.other ?? '', k.does]));
    assert.deepEqual(await rows('#page-keys'), PAGE_KEYS.map((k) => [k.keys, k.does]));
    assert.equal(await page.locator('#buffer-keys').innerText(), String(BUFFER_KEYS));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('a hidden page draws no frames until it is shown again', async () => {
    // Headless Chromium keeps every tab visible, so the page is told it is
    // hidden the way a browser tells it.
    const page = await openRunning();
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await page.waitForTimeout(100);  // the frame already waiting may still come
    const hiddenAt = await page.evaluate(() => window.egascene.frames);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.egascene.frames), hiddenAt);
    await setHidden(false);
    await afterFrames(page, 3);
    await page.close();
  });

  describe('frame by frame', () => {
    const frames = (page) => page.evaluate(() => window.egascene.frames);
    const mode = async (page) => (await page.evaluate(() => window.egascene.study())).mode;
    const canvasPixels = (page) => page.evaluate(() => Array.from(window.canvasPixels()).join());
    const stateText = (page) => page.evaluate(() => document.getElementById('study-lines').innerText);
    // Held: no page is shown and the picture stays, over half a second.
    const assertHeld = async (page, name) => {
      await page.waitForTimeout(100);  // a frame already under way may still come
      const [count, pixels] = [await frames(page), await canvasPixels(page)];
      await page.waitForTimeout(500);
      assert.equal(await frames(page), count, `${name}: frames went on`);
      assert.equal(await canvasPixels(page), pixels, `${name}: the picture changed`);
      return count;
    };

    it('Pause holds the picture and its frames, by the key and by the button, until Pause again', async () => {
      const ways = {
        key: (page) => page.keyboard.press('Pause'),
        button: (page) => page.click('#pause'),
      };
      for (const [way, pause] of Object.entries(ways)) {
        const page = await openRunning();
        await afterFrames(page, 3);
        await pause(page);
        await assertHeld(page, way);
        assert.equal(await mode(page), 'paused', way);
        assert.match(await page.textContent('#status'), /^Paused: the next key resumes/, way);
        assert.equal(await page.textContent('#pause'), 'Resume', way);
        await pause(page);
        await afterFrames(page, 3);
        assert.equal(await mode(page), 'running', way);
        assert.match(await page.textContent('#status'), /^Running: the keys steer the scene\.$/, way);
        assert.deepEqual(page.errors, [], way);
        await page.close();
      }
    });

    it('the key that ends a pause is swallowed: it never reaches the buffer', async () => {
      const page = await openRunning();
      await afterFrames(page, 3);
      await page.keyboard.press('Pause');
      await page.keyboard.press('F1');
      await afterFrames(page, 5);
      assert.equal(await mode(page), 'running');
      await assertPicture(page, 'wait:3');
      await page.keyboard.press('Shift+F11');
      await page.waitForFunction(() => /buffer 0 of 15 waiting/.test(document.getElementById('study-lines').innerText));
      assert.match(await stateText(page), /last taken none yet, lost 0/);
      // The next F1 is the program's again.
      await page.keyboard.press('F1');
      await afterFrames(page, 4);
      await assertPicture(page, 'F1 wait:3');
      await page.close();
    });

    it('a step runs exactly one frame, and a key typed while stepping is read by it, as in a replay', async () => {
      const page = await openRunning();
      await afterFrames(page, 3);
      await page.keyboard.press('Shift+F11');
      await page.keyboard.press('ScrollLock');  // from running: holds at the next page
      const held = await assertHeld(page, 'stepping');
      assert.equal(await mode(page), 'stepping');
      await page.keyboard.press('F1');
      assert.equal(await assertHeld(page, 'F1 typed'), held);
      await assertPicture(page, 'wait:3');
      await page.waitForFunction(() => / 3B00/.test(document.getElementById('study-lines').innerText));
      assert.match(await stateText(page), /buffer 1 of 15 waiting/);
      // The frame that reads F1 shows the picture before it; the next two
      // show its effect as the program draws it, first in part.
      const steps = [
        ['key', (p) => p.keyboard.press('ScrollLock'), 'wait:3 F1'],
        ['button', (p) => p.click('#step'), 'wait:3 F1 wait:1'],
        ['key again', (p) => p.keyboard.press('ScrollLock'), 'wait:3 F1 wait:2'],
      ];
      let shown = held;
      for (const [way, step, script] of steps) {
        await step(page);
        shown += 1;
        await page.waitForFunction((n) => window.egascene.frames === n, shown);
        assert.equal(await assertHeld(page, way), shown, way);
        await assertPicture(page, script);
        if (way === 'key') {
          await page.waitForFunction(() => /last taken 3B00/.test(document.getElementById('study-lines').innerText));
          assert.match(await stateText(page), /buffer 0 of 15 waiting/);
        }
      }
      assert.notEqual((await compareWith(page, reference('wait:3 F1 wait:1'))).differing, 0);
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    it('the pace keys and buttons halve and double the pace, which is shown', async () => {
      const page = await openRunning();
      const pace = () => page.textContent('#pace');
      const steps = [
        [() => page.keyboard.press('Control+F11'), '35 frames/s'],
        [() => page.click('#slower'), '18 frames/s'],
        [() => page.keyboard.press('Control+F12'), '35 frames/s'],
        [() => page.click('#faster'), '70 frames/s'],
      ];
      for (const [press, shown] of steps) {
        await press();
        await page.waitForFunction((t) => document.getElementById('pace').value === t, shown);
      }
      for (let i = 0; i < 4; i++) await page.keyboard.press('Control+F12');
      await page.waitForFunction(() => document.getElementById('pace').value === 'unpaced');
      // Down to 1 frame a second, and no faster than that.
      for (let i = 0; i < 12; i++) await page.keyboard.press('Control+F11');
      await page.waitForFunction(() => document.getElementById('pace').value === '1 frame/s');
      await page.waitForTimeout(1100);  // the frame at the old pace, and one at the new
      const count = await frames(page);
      await page.waitForTimeout(1500);
      assert.ok(await frames(page) - count <= 2, `${await frames(page) - count} frames in 1.5 s at 1 a second`);
      assert.equal(await pace(), '1 frame/s');
      await page.close();
    });

    it('the history keys and the timeline slider show the frames of the run, held there', async () => {
      // The drive of the frame-for-frame test, paused at a frame of its own;
      // each move shows the replay's picture of the frame it leads to.
      const upTo = (frame) => `{Up Up Left Left} wait:30 {Down Down Down} wait:${frame - 32}`;
      const page = await site.browser.newPage();
      await typeAtFrames(page, drive.keysAt, { 50: 'Pause' });
      await page.goto(site.url);
      await page.waitForFunction(() => window.egascene.study()?.mode === 'paused');
      await page.click('#screen');
      const held = (await page.evaluate(() => window.egascene.study())).frame;
      for (let i = 0; i < 3; i++) await page.keyboard.press('Alt+ArrowLeft');
      await page.waitForFunction((f) => window.egascene.study()?.frame === f, held - 3);
      assert.equal((await page.evaluate(() => window.egascene.study())).mode, 'paused');
      await assertPicture(page, upTo(held - 3));
      await page.$eval('#timeline', (slider) => {
        slider.value = 40;
        slider.dispatchEvent(new Event('input'));
      });
      await page.waitForFunction(() => window.egascene.study()?.frame === 40);
      await assertPicture(page, upTo(40));
      await page.waitForFunction((f) => document.getElementById('timeline-frame').value === `frame 40 of ${f}`, held);
      await page.keyboard.press('Alt+End');
      await page.waitForFunction((f) => window.egascene.study()?.frame === f, held);
      await assertPicture(page, upTo(held));
      await page.close();
    });

    it('the slider dragged by the mouse over a long history shows each frame it passes', async () => {
      const page = await open('?fps=0');
      await page.waitForFunction(() => window.egascene.frames >= 5000, null, { timeout: 120000 });
      await page.click('#pause');
      await page.waitForFunction(() => window.egascene.study()?.mode === 'paused');
      const last = (await page.evaluate(() => window.egascene.study())).history[1];
      // Each step's frame as the slider asks it, and each frame shown, read
      // once the program has handed the page its turn.
      await page.evaluate(() => {
        const notes = (window.dragNotes = { asked: [], shown: [] });
        const slider = document.getElementById('timeline');
        slider.addEventListener('input', () => notes.asked.push(Number(slider.value)), true);
        window.egasceneFrameHook = () => queueMicrotask(() => notes.shown.push(window.egascene.study().frame));
      });
      const box = await page.locator('#timeline').boundingBox();
      const y = box.y + box.height / 2;
      await page.mouse.move(box.x, y);
      await page.mouse.down();
      for (let x = 1; x <= box.width; x++) await page.mouse.move(box.x + x, y);
      await page.mouse.up();
      await page.waitForFunction((f) => window.dragNotes.shown.at(-1) === f, last);
      const { asked, shown } = await page.evaluate(() => window.dragNotes);
      assert.equal(asked[0], 0);
      assert.equal(asked.at(-1), last);
      assert.ok(asked.length > 50, `${asked.length} steps`);
      const passed = shown.filter((frame, i) => frame !== shown[i - 1]);
      assert.deepEqual(passed, asked);
      assert.equal(await page.textContent('#timeline-frame'), `frame ${last} of ${last}`);
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    it('the overlay shows the world of a known run beside the picture, and its map', async () => {
      // The drive of the frame-for-frame test, held by Pause at a frame of
      // its own; the overlay's values are those of the replay's trace for
      // that frame.
      const page = await site.browser.newPage();
      await typeAtFrames(page, drive.keysAt, { 24: 'Pause' });
      await page.goto(site.url);
      await page.waitForFunction(() => window.egascene.frames === 25 && window.egascene.study()?.mode === 'paused');
      await page.click('#show-state');
      await page.waitForFunction(() => /^frame \d+ +paused/.test(document.getElementById('study-lines').innerText));
      const text = await stateText(page);
      const frame = Number(/^frame (\d+)/.exec(text)[1]);
      const replay = setting('EGASCENE_REPLAY');
      const trace = execFileSync(replay, ['--keys', drive.script, '--trace', '-'],
                                 { cwd: dirname(replay), encoding: 'utf8' });
      const world = trace.trim().split('\n').map((line) => JSON.parse(line)).find((w) => w.frame === frame);
      // Each value as the overlay prints it, to its last printed digit.
      const values = [
        [/cursor x (\S+) z (\S+) units/, [world.cursorx, world.cursorz], 0.005],
        [/heading (\S+) rad/, [world.cursor_direction], 0.0005],
        [/speed (\S+) units\/frame/, [world.time], 0.0005],
        [/camera direction (\S+) rad/, [world.view_direction], 0.0005],
        [/camera angle (\S+) rad/, [world.view_angle], 0.0005],
        [/distance (\S+):/, [world.viewpoint_distance], 0],
        [/height (\S+):/, [world.viewing_heigth], 0],
        [/camera at x (\S+) z (\S+)/, [world.viewpointx, -world.viewpointz], 0.005],
      ];
      for (const [pattern, wanted, within] of values) {
        const shown = pattern.exec(text);
        assert.ok(shown, `${pattern} in ${text}`);
        wanted.forEach((v, i) => assert.ok(Math.abs(Number(shown[i + 1]) - v) <= within + 1e-9,
                                           `${pattern}: ${shown[0]} for ${v}`));
      }
      assert.ok(world.time > 0 && world.cursor_direction > 0, 'a state with the cursor under way');
      // The picture is still the page itself, and the map follows the cursor.
      await assertPicture(page, `{Up Up Left Left} wait:${frame - 1}`);
      const parts = await page.$$eval('#study-map [data-part]', (shapes) => shapes.map((s) => s.dataset.part));
      for (const part of ['grid', 'panel', 'boxes', 'cursor', 'heading', 'camera', 'field of view', 'horizon']) {
        assert.ok(parts.includes(part), `${part} on the map: ${parts}`);
      }
      const cursor = await page.$eval('#study-map [data-part="cursor"]', (shape) => {
        const points = [...shape.points];
        return [points.reduce((a, p) => a + p.x, 0) / points.length, points.reduce((a, p) => a + p.y, 0) / points.length];
      });
      assert.ok(Math.abs(cursor[0] - 0.5) < 0.01 && Math.abs(cursor[1] - 0.5) < 0.01, `cursor at ${cursor}`);
      const box = await page.locator('#study').boundingBox();
      const picture = await page.locator('#screen').boundingBox();
      assert.ok(box.x >= picture.x + picture.width, 'beside the picture');
      await page.close();
    });

    it('with the state shown, the layout leaving the larger picture wins, whole on the page, which scrolls', async () => {
      // [viewport, the layout]
      const cases = [[{ width: 640, height: 480 }, 'stacked'], [{ width: 800, height: 600 }, 'stacked'],
                     [{ width: 1280, height: 720 }, 'side']];
      for (const [size, layout] of cases) {
        const name = `${size.width} x ${size.height}`;
        const page = await open();
        await page.setViewportSize(size);
        await page.waitForFunction(() => window.egascene.state === 'running');
        await page.click('#show-state');
        await page.waitForFunction(() => /^frame \d+/.test(document.getElementById('study-lines').innerText));
        assert.equal(await page.evaluate(() => document.documentElement.dataset.layout), layout, name);
        const picture = await page.locator('#screen').boundingBox();
        const state = await page.locator('#study').boundingBox();
        assert.ok(picture.x >= 0 && picture.y >= 0 && picture.x + picture.width <= size.width, `${name}: ${JSON.stringify(picture)}`);
        assert.ok(picture.height >= 0.45 * size.height, `${name}: ${JSON.stringify(picture)}`);
        if (layout === 'side') {
          assert.ok(state.x >= picture.x + picture.width, `${name}: the state beside the picture`);
          assert.ok(state.x + state.width <= size.width, `${name}: ${JSON.stringify(state)}`);
        } else {
          assert.ok(state.y >= picture.y + picture.height, `${name}: the state below the picture`);
          const scrolls = await page.evaluate(() => document.documentElement.scrollHeight > window.innerHeight);
          assert.equal(scrolls, true, `${name}: the page scrolls to the rest`);
        }
        assert.deepEqual(page.errors, [], name);
        await page.close();
      }
    });

    it('a key lost to the full buffer beeps once a gesture allowed sound, unless the beep is off', async () => {
      const cases = { '': [1, 2], '?beep=off': [0, 0] };
      for (const [query, [first, second]] of Object.entries(cases)) {
        const page = await open(query);
        await page.waitForFunction(() => window.egascene.state === 'running');
        await page.click('#screen');  // the gesture
        assert.equal(await page.isChecked('#beep'), query === '', query);
        await page.keyboard.press('ScrollLock');  // held: nothing is taken from the buffer
        for (let i = 0; i < 15; i++) await page.keyboard.press('F1');
        assert.equal(await page.evaluate(() => window.egascene.beeps), 0, query);
        await page.keyboard.press('F1');
        await page.keyboard.press('F1');  // while the tone sounds: no second one
        assert.equal(await page.evaluate(() => window.egascene.beeps), first, query);
        await page.waitForTimeout(150);
        await page.keyboard.press('F1');
        assert.equal(await page.evaluate(() => window.egascene.beeps), second, query);
        // Silenced with the control.
        await page.uncheck('#beep');
        await page.click('#screen');
        await page.waitForTimeout(150);
        await page.keyboard.press('F1');
        assert.equal(await page.evaluate(() => window.egascene.beeps), second, `${query}, silenced`);
        await page.click('#show-state');
        await page.waitForFunction(() => /lost 4/.test(document.getElementById('study-lines').innerText));
        assert.deepEqual(page.errors, [], query);
        await page.close();
      }
    });
  });
});
