// The page's settings, from its query string: the rules of the environment
// settings, and every setting that cannot be used is named with what is used
// instead, never silently replaced.
//   fps=N            frames per second as EGASCENE_FPS: 0 (unpaced) to 1000
//   driver=missing   no EGAVGA.BGI;  driver=bad: an invalid one
//   beep=off         as EGASCENE_BEEP: no beep for a key lost (on: the default)

export const DEFAULT_FPS = 70;

const DRIVERS = ['missing', 'bad'];

// As the C library reads a whole number: blanks, a sign, digits, nothing after.
const wholeNumber = /^[ \t\n\v\f\r]*[+-]?[0-9]+$/;

// { fps: the rate to give the program, or null for its default; driver:
//   'real', 'missing' or 'bad'; beep: true or false; problems: one line per
//   setting not used }
export function readSettings(query) {
  const settings = { fps: null, driver: 'real', beep: true, problems: [] };
  const params = new URLSearchParams(query);
  for (const name of new Set(params.keys())) {
    const value = params.get(name);
    if (name === 'fps') {
      if (value === '') continue;  // as an empty EGASCENE_FPS: the default
      const rate = Number.parseInt(value, 10);
      if (wholeNumber.test(value) && rate >= 0 && rate <= 1000) settings.fps = rate;
      else settings.problems.push(`fps=${value} is not a whole number from 0 to 1000; using ${DEFAULT_FPS}`);
    } else if (name === 'driver') {
      if (DRIVERS.includes(value)) settings.driver = value;
      else settings.problems.push(`driver=${value} is not missing or bad; using the real driver file`);
    } else if (name === 'beep') {
      if (value === 'off') settings.beep = false;
      else if (value !== '' && value !== 'on') settings.problems.push(`beep=${value} is neither on nor off; using on`);
    } else {
      settings.problems.push(`${name} is not a page setting (fps, driver, beep); ignored`);
    }
  }
  return settings;
}
