// The page's pictures in a real Chromium: F12 and Shift+F12 (and their
// buttons) save the very PNG files that the window's F12 and Shift+F12 write
// for the same picture, which are egascene-replay's --png and --aspect --png;
// the video button records a video of the picture; opened from a file, the
// page says how to serve it. And the browser plays the replay tool's videos
// at the program's pace.
//
// Settings: see chromium_page.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { describe, it } from 'node:test';

import { servePageAround, setting, typeAtFrames } from './chromium_page.mjs';

const work = mkdtempSync(join(tmpdir(), 'egascene-web-pictures-'));

// egascene-replay's last picture of a key script, as a file's bytes.
const replayPng = (script, square) => {
  const replay = setting('EGASCENE_REPLAY');
  const png = join(work, `${square ? 'square' : 'plain'}.png`);
  execFileSync(replay, ['--keys', script, '--png', png, ...(square ? ['--aspect'] : [])], { cwd: dirname(replay) });
  return readFileSync(png);
};

// Speed up and turn, then stop: the picture comes to rest after some 50 frames.
const [up, down, left] = [0x4800, 0x5000, 0x4b00];
const keysAt = { 1: [up, up, left, left], 32: [down, down, down] };
const script = '{Up Up Left Left} wait:30 {Down Down Down} wait:40';

describe('pictures from the page', () => {
  const site = servePageAround(work);

  const openRunning = async () => {
    const page = await site.browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await typeAtFrames(page, keysAt);
    await page.goto(site.url);
    await page.waitForFunction(() => window.egascene.state === 'running');
    await page.click('#screen');
    await page.waitForFunction(() => window.egascene.frames > 80);
    return page;
  };
  const saved = async (page, act) => {
    const [download] = await Promise.all([page.waitForEvent('download'), act()]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
  };

  it('saves the same PNG files as the window, by key and by button', async () => {
    const page = await openRunning();
    // Seen first, on the way to the picture; whether it was kept from the
    // browser is read once it has been handled.
    await page.evaluate(() => {
      window.f12 = [];
      window.addEventListener('keydown', (e) => e.code === 'F12' && window.f12.push(e), { capture: true });
    });
    const plain = replayPng(script, false), square = replayPng(script, true);
    const cases = [
      [() => page.keyboard.press('F12'), 'egascene-0001.png', plain],
      [() => page.keyboard.press('Shift+F12'), 'egascene-square-0001.png', square],
      [() => page.click('#save-picture'), 'egascene-0002.png', plain],
      [() => page.click('#save-square'), 'egascene-square-0002.png', square],
    ];
    for (const [act, name, want] of cases) {
      const file = await saved(page, act);
      assert.equal(file.name, name);
      assert.ok(file.bytes.equals(want), `${name}: ${file.bytes.length} bytes, the window's ${want.length}`);
    }
    assert.match(await page.textContent('#pictures'), /^Saved egascene-square-0002\.png \(640 x 480\)\.$/);
    // Both keys are the page's: the browser does not get them (its own F12 opens its tools).
    assert.deepEqual(await page.evaluate(() => window.f12.map((e) => e.defaultPrevented)), [true, true]);
    // F12 never reached the program: the run is where it was, still.
    assert.equal(await page.evaluate(() => window.egascene.state), 'running');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('records a video of the picture until asked to stop', async () => {
    const page = await openRunning();
    await page.click('#record-video');
    assert.equal(await page.textContent('#record-video'), 'Stop the video');
    const frames = await page.evaluate(() => window.egascene.frames);
    await page.waitForFunction((n) => window.egascene.frames > n + 70, frames);
    const file = await saved(page, () => page.click('#record-video'));
    assert.equal(file.name, 'egascene-0001.webm');
    assert.ok(file.bytes.subarray(0, 4).equals(Buffer.from([0x1a, 0x45, 0xdf, 0xa3])), 'a WebM file');
    // The browser plays it: a 4:3 video of some length.
    const played = await page.evaluate(async (bytes) => {
      const video = document.createElement('video');
      video.muted = true;
      video.src = URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: 'video/webm' }));
      await new Promise((resolve, reject) => { video.onloadeddata = resolve; video.onerror = reject; });
      return [video.videoWidth, video.videoHeight];
    }, [...file.bytes]);
    assert.deepEqual(played, [1280, 960]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('says so where the browser has no media recorder', async () => {
    const page = await site.browser.newPage();
    await page.addInitScript(() => { delete window.MediaRecorder; });
    await page.goto(site.url);
    await page.waitForFunction(() => window.egascene.state === 'running');
    assert.equal(await page.isDisabled('#record-video'), true);
    assert.equal(await page.textContent('#pictures'),
                 'This browser cannot record a video of the page (it has no media recorder).');
    await page.close();
  });

  it("plays the replay tool's videos at the program's pace", async () => {
    const page = await site.browser.newPage();
    await page.goto(site.url);
    const replay = setting('EGASCENE_REPLAY');
    for (const name of ['run.webm', 'run.mp4']) {
      execFileSync(replay, ['--keys', 'F6*4 Up*3 F1 wait:52 Left*8 wait:72', '--video', join(work, name)],
                   { cwd: dirname(replay) });
      // Each frame the browser presents carries its time in the video: 140
      // frames over 2 s, each at a whole 70th of a second.
      const played = await page.evaluate(async (bytes) => {
        const video = document.createElement('video');
        video.muted = true;
        video.src = URL.createObjectURL(new Blob([new Uint8Array(bytes)]));
        await new Promise((resolve, reject) => { video.onloadedmetadata = resolve; video.onerror = reject; });
        const times = [];
        const seen = (now, frame) => {
          times.push(frame.mediaTime);
          video.requestVideoFrameCallback(seen);
        };
        video.requestVideoFrameCallback(seen);
        await video.play();
        await new Promise((resolve) => { video.onended = resolve; });
        return { duration: video.duration, size: [video.videoWidth, video.videoHeight], times };
      }, [...readFileSync(join(work, name))]);
      assert.ok(Math.abs(played.duration - 2) < 0.002, `${name}: ${played.duration} s`);
      assert.deepEqual(played.size, [1280, 960], name);
      assert.ok(played.times.length > 10, `${name}: ${played.times.length} frames presented`);
      for (const t of played.times) assert.ok(Math.abs(t * 70 - Math.round(t * 70)) < 0.07, `${name}: a frame at ${t} s`);
    }
    await page.close();
  });

  it('opened from a file, says in one line how to serve it', async () => {
    const page = await site.browser.newPage();
    await page.goto(pathToFileURL(join(setting('EGASCENE_SITE'), 'index.html')).href);
    await page.waitForFunction(() => document.body.dataset.state === 'file');
    assert.match(await page.textContent('#status'), /^Opened as a file, the page cannot start: serve it with tools\/serve-web/);
    await page.close();
  });
});
