// What the browser tests share: their settings, the built page served on
// 127.0.0.1 to a headless Chromium with a fresh profile, keys typed at exact
// frames, and the canvas compared with pictures.
//
// Settings (environment): EGASCENE_SITE (the built page), EGASCENE_REPLAY
// (egascene-replay, beside its driver file), EGASCENE_NODE_MODULES (where
// playwright-core is installed), EGASCENE_CHROMIUM (the browser; else
// `chromium` on PATH).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const { serveSite } = await import(join(here, '../../web/serve.mjs'));

export const setting = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

const { chromium } = createRequire(join(setting('EGASCENE_NODE_MODULES'), 'x.js'))('playwright-core');

const chromiumPath = () => {
  if (process.env.EGASCENE_CHROMIUM) return process.env.EGASCENE_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
};

// In every page: the canvas's RGBA pixels now, and the ImageData of a PNG
// given as a data: URL.
const pictureHelpers = () => {
  window.canvasPixels = () => {
    const canvas = document.getElementById('screen');
    return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  };
  window.decodePng = async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const scratch = new OffscreenCanvas(image.width, image.height);
    const context = scratch.getContext('2d');
    context.drawImage(image, 0, 0);
    return context.getImageData(0, 0, image.width, image.height);
  };
};

// The page's address, the browser, and close() to end both.
export const servePage = async () => {
  const { server, url } = await serveSite(setting('EGASCENE_SITE'));
  const profile = mkdtempSync(join(tmpdir(), 'egascene-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    acceptDownloads: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-dev-shm-usage',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  await browser.addInitScript(pictureHelpers);
  const close = async () => {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { url, browser, close };
};

// For the tests of the describe() it is called in: the page served to the
// browser (`site.url`, `site.browser`) from before the first; after the last,
// both ended and the folder `work` removed.
export const servePageAround = (work) => {
  const site = {};
  before(async () => Object.assign(site, await servePage()));
  after(async () => {
    await site.close?.();
    rmSync(work, { recursive: true, force: true });
  });
  return site;
};

// Before `page` loads: the key words keysAt[n] are typed, and the study key
// pressAt[n] (by its code) pressed, as the page of frame n is shown; frame 0's
// page is the mode's own.
export const typeAtFrames = (page, keysAt, pressAt = {}) => page.addInitScript(([keys, presses]) => {
  window.egasceneFrameHook = (shown, type, press) => {
    (keys[shown - 1] ?? []).forEach(type);
    if (presses[shown - 1]) press(presses[shown - 1]);
  };
}, [keysAt, pressAt]);

// Keeps the canvas's picture now, in the page, under `name`.
export const keepPicture = (page, name) => page.evaluate((key) => {
  window[key] = window.canvasPixels().slice();
}, name);

// How the canvas (or the picture kept under `kept`) differs from a PNG given
// as a data: URL, pixel for pixel in RGBA: { differing, first } with the first
// pixel that differs, or { size, differing: -1 } for a PNG of another size.
export const compareWith = (page, pngUrl, kept = null) => page.evaluate(async ([url, key]) => {
  const canvas = document.getElementById('screen');
  const shown = key ? window[key] : window.canvasPixels();
  const image = await window.decodePng(url);
  const wanted = image.data;
  if (image.width !== canvas.width || image.height !== canvas.height || wanted.length !== shown.length) {
    return { size: [image.width, image.height], differing: -1 };
  }
  let differing = 0, first = null;
  for (let i = 0; i < wanted.length; i += 4) {
    for (let c = 0; c < 4; c++) {
      if (shown[i + c] !== wanted[i + c]) {
        differing++;
        first ??= { x: (i / 4) % canvas.width, y: Math.floor(i / 4 / canvas.width),
                    shown: [...shown.slice(i, i + 4)], wanted: [...wanted.slice(i, i + 4)] };
        break;
      }
    }
  }
  return { differing, first };
}, [pngUrl, kept]);
