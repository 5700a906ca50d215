// The page's timeline slider dragged through a long history, in headless
// Chromium: the page plays a key script of at least FRAMES frames unpaced, is paused,
// and the mouse drags the slider from its first frame to its last, one
// mouse move a screen pixel. In the page, every animation frame (rAF) notes
// the pictures shown so far; every `input` of the slider notes when it came
// and which frame it asked for, and every picture shown when it was shown.
// Prints as JSON: the rAF rate while dragging, the share of rAF frames that
// showed a new picture (and those rates a second), and the time from each
// slider step to the picture of its frame (median, 90th percentile, worst).
//
//   node bench/page_slider.mjs FRAMES     (with EGASCENE_SITE and
//   EGASCENE_NODE_MODULES set, as tests/web/chromium_page.mjs reads them)
import { servePage } from '../tests/web/chromium_page.mjs';

const frames = Number(process.argv[2] ?? 100000);

// Keys spread through the whole script: a turn, a step on, a stop, a change
// of view, each some hundred frames apart.
const script = () => {
  const keys = ['Up', 'Left', 'Down', 'Right', 'F1', 'Up', 'F3', 'Down', 'Right', 'F2'];
  const parts = [];
  let at = 0;
  for (let i = 0; at < frames; i++) {
    const wait = 50 + (i * 37) % 150;
    parts.push(`${keys[i % keys.length]} wait:${wait}`);
    at += wait + 1;
  }
  return `${parts.join('\n')}\n`;
};

const { url, browser, close } = await servePage();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewportSize({ width: 1280, height: 900 });
  // Held at the first picture after the script's end.
  await page.addInitScript(() => {
    window.egasceneFrameHook = (shown, type, press) => {
      const { runs, session } = window.egascene;
      if (runs !== 2 || session.playing || window.heldAtEnd) return;
      window.heldAtEnd = true;
      press('Pause');
    };
  });
  await page.goto(`${url}?fps=0`);
  await page.waitForFunction(() => window.egascene.state === 'running');
  const started = Date.now();
  await page.setInputFiles('#play-file', { name: 'long.keys', mimeType: 'text/plain', buffer: Buffer.from(script()) });
  await page.waitForFunction(() => window.egascene.runs === 2 && window.egascene.session.playing, null,
                             { timeout: 60000 });
  await page.waitForFunction(() => !window.egascene.session.playing, null, { timeout: 3600000, polling: 1000 });
  const played = (Date.now() - started) / 1000;
  await page.waitForFunction(() => window.egascene.study()?.mode === 'paused');
  const history = (await page.evaluate(() => window.egascene.study())).history;
  if (history[1] < frames) throw new Error(`the history reaches frame ${history[1]} only`);

  // The notes, taken in the page.
  await page.evaluate(() => {
    const notes = (window.sliderNotes = { ticks: [], inputs: [], shown: [] });
    const slider = document.getElementById('timeline');
    slider.addEventListener('input', () => notes.inputs.push([performance.now(), Number(slider.value)]), true);
    // The frame is read once the program has handed the page its turn.
    window.egasceneFrameHook = () => {
      const at = performance.now();
      queueMicrotask(() => notes.shown.push([at, window.egascene.study().frame]));
    };
    const tick = (t) => {
      notes.ticks.push([t, window.egascene.frames]);
      if (!notes.done) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });

  const box = await page.locator('#timeline').boundingBox();
  const y = box.y + box.height / 2;
  const steps = Math.round(box.width);
  await page.mouse.move(box.x, y);
  await page.mouse.down();
  const dragStart = await page.evaluate(() => performance.now());
  for (let i = 1; i <= steps; i++) await page.mouse.move(box.x + i, y);
  await page.mouse.up();
  // The last step's picture, then the notes.
  await page.waitForFunction(() => {
    const n = window.sliderNotes;
    return n.inputs.length > 0 && n.shown.length > 0 && n.shown.at(-1)[1] === n.inputs.at(-1)[1];
  });
  const notes = await page.evaluate(() => {
    window.sliderNotes.done = true;
    return window.sliderNotes;
  });

  const ticks = notes.ticks.filter(([t]) => t >= dragStart && t <= notes.shown.at(-1)[0]);
  const seconds = (ticks.at(-1)[0] - ticks[0][0]) / 1000;
  // The rAF frames that a step came in (since the one before), and of those
  // the ones that showed a new picture.
  let changed = 0, stepped = 0, steppedShown = 0;
  for (let i = 1; i < ticks.length; i++) {
    const shown = ticks[i][1] !== ticks[i - 1][1];
    if (shown) changed++;
    if (notes.inputs.some(([t]) => t > ticks[i - 1][0] && t <= ticks[i][0])) {
      stepped++;
      if (shown) steppedShown++;
    }
  }
  // Each step to the first picture of its frame shown after it; a step
  // overtaken by the next before its picture (the page asks for the last
  // one only) is counted apart.
  const seeks = [];
  let overtaken = 0, s = 0;
  notes.inputs.forEach(([t, frame], i) => {
    while (s < notes.shown.length && notes.shown[s][0] < t) s++;
    const next = notes.inputs[i + 1]?.[0] ?? Infinity;
    const picture = notes.shown.slice(s).find(([at, f]) => f === frame && at < next);
    if (picture) seeks.push(picture[0] - t);
    else overtaken++;
  });
  seeks.sort((a, b) => a - b);
  const at = (q) => +seeks[Math.min(seeks.length - 1, Math.floor(q * seeks.length))].toFixed(2);
  const gaps = ticks.slice(1).map(([t], i) => t - ticks[i][0]).sort((a, b) => a - b);
  const distinct = new Set(notes.inputs.map(([, f]) => f)).size;
  console.log(JSON.stringify({
    history, played_seconds: +played.toFixed(1), steps, inputs: notes.inputs.length, distinct_frames: distinct,
    drag_seconds: +seconds.toFixed(2),
    raf_per_second: +((ticks.length - 1) / seconds).toFixed(1),
    raf_gap_median_ms: +gaps[gaps.length >> 1].toFixed(2), raf_gap_worst_ms: +gaps.at(-1).toFixed(2),
    new_picture_per_second: +(changed / seconds).toFixed(1),
    raf_frames_with_new_picture: `${changed} of ${ticks.length - 1}`,
    raf_frames_with_a_step_and_its_picture: `${steppedShown} of ${stepped}`,
    seek_ms: { median: at(0.5), p90: at(0.9), worst: +seeks.at(-1).toFixed(2), count: seeks.length }, overtaken,
    errors,
  }, null, 1));
  await page.close();
} finally {
  await close();
}
