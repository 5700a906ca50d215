// The page's settings, from its query string: the program's settings that
// the catalogue gives a page name (catalogue.js: fps as EGASCENE_FPS, beep as
// EGASCENE_BEEP), by the program's own rules, and the page's own driver
// setting (driver=missing: no EGAVGA.BGI; driver=bad: an invalid one). Every
// setting that cannot be used is named with what is used instead, never
// silently replaced.
import { SETTINGS } from './catalogue.js';

const DRIVERS = ['missing', 'bad'];

// As the C library reads a whole number: blanks, a sign, digits, nothing after.
const wholeNumber = /^[ \t\n\v\f\r]*[+-]?[0-9]+$/;

// The value `text` gives the setting `row` as the program's parser takes it;
// undefined for one it does not take.
function parse(row, text) {
  if (row.kind === 'whole') {
    const number = Number.parseInt(text, 10);
    return wholeNumber.test(text) && number >= row.low && number <= row.high ? number : undefined;
  }
  if (row.kind === 'word') return row.words.includes(text) ? text : undefined;
  return text;
}

// { fps: the rate to give the program, or null for its default; driver:
//   'real', 'missing' or 'bad'; beep: true or false; problems: one line per
//   setting not used }
export function readSettings(query) {
  const taken = {};
  const problems = [];
  let driver = 'real';
  const params = new URLSearchParams(query);
  for (const name of new Set(params.keys())) {
    const value = params.get(name);
    const row = SETTINGS.find((s) => s.page === name);
    if (row) {
      if (value === '') continue;  // as an empty environment setting: the default
      const v = parse(row, value);
      if (v === undefined) problems.push(`${name}=${value} ${row.complaint}; using ${row.fallback}`);
      else taken[name] = v;
    } else if (name === 'driver') {
      if (DRIVERS.includes(value)) driver = value;
      else problems.push(`driver=${value} is not missing or bad; using the real driver file`);
    } else {
      const names = [...SETTINGS.map((s) => s.page), 'driver'].join(', ');
      problems.push(`${name} is not a page setting (${names}); ignored`);
    }
  }
  return { fps: taken.fps ?? null, driver, beep: taken.beep !== 'off', problems };
}
