// The page around the program: puts its pictures on the canvas, hands key
// presses to the program, paces its frames, and shows how it ended.
//
// Page settings (query string): fps=N (frames per second, 0 unpaced; 70 when
// absent), driver=missing (no EGAVGA.BGI) or driver=bad (an invalid one).

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const output = document.getElementById('output');
const status = document.getElementById('status');
const again = document.getElementById('again');
const settings = new URLSearchParams(location.search);

// What the tests read: the state of the run and the count of shown pages.
// A test may also set window.egasceneFrameHook(frames, type) before the page
// loads, to type key words at exact frames.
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

canvas.addEventListener('click', () => canvas.focus());
// The program turns each key into its PC key word (by the key's place and
// the character it types) and says whether the key is its own. The modifier
// bits are those of platform/web/browser_keys.h.
canvas.addEventListener('keydown', (event) => {
  if (!run || page.state !== 'running') return;
  const text = [...event.key];
  const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0)
    | (event.getModifierState?.('AltGraph') ? 8 : 0) | (event.metaKey ? 16 : 0);
  const code = run._web_key_code();
  run.stringToUTF8(event.code, code, 32);
  if (run._web_key_down(code, text.length === 1 ? text[0].codePointAt(0) : 0, modifiers)) event.preventDefault();
});

// The browser's turn: `ms` have passed (at least one task), and the tab is
// in view. A hidden tab gets no frames at all until it is shown again.
const channel = new MessageChannel();
const soon = [];
channel.port1.onmessage = () => soon.shift()();
const nextTask = (callback) => { soon.push(callback); channel.port2.postMessage(0); };
const yieldToBrowser = (ms) => new Promise((resolve) => {
  const resume = () => {
    if (!document.hidden) return resolve();
    document.addEventListener('visibilitychange', resume, { once: true });
  };
  if (ms >= 1) setTimeout(resume, ms); else nextTask(resume);
});

const showState = (state, text) => {
  page.state = state;
  document.body.dataset.state = state;
  status.textContent = text;
  again.hidden = state !== 'ended';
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

const start = async () => {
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
      if (settings.get('driver') === 'bad') m.FS.writeFile('EGAVGA.BGI', badDriver);
      else if (settings.get('driver') !== 'missing' && driver) m.FS.writeFile('EGAVGA.BGI', driver);
      if (settings.has('fps')) m.ENV.EGASCENE_FPS = settings.get('fps');
    }],
    egasceneOpen: (imageData) => {
      picture = imageData;
      showState('running', 'Running: steer with the keys while the picture has the focus.');
      canvas.focus();
    },
    egasceneShow: () => {
      context.putImageData(picture, 0, 0);
      page.frames += 1;
      window.egasceneFrameHook?.(page.frames, (word) => module._web_type_word(word));
    },
    egasceneYield: yieldToBrowser,
    egasceneClose: () => {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
    },
    onExit: (code) => {
      page.exitStatus = code;
      showState('ended', code === 0 ? 'The program has ended.'
                                    : `The program has ended with status ${code}.`);
      again.focus();
    },
    onAbort: (what) => showState('ended', `The program stopped: ${what}`),
  };
  run = module;
  try {
    await createEgascene(module);
  } catch (error) {
    showState('ended', `The program could not start: ${error}`);
  }
};

again.addEventListener('click', () => {
  start();
  canvas.focus();
});
start();
