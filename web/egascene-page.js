// The page around the program: puts its pictures on the canvas, as large as
// the window allows, hands key presses to the program, paces its frames,
// says whether keys reach the program, and shows how it ended. Its settings
// are in page-settings.js.
import { fillLegend } from './legend.js';
import { readSettings } from './page-settings.js';
import { HEIGHT, WIDTH, mixRows, pictureSize, rowShares } from './picture-size.js';
import { MODIFIER } from './program-data.js';
import { setUpPictures } from './page-pictures.js';
import { setUpSessions } from './session.js';
import { setUpStudy } from './study-page.js';

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const output = document.getElementById('output');
const status = document.getElementById('status');
const again = document.getElementById('again');
const fullScreen = document.getElementById('full-screen');
const settings = readSettings(location.search);
fillLegend(document);

// What the tests read: the state of the run and the count of shown pages.
// A test may also set window.egasceneFrameHook(frames, type, press) before
// the page loads, to type key words (or press the study keys, by their code)
// at exact frames.
const page = (window.egascene = { state: 'loading', frames: 0, exitStatus: null, runs: 0 });

// Every world variable by name, as the build lists them: a number, or a
// table as a list of rows. worldTypes() tells each one's width.
const worldLayout = () => JSON.parse(run.UTF8ToString(run._web_world_layout()));
page.world = () => {
  if (!run || page.state !== 'running') return null;
  let at = run._web_world() / 8;
  const world = {};
  for (const [name, , count, columns] of worldLayout()) {
    const values = [...run.HEAPF64.subarray(at, at + count)];
    at += count;
    world[name] = columns === 0 ? values[0]
      : Array.from({ length: count / columns }, (_, row) => values.slice(row * columns, (row + 1) * columns));
  }
  return world;
};
page.worldTypes = () => (run ? Object.fromEntries(worldLayout().map(([name, type]) => [name, type])) : null);

let run = null;  // the Module of the current run

// Notes beside the picture: each setting that could not be used, named with
// what is used instead, and a full screen refused.
const notes = document.getElementById('notes');
const note = (line) => {
  const item = document.createElement('li');
  item.textContent = line;
  notes.append(item);
  notes.hidden = false;
  console.warn(`egascene: ${line}`);
};
settings.problems.forEach((line) => note(`Page setting ${line}.`));

// The picture's size. The page has two layouts, the panel beside the picture
// or below it; the one that shows the picture larger is taken. pictureSize()
// works in device pixels, so that rows can be whole device rows.
const root = document.documentElement;
const picture = document.querySelector('.picture');
const view = document.getElementById('view');
const viewContext = view.getContext('2d', { alpha: false });
// The steps to the view: rows mixed to the height, then columns repeated.
const mixed = document.createElement('canvas');
const mixedContext = mixed.getContext('2d', { alpha: false });
const prescaled = document.createElement('canvas');
const prescaledContext = prescaled.getContext('2d', { alpha: false });
let shown = null;
let shares = null;
let mixedRows = null;

const cssPixels = (name) => Number.parseFloat(getComputedStyle(root).getPropertyValue(name));
// The narrowest picture side by side with the panels, in CSS pixels.
const MIN_SIDE_WIDTH = 160;

const sizeIn = (layout) => {
  root.dataset.layout = layout;  // the stacked page's scroll bar takes its width
  const [margin, gap, panel, statusRoom, study, studyRoom] =
    ['--margin', '--gap', '--panel', '--status-room', '--study', '--study-room'].map(cssPixels);
  const width = root.clientWidth - 2 * margin;
  const height = root.clientHeight - 2 * margin;
  const scale = devicePixelRatio;
  // The state overlay, when shown, beside the picture or with its text in
  // view below it. Side by side needs room for a picture beside the columns;
  // stacked, the picture keeps at least half the height, and the page
  // scrolls to what does not fit below it.
  const state = root.dataset.study === 'shown';
  if (layout === 'side') {
    const room = width - gap - panel - (state ? gap + study : 0);
    return room >= MIN_SIDE_WIDTH ? pictureSize(room * scale, height * scale) : null;
  }
  const room = Math.max(height - gap - statusRoom - (state ? gap + studyRoom : 0), height / 2);
  return pictureSize(width * scale, room * scale);
};

// Where no whole number of rows fits, the view canvas over the picture shows
// it, from the canvas's pixels (`source`, RGBA): rows mixed to the height,
// columns repeated, then narrowed smoothly to the width. A picture smaller
// than the canvas is simply narrowed.
const present = (source) => {
  if (!shown || shown.exact) return;
  viewContext.imageSmoothingEnabled = true;
  if (!shares) {
    viewContext.imageSmoothingQuality = 'medium';
    viewContext.drawImage(canvas, 0, 0, view.width, view.height);
    return;
  }
  mixRows(source ?? context.getImageData(0, 0, WIDTH, HEIGHT).data, mixedRows.data, shares);
  mixedContext.putImageData(mixedRows, 0, 0);
  prescaledContext.imageSmoothingEnabled = false;
  prescaledContext.drawImage(mixed, 0, 0, prescaled.width, prescaled.height);
  viewContext.imageSmoothingQuality = 'low';  // linear
  viewContext.drawImage(prescaled, 0, 0, view.width, view.height);
};

const layOut = () => {
  // The layout that leaves the picture larger.
  const stacked = sizeIn('stacked');
  const side = sizeIn('side');
  shown = side && side.height >= stacked.height ? side : stacked;
  if (shown === stacked) sizeIn('stacked');
  picture.style.width = `${shown.width / devicePixelRatio}px`;
  picture.style.height = `${shown.height / devicePixelRatio}px`;
  view.hidden = shown.exact;
  shares = !shown.exact && shown.height >= HEIGHT ? rowShares(shown.height) : null;
  if (shares) {
    mixed.width = WIDTH;
    mixed.height = shown.height;
    mixedRows = new ImageData(WIDTH, shown.height);
    prescaled.width = WIDTH * shown.across;
    prescaled.height = shown.height;
  }
  if (!shown.exact) {
    view.width = shown.width;
    view.height = shown.height;
  }
  present();
};
window.addEventListener('resize', layOut);
layOut();

// Keys reach the program while the picture has the focus in a window that
// has it. The program runs on either way, and the status says which.
const keysReach = () => document.hasFocus() && document.activeElement === canvas;
const showKeys = () => {
  const reach = keysReach();
  document.body.dataset.keys = reach ? 'on' : 'off';
  if (page.state !== 'running') return;
  const held = study.held();
  if (document.hidden) status.textContent = 'Paused while the tab is hidden.';
  else if (held) status.textContent = reach ? held : `${held} Keys are not reaching the program: click the picture.`;
  else if (reach) status.textContent = 'Running: the keys steer the scene.';
  else status.textContent = 'Running, but keys are not reaching the program: click the picture to steer.';
};
for (const [target, type] of [[canvas, 'focus'], [canvas, 'blur'], [window, 'focus'], [window, 'blur'],
                              [document, 'visibilitychange']]) {
  target.addEventListener(type, showKeys);
}

// Tab and Shift+Tab move the focus on, as anywhere on a page; the program
// does nothing with Tab. Taken before the picture's own key handling.
canvas.addEventListener('keydown', (event) => {
  if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) event.stopImmediatePropagation();
}, { capture: true });

// Full screen: the whole page, laid out again for the screen.
fullScreen.hidden = !document.fullscreenEnabled;
fullScreen.addEventListener('click', async () => {
  try {
    if (document.fullscreenElement) await document.exitFullscreen();
    else await root.requestFullscreen();
  } catch (error) {
    note(`Full screen is not available here: ${error.message}`);
  }
  canvas.focus();
});
document.addEventListener('fullscreenchange', () => {
  fullScreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  layOut();
});

canvas.addEventListener('click', () => canvas.focus());
// F12 and Shift+F12 save the picture; the program never gets them.
canvas.addEventListener('keydown', (event) => {
  if (!run || page.state !== 'running' || !pictures.keyDown(event)) return;
  event.preventDefault();
  event.stopImmediatePropagation();
});
// The program turns each key into its PC key word (by the key's place and
// the character it types) and says whether the key is its own. The modifier
// bits are the program's (MODIFIER).
canvas.addEventListener('keydown', (event) => {
  if (!run || page.state !== 'running') return;
  const text = [...event.key];
  const modifiers = (event.shiftKey ? MODIFIER.shift : 0) | (event.ctrlKey ? MODIFIER.ctrl : 0)
    | (event.altKey ? MODIFIER.alt : 0) | (event.getModifierState?.('AltGraph') ? MODIFIER.altGraph : 0)
    | (event.metaKey ? MODIFIER.meta : 0);
  const code = run._web_key_code();
  run.stringToUTF8(event.code, code, 32);
  const result = run._web_key_down(code, text.length === 1 ? text[0].codePointAt(0) : 0,
                                   modifiers | (event.repeat ? MODIFIER.repeat : 0));
  if (study.keyDone(result)) event.preventDefault();
});

// The browser's turn: `ms` have passed (at least one task), or sooner, when
// a key or a control wakes the program; held by the study tools (ms < 0),
// until then. And the tab is in view: a hidden tab gets no frames at all
// until it is shown again.
const channel = new MessageChannel();
const soon = [];
channel.port1.onmessage = () => soon.shift()();
const nextTask = (callback) => { soon.push(callback); channel.port2.postMessage(0); };
let wakeProgram = null;
const yieldToBrowser = (ms) => new Promise((resolve) => {
  let timer = null;
  const resume = () => {
    if (wakeProgram !== resume) return;  // this turn is over
    if (document.hidden) {
      document.addEventListener('visibilitychange', resume, { once: true });
      return;
    }
    wakeProgram = null;
    clearTimeout(timer);
    resolve();
  };
  wakeProgram = resume;
  if (ms >= 1) timer = setTimeout(resume, ms);
  else if (ms >= 0) nextTask(resume);
});

const study = setUpStudy({
  page, canvas, run: () => run, wake: () => wakeProgram?.(), modeChanged: showKeys, layOut,
  beepOn: settings.beep,
});

const showState = (state, text) => {
  page.state = state;
  document.body.dataset.state = state;
  status.textContent = text;
  again.hidden = state !== 'ended';
  study.runChanged();
  if (state === 'running') showKeys();
};

// Fetched once; every run gets a fresh copy in its own file system. When the
// server has none, there is none there either, and the program says so.
const driverFile = (async () => {
  try {
    const reply = await fetch('EGAVGA.BGI');
    return reply.ok ? new Uint8Array(await reply.arrayBuffer()) : null;
  } catch {
    return null;
  }
})();
const badDriver = new TextEncoder().encode('not a driver\n');

// A fresh run; `plan` is the key script it plays (session.js), or null.
let next = undefined;  // the run to start once the current one has ended
const start = async (plan = null) => {
  output.textContent = '';
  page.frames = 0;
  page.exitStatus = null;
  page.runs += 1;
  showState('loading', 'Starting…');
  const driver = await driverFile;
  let picture = null;
  const module = {
    print: (line) => { output.textContent += `${line}\n`; },
    printErr: (line) => console.warn(line),
    preRun: [(m) => {
      if (settings.driver === 'bad') m.FS.writeFile('EGAVGA.BGI', badDriver);
      else if (settings.driver === 'real' && driver) m.FS.writeFile('EGAVGA.BGI', driver);
      if (settings.fps !== null) m.ENV.EGASCENE_FPS = String(settings.fps);
    }],
    egasceneOpen: (imageData) => {
      picture = imageData;
      showState('running', '');
      canvas.focus();
    },
    egasceneShow: () => {
      context.putImageData(picture, 0, 0);
      present(picture.data);
      pictures.shown();
      page.frames += 1;
      study.shown();
      window.egasceneFrameHook?.(page.frames, (word) => module._web_type_word(word), study.press);
    },
    egasceneYield: yieldToBrowser,
    egasceneRecorded: (text) => sessions.recorded(text),
    egascenePlayed: () => sessions.played(),
    // Started below, once the script to play has been accepted.
    noInitialRun: true,
    egasceneClose: () => {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      present();
    },
    onExit: (code) => {
      page.exitStatus = code;
      pictures.ended();
      showState('ended', code === 0 ? 'The program has ended.'
                                    : `The program has ended with status ${code}.`);
      again.focus();
      if (next !== undefined) {
        const plan = next;
        next = undefined;
        start(plan);
      }
    },
    onAbort: (what) => showState('ended', `The program stopped: ${what}`),
  };
  run = module;
  try {
    await createEgascene(module);
  } catch (error) {
    const serve = location.protocol === 'file:' ? ' Serve the page with tools/serve-web.' : '';
    showState('ended', `The program could not start: ${error}${serve}`);
    return;
  }
  if (!sessions.begin(module, plan)) {
    showState('ended', 'The program did not start: the key script was refused.');
    return;
  }
  module.callMain([]);
};

// A running program ends first, as closing its window would end it.
const restart = (plan) => {
  if (run && page.state === 'running') {
    next = plan;
    run._web_quit();
    wakeProgram?.();  // also out of a pause
  } else {
    start(plan);
  }
};
const sessions = setUpSessions({ page, run: () => run, restart });
const pictures = setUpPictures({ page, canvas, run: () => run });

again.addEventListener('click', () => {
  start();
  canvas.focus();
});
start();
