// Sessions on the page. Every run records its keys (in the program, as
// egascene --record does), which can be saved while it runs and are offered
// when it ends; a key script the user picks is played from the first frame
// of a fresh run, by the program's own parser, which refuses a bad one
// before anything runs.

const saveNow = document.getElementById('save-keys');
const offer = document.getElementById('saved-keys');
const picker = document.getElementById('play-file');
const thenQuit = document.getElementById('play-then-quit');
const line = document.getElementById('session');

// Offers `text` as a file, by a link that stays until the next run.
const offerFile = (link, text, name) => {
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  link.download = name;
};

const framesOf = (text) => /, (\d+) frames?\n/.exec(text)?.[1] ?? '0';
const frames = (n) => `${n} frame${n === '1' ? '' : 's'}`;

// `restart(plan)` ends the current run, if any, and starts one for the plan:
// { script: Uint8Array, name, thenQuit } or null for none.
export const setUpSessions = ({ page, run, restart }) => {
  page.session = { recording: null, refused: null, playing: false };
  let plan = null;

  const say = (text) => { line.textContent = text; };

  saveNow.addEventListener('click', () => {
    const module = run();
    if (!module || page.state !== 'running') return;
    const text = module.UTF8ToString(module._web_session_so_far());
    const link = document.createElement('a');
    offerFile(link, text, 'egascene.keys');
    link.click();
    URL.revokeObjectURL(link.href);
    say(`Saved the keys of the first ${frames(framesOf(text))}.`);
  });

  picker.addEventListener('change', async () => {
    const file = picker.files[0];
    if (!file) return;
    const script = new Uint8Array(await file.arrayBuffer());
    picker.value = '';
    restart({ script, name: file.name, thenQuit: thenQuit.checked });
  });

  return {
    // The run is about to start: its script and its recording. False, with
    // the reason shown, when the script is refused and nothing may run.
    begin: (module, next) => {
      plan = next;
      page.session = { recording: null, refused: null, playing: Boolean(plan) };
      offer.hidden = true;
      const script = plan?.script ?? new Uint8Array(0);
      // Copied into the program's fixed memory only within its limit; past
      // it, the program refuses it by its length.
      const fits = script.length <= module._web_session_max_script_bytes();
      const at = fits ? module._malloc(Math.max(script.length, 1)) : 0;
      if (fits) module.HEAPU8.set(script, at);
      const status = module._web_session_begin(1, plan ? 1 : 0, at, script.length, plan?.thenQuit ? 1 : 0);
      if (fits) module._free(at);
      if (status !== 0) {
        page.session.refused = `${plan.name}: ${module.UTF8ToString(module._web_session_error())}`;
        page.session.playing = false;
        say(`The key script was refused: ${page.session.refused}`);
        return false;
      }
      say(plan ? `Playing ${plan.name}: your keys are ignored until it ends${plan.thenQuit ? ', and so is the run' : ''}; Esc ends the run.`
               : 'Recording the keys of this run.');
      return true;
    },
    // Module callbacks.
    recorded: (text) => {
      page.session.recording = text;
      offerFile(offer, text, 'egascene.keys');
      offer.textContent = `Save the keys of this run (${frames(framesOf(text))})`;
      offer.hidden = false;
      say('');
    },
    played: () => {
      page.session.playing = false;
      say(`${plan.name} has been played: your keys steer again.`);
    },
  };
};
