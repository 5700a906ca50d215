// The study tools on the page: pause, frame step and pace, the state overlay
// with its map beside the picture, and the full-buffer beep. Their rules are
// the program's own (platform/host/): each button presses the key it names,
// the program says what a key did, what state it holds and what the overlay
// shows, and when a beep should start. The page only shows it.

// What the program's web_key_down says about a key (KEY_RESULT), and the
// modifier bits it takes (MODIFIER): the program's own, as data.
import { KEY_RESULT, MODIFIER } from './program-data.js';

const { shift: SHIFT, ctrl: CTRL } = MODIFIER;

// Each button presses its key: [button, KeyboardEvent.code, modifiers].
const BUTTON_KEYS = [
  ['pause', 'Pause', 0],
  ['step', 'ScrollLock', 0],
  ['slower', 'F11', CTRL],
  ['faster', 'F12', CTRL],
  ['show-state', 'F11', SHIFT],
];

const SVG = 'http://www.w3.org/2000/svg';

// `page`: the tests' object; `run()`: the Module of the current run, or
// null; `wake()`: lets a held program see what changed; `modeChanged()`:
// the page's status says it anew.
export function setUpStudy({ page, canvas, run, wake, modeChanged, layOut, beepOn }) {
  const root = document.documentElement;
  const panel = document.getElementById('study');
  const lines = document.getElementById('study-lines');
  const map = document.getElementById('study-map');
  const pace = document.getElementById('pace');
  const pauseButton = document.getElementById('pause');
  const stateButton = document.getElementById('show-state');
  const beepBox = document.getElementById('beep');
  const timeline = document.getElementById('timeline');
  const timelineFrame = document.getElementById('timeline-frame');
  const buttons = BUTTON_KEYS.map(([id]) => document.getElementById(id));
  beepBox.checked = beepOn;

  let state = null;  // the program's study state, as web_study_state last gave it
  let shown = false;  // the overlay
  let due = false;

  const readState = () => {
    const module = run();
    if (!module || page.state !== 'running') return null;
    return JSON.parse(module.UTF8ToString(module._web_study_state(shown ? 1 : 0)));
  };

  const showControls = () => {
    const mode = state?.mode ?? 'running';
    pauseButton.textContent = mode === 'running' ? 'Pause' : 'Resume';
    const fps = state?.fps;
    pace.value = !state ? '' : fps > 0 ? `${fps} frame${fps === 1 ? '' : 's'}/s` : 'unpaced';
    stateButton.textContent = shown ? 'Hide state' : 'Show state';
    const running = page.state === 'running';
    for (const button of buttons) button.disabled = !running;
    // The timeline: the history's frames, the slider at the frame shown
    // (while dragged, where the hand is).
    const history = state?.history;
    timeline.disabled = !running || !history;
    if (history) {
      timeline.min = history[0];
      timeline.max = history[1];
      if (!dragging) timeline.value = state.frame;
      timelineFrame.value = `frame ${dragging ? timeline.value : state.frame} of ${history[1]}`;
    } else {
      timelineFrame.value = '';
    }
  };

  const line = ([colour, text]) => {
    const item = document.createElement('div');
    item.style.color = colour;
    item.textContent = text;
    return item;
  };

  // The map's shapes on a square of side 1, clipped to it by the SVG.
  const drawMap = (shapes, labels) => {
    const parts = shapes.map(([part, colour, closed, xy]) => {
      const shape = document.createElementNS(SVG, closed ? 'polygon' : 'polyline');
      const points = [];
      for (let i = 0; i < xy.length; i += 2) points.push(`${xy[i]},${xy[i + 1]}`);
      shape.setAttribute('points', points.join(' '));
      shape.setAttribute('stroke', colour);
      shape.dataset.part = part;
      return shape;
    });
    for (const [colour, x, y, text] of labels) {
      const label = document.createElementNS(SVG, 'text');
      label.setAttribute('x', x);
      label.setAttribute('y', y);
      label.setAttribute('fill', colour);
      label.textContent = text;
      parts.push(label);
    }
    map.replaceChildren(...parts);
  };

  // At most once a painted frame: the state read anew, shown. While the
  // program runs, the overlay follows it, and the program's keys, which come
  // as fast as a key repeats, at most 20 times a second (drawing it is what
  // costs); what a study key or a control changed is shown at once, and so is
  // every key while the program is held.
  const FOLLOW_MS = 50;
  let refreshed = -Infinity;
  const refresh = () => {
    due = false;
    refreshed = performance.now();
    const before = state?.mode;
    state = readState();
    showControls();
    if (shown && state?.lines) {
      lines.replaceChildren(...state.lines.map(line));
      drawMap(state.shapes, state.labels);
    }
    if (state?.mode !== before) modeChanged();
  };
  let timer = null;
  const nextFrame = () => {
    clearTimeout(timer);
    due = 'frame';
    requestAnimationFrame(refresh);
  };
  const changed = (now = true) => {
    if (due === 'frame') return;
    const wait = refreshed + FOLLOW_MS - performance.now();
    if (now || wait <= 0) nextFrame();
    else if (!due) {
      due = 'later';
      timer = setTimeout(nextFrame, wait);
    }
  };

  const showOverlay = (show) => {
    shown = show;
    panel.hidden = !show;
    root.dataset.study = show ? 'shown' : 'hidden';
    layOut();
    changed();
  };

  // The beep: Web Audio, which a page may start only after a user gesture.
  // The tone's samples are the program's.
  let audio = null;
  let tone = null;
  const startAudio = () => {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
  };
  for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, startAudio, { capture: true });
  const beep = () => {
    const module = run();
    if (!beepBox.checked || !audio || !module) return;
    if (!tone) {
      const rate = audio.sampleRate;
      const length = module._web_tone_length(rate);
      const at = module._web_tone(rate) / 2;
      if (!at || length <= 0) return;
      tone = audio.createBuffer(1, length, rate);
      const samples = module.HEAP16.subarray(at, at + length);
      tone.getChannelData(0).set(Float32Array.from(samples, (v) => v / 32768));
    }
    const source = audio.createBufferSource();
    source.buffer = tone;
    source.connect(audio.destination);
    source.start();
    page.beeps += 1;
  };
  page.beeps = 0;

  // What the program said a key did.
  const keyDone = (result) => {
    if (result & KEY_RESULT.toggleOverlay) showOverlay(!shown);
    if (result & KEY_RESULT.beep) beep();
    wake();
    changed((result & KEY_RESULT.studyKey) !== 0 || (state?.mode ?? 'running') !== 'running');
    return (result & KEY_RESULT.keepFromBrowser) !== 0;
  };

  // A key pressed for the program, with no character: a study key's code.
  const press = (code, modifiers = 0) => {
    const module = run();
    if (!module || page.state !== 'running') return;
    const name = module._web_key_code();
    module.stringToUTF8(code, name, 32);
    keyDone(module._web_key_down(name, 0, modifiers));
  };
  BUTTON_KEYS.forEach(([, code, modifiers], i) => {
    buttons[i].addEventListener('click', () => {
      press(code, modifiers);
      canvas.focus();  // the keys go on to the picture
    });
  });

  // Dragged, the slider moves the program to its frame at every step, held
  // there; the last one asked wins, the program making one move a page.
  let dragging = false;
  timeline.addEventListener('pointerdown', () => { dragging = true; });
  window.addEventListener('pointerup', () => {
    dragging = false;
    changed();
  });
  timeline.addEventListener('input', () => {
    const module = run();
    if (!module || page.state !== 'running') return;
    module._web_seek(Number(timeline.value));
    wake();
    changed();
  });

  page.study = () => readState();
  showOverlay(false);

  return {
    keyDone,
    press,
    // A page was shown: the overlay follows it.
    shown: () => shown && changed(false),
    // The run began or ended.
    runChanged: () => {
      state = null;
      changed();
    },
    // For the status line: what holds the program, or null while it runs.
    held: () => {
      if (state?.mode === 'paused') return 'Paused: the next key resumes the program, and is swallowed.';
      if (state?.mode === 'stepping') return 'Stepping: Scroll Lock or Step runs one frame; keys typed wait for it.';
      return null;
    },
  };
}
