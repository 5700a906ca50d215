// Sessions on the page in a real Chromium: a key script picked by the user
// plays at its frames and gives the replay tool's picture, a bad one is
// refused before anything runs, and every run's keys are recorded, saved on
// request and offered when it ends, replaying to the picture it showed.
//
// Settings: see chromium_page.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';

import { compareWith, keepPicture, servePageAround, setting, typeAtFrames } from './chromium_page.mjs';

const work = mkdtempSync(join(tmpdir(), 'egascene-web-session-'));

// egascene-replay's last picture of a key script file, as RGBA.
const replayPicture = (scriptFile) => {
  const replay = setting('EGASCENE_REPLAY');
  const png = `${scriptFile}.png`;
  execFileSync(replay, ['--keys-file', scriptFile, '--png', png], { cwd: dirname(replay) });
  return `data:image/png;base64,${readFileSync(png).toString('base64')}`;
};

// How many pixels of a picture kept (or, with no name, of the canvas now)
// differ from a PNG given as a data: URL; -1 for another size.
const differing = async (page, url, name = null) => (await compareWith(page, url, name)).differing;

// Whether the canvas now differs from the picture kept under `name`.
const changedSince = (page, name) => page.evaluate(
  (key) => window.canvasPixels().some((v, i) => v !== window[key][i]), name);

const script = (name, text) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(text) });

describe('sessions on the page', () => {
  const site = servePageAround(work);

  // With the key words keysAt[n], if given, typed at frame n.
  const openRunning = async (keysAt = null) => {
    const page = await site.browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    if (keysAt) await typeAtFrames(page, keysAt);
    await page.goto(site.url);
    await page.waitForFunction(() => window.egascene.state === 'running');
    await page.click('#screen');
    return page;
  };
  const runs = (page) => page.evaluate(() => window.egascene.runs);

  it('plays a picked script at its frames whatever is typed, then the keys steer again', async () => {
    const keys = 'Up*3 wait:20 Left F1 {Left Left 0x8500 F1} wait:10 Down*4 wait:200\n';
    writeFileSync(join(work, 'drive.keys'), keys);
    const page = await openRunning();
    await page.click('#pause');  // a program held is ended too, for the new run
    await page.setInputFiles('#play-file', script('drive.keys', keys));
    await page.waitForFunction(() => window.egascene.runs === 2 && window.egascene.state === 'running');
    for (const key of ['ArrowUp', 'ArrowUp', 'F2', 'ArrowRight']) await page.keyboard.press(key);  // ignored
    assert.equal(await page.evaluate(() => window.egascene.session.playing), true, 'typed while the script plays');
    await page.waitForFunction(() => !window.egascene.session.playing);
    assert.match(await page.textContent('#session'), /drive\.keys has been played/);
    assert.equal(await differing(page, replayPicture(join(work, 'drive.keys'))), 0);
    // The user's keys act again.
    await keepPicture(page, 'played');
    await page.keyboard.press('F1');
    const frames = await page.evaluate(() => window.egascene.frames);
    await page.waitForFunction((n) => window.egascene.frames > n + 5, frames);
    assert.equal(await changedSince(page, 'played'), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('refuses a script that does not parse, or is too large, before anything runs', async () => {
    // Larger than the page's memory too: refused by its size, never copied in.
    const tooLarge = 'the key script is larger than 2 MiB, the most the page takes';
    const cases = [
      ['bad.keys', 'Up wait:3\n{Left Bogus}\n', "line 2: bad key token 'Bogus}': unknown key"],
      ['five.keys', 'wait:1 '.repeat(3 << 18), tooLarge],  // 5.25 MiB
      ['thirty-five.keys', 'wait:1 '.repeat(20 << 18), tooLarge],  // 35 MiB
    ];
    for (const [name, text, why] of cases) {
      const page = await openRunning();
      await page.setInputFiles('#play-file', script(name, text));
      await page.waitForFunction(() => window.egascene.runs === 2 && window.egascene.state === 'ended');
      const session = await page.evaluate(() => window.egascene.session);
      assert.equal(session.refused, `${name}: ${why}`);
      assert.equal(await page.evaluate(() => window.egascene.frames), 0, 'no frame of the refused run');
      assert.match(await page.textContent('#session'), new RegExp(`refused: ${name.replace('.', '\\.')}`));
      assert.deepEqual(page.errors, [], name);
      await page.close();
    }
  });

  it('records every run: saved on request, offered at its end, replaying to the picture shown', async () => {
    // Bursts of 20 at exact frames, which the buffer cuts to 15, as typed.
    const [up, down, f2] = [0x4800, 0x5000, 0x3c00];
    const page = await openRunning({ 9: Array(20).fill(up), 11: [f2, f2], 59: Array(20).fill(down) });
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('F1');
    await page.waitForFunction(() => window.egascene.frames > 100);
    // The scene is still by now: the picture shown is the last one of both.
    await keepPicture(page, 'shown');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-keys')]);
    const saved = readFileSync(await download.path(), 'utf8');
    assert.match(saved, /^# egascene \S+ recording, display canvas, 70 frames per second, \d+ frames\n/);
    assert.match(saved, /\{Up\*20[ }]/);  // the burst, and keys pressed with it if any
    writeFileSync(join(work, 'saved.keys'), saved);
    assert.equal(await differing(page, replayPicture(join(work, 'saved.keys')), 'shown'), 0, saved);
    await page.click('#screen');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.egascene.state === 'ended' && window.egascene.session.recording);
    const recording = await page.evaluate(() => window.egascene.session.recording);
    assert.match(recording, /Esc\n$/);
    assert.equal(await page.isVisible('#saved-keys'), true);
    writeFileSync(join(work, 'recorded.keys'), recording);
    assert.equal(await differing(page, replayPicture(join(work, 'recorded.keys')), 'shown'), 0, recording);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('plays a script to its end and then ends the run, when asked to', async () => {
    const page = await openRunning();
    await page.check('#play-then-quit');
    await page.setInputFiles('#play-file', script('short.keys', 'F1 wait:30\n'));
    await page.waitForFunction(() => window.egascene.runs === 2 && window.egascene.state === 'ended');
    assert.equal(await page.evaluate(() => window.egascene.exitStatus), 0);
    const recording = await page.evaluate(() => window.egascene.session.recording);
    assert.match(recording, /, 31 frames\nF1 wait:30\n$/);
    assert.equal(await runs(page), 2);
    await page.close();
  });

  it('ends the run at its first frame for an empty script with then end, as the window does', async () => {
    const page = await openRunning();
    await page.check('#play-then-quit');
    await page.setInputFiles('#play-file', script('empty.keys', ''));
    await page.waitForFunction(() => window.egascene.runs === 2 && window.egascene.state === 'ended');
    assert.equal(await page.evaluate(() => window.egascene.exitStatus), 0);
    assert.match(await page.evaluate(() => window.egascene.session.recording), /, 0 frames\n$/);
    await page.close();
  });
});
