// What the browser tests share: their settings, and the built page served on
// 127.0.0.1 to a headless Chromium with a fresh profile.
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
  const close = async () => {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { url, browser, close };
};
