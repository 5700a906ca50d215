// The keys legend beside the picture, from the catalogue's rows: the
// program's keys, and the page's own keys, which the program never gets.
import { BUFFER_KEYS, PAGE_KEYS, PROGRAM_KEYS } from './catalogue.js';

// A row whose first cell holds keys ("Pause, Alt+F11"), one a line.
function addRow(body, keys, ...cells) {
  const row = body.insertRow();
  const first = row.insertCell();
  keys.split(', ').forEach((key, i) => {
    if (i > 0) first.append(document.createElement('br'));
    first.append(key);
  });
  for (const cell of cells) row.insertCell().textContent = cell;
}

export function fillLegend(root) {
  const program = root.querySelector('#program-keys');
  for (const k of PROGRAM_KEYS) addRow(program, k.key, k.other ?? '', k.does);
  const study = root.querySelector('#page-keys');
  for (const k of PAGE_KEYS) addRow(study, k.keys, k.does);
  root.querySelector('#buffer-keys').textContent = String(BUFFER_KEYS);
}
