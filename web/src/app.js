// web/src/app.js: the playground page: reads the inputs, asks the worker, and shows the
// error, matches, groups, cost, substitution and program; keeps the state in the URL hash.
'use strict';

const $ = (id) => document.getElementById(id);
const inputs = {
  expression: $('expression'), syntax: $('syntax'), i: $('opt-i'), m: $('opt-m'), s: $('opt-s'),
  x: $('opt-x'), utf8: $('opt-utf8'), ucp: $('opt-ucp'), noStepLimit: $('opt-nolimit'),
  text: $('text'), replacement: $('replacement'),
};
const flags = ['i', 'm', 's', 'x', 'utf8', 'ucp', 'noStepLimit'];
const defaults = {
  expression: '(?<user>\\w+)@(\\w+)\\.com', syntax: 'extended', i: false, m: false, s: false,
  x: false, utf8: true, ucp: false, noStepLimit: false,
  text: 'Write to anna@example.com or to bob@test.com, not to café@nowhere.org.',
  replacement: '${user} at $2',
};
// The body's data-state tells a reader (and the browser test) where the page is:
// pending (typed, not yet sent), running, done, cancelled.
const setState = (state, text) => {
  document.body.dataset.state = state;
  $('state').textContent = text ?? state;
  $('state').className = state;
  $('cancel').disabled = state !== 'running';
};

// ---- The address: every input, encoded into the hash.
function readHash() {
  const state = { ...defaults };
  const hash = location.hash.replace(/^#/, '');
  if (!hash) return state;
  for (const part of hash.split('&')) {
    const at = part.indexOf('=');
    if (at < 0) continue;
    const key = part.slice(0, at);
    const value = decodeURIComponent(part.slice(at + 1));
    if (flags.includes(key)) state[key] = value === '1';
    else if (key in state) state[key] = value;
  }
  return state;
}

function currentState() {
  const state = {};
  for (const [key, input] of Object.entries(inputs)) {
    state[key] = input.type === 'checkbox' ? input.checked : input.value;
  }
  return state;
}

function writeHash(state) {
  const parts = Object.entries(state).map(([key, value]) =>
    key + '=' + encodeURIComponent(typeof value === 'boolean' ? (value ? '1' : '0') : value));
  history.replaceState(null, '', '#' + parts.join('&'));
}

function applyState(state) {
  for (const [key, input] of Object.entries(inputs)) {
    if (input.type === 'checkbox') input.checked = state[key];
    else input.value = state[key];
  }
  dialectChanged();
}

// The classic dialect sees bytes: UTF-8 mode and Unicode classes do not apply.
function dialectChanged() {
  const classic = inputs.syntax.value === 'classic';
  inputs.utf8.disabled = classic;
  inputs.ucp.disabled = classic;
}

// ---- UTF-8 byte offsets to character (code point) and UTF-16 indices.
function offsetMaps(text) {
  const toChar = [];
  const toUnit = [];
  let chars = 0;
  let units = 0;
  for (const ch of text) {
    const code = ch.codePointAt(0);
    const bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    // A byte inside a character (a classic, byte-wise match may stop there) maps to it.
    for (let b = 0; b < bytes; ++b) {
      toChar.push(chars);
      toUnit.push(units);
    }
    chars += 1;
    units += ch.length;
  }
  toChar.push(chars);
  toUnit.push(units);
  return { toChar, toUnit };
}

// ---- The worker, and a new one when a search is cancelled.
let worker = null;
let requestId = 0;
let current = null;  // what the latest request has received
let vizPromise = null;

function startWorker() {
  worker = new Worker('worker.js');
  worker.onmessage = (event) => receive(event.data);
}

function cancel() {
  worker.terminate();
  startWorker();
  requestId += 1;  // replies still under way belong to no request
  setState('cancelled', 'cancelled: the search was stopped');
  $('steps-memo').textContent = 'cancelled';
  $('steps-nomemo').textContent = 'cancelled';
}

function send() {
  const state = currentState();
  writeHash(state);
  // A search still running is of an older input: end it rather than wait behind it.
  if (document.body.dataset.running === '1') {
    worker.terminate();
    startWorker();
  }
  requestId += 1;
  current = { state, maps: offsetMaps(state.text), expressionMaps: offsetMaps(state.expression) };
  document.body.dataset.running = '1';
  document.body.dataset.graph = 'pending';
  setState('running', 'searching…');
  const options = {
    classic: state.syntax === 'classic', i: state.i, m: state.m, s: state.s, x: state.x,
    utf8: state.syntax === 'classic' ? false : state.utf8, ucp: state.ucp,
    noStepLimit: state.noStepLimit,
  };
  worker.postMessage({
    id: requestId, expression: state.expression, options, text: state.text,
    replacement: state.replacement,
  });
}

function receive({ id, kind, value }) {
  if (id !== requestId) return;
  if (kind === 'compiled') showCompiled(value);
  else if (kind === 'searched') showSearched(value);
  else if (kind === 'cost') showCost(value);
  else if (kind === 'failed') {
    $('summary').textContent = 'internal failure: ' + value;
    finish();
  }
}

function finish() {
  document.body.dataset.running = '0';
  setState('done', 'done');
}

// ---- Compilation: the error with its caret, the notes, the program.
function showCompiled(info) {
  const error = $('error');
  const caret = $('caret');
  const notes = $('notes');
  notes.replaceChildren(...info.notes.map((note) => {
    const li = document.createElement('li');
    li.textContent = `${note.kind} at ${note.position}: ${note.text}`;
    return li;
  }));
  current.names = new Map((info.names ?? []).map((n) => [n.number, n.name]));
  if (info.error) {
    const column = current.expressionMaps.toChar[Math.min(info.error.position,
      current.expressionMaps.toChar.length - 1)];
    caret.textContent = current.state.expression + '\n' + ' '.repeat(column) + '^';
    caret.hidden = false;
    error.hidden = false;
    error.dataset.code = info.error.code;
    error.dataset.position = info.error.position;
    error.textContent = `error ${info.error.code} at byte ${info.error.position}: ${info.error.message}`;
    for (const id of ['highlight', 'summary', 'substitution', 'listing', 'steps-memo', 'steps-nomemo']) {
      $(id).textContent = '';
    }
    $('groups').tBodies[0].replaceChildren();
    $('graph').replaceChildren();
    finish();
    return;
  }
  caret.hidden = true;
  error.hidden = true;
  $('listing').textContent = info.listing;
  drawGraph(info.dot, requestId);
}

function drawGraph(dot, id) {
  vizPromise ??= Viz.instance();
  vizPromise.then((viz) => {
    if (id !== requestId && document.body.dataset.graph !== 'pending') return;
    const svg = viz.renderSVGElement(dot);
    $('graph').replaceChildren(svg);
    document.body.dataset.graph = 'drawn';
  }).catch((error) => {
    $('graph').textContent = 'graph: ' + error;
    document.body.dataset.graph = 'failed';
  });
}

// ---- The matches: highlights and the table.
function groupClass(n) {
  return n === 0 ? 'g0' : 'g' + (((n - 1) % 7) + 1);
}

function showSearched(result) {
  const { maps, state } = current;
  const spans = [];  // {match, group, start, end} in bytes
  result.matches.forEach((groups, match) => groups.forEach((span, group) => {
    if (span) spans.push({ match, group, start: span[0], end: span[1] });
  }));
  renderHighlights(state.text, maps, spans);
  renderTable(result, maps, state.text);
  let summary = `${result.count} match${result.count === 1 ? '' : 'es'}`;
  if (result.truncated) summary += ` (the first ${result.matches.length} listed)`;
  if (result.error) summary += ` — the search stopped: ${describeSearchError(result.error)}`;
  $('summary').textContent = summary;
  $('steps-memo').textContent = describeCost(result);
  $('steps-memo').dataset.steps = result.steps;
  if (result.substitutionError) {
    const e = result.substitutionError;
    $('substitution').textContent = `error ${e.code} at ${e.position}: ${e.message}`;
  } else {
    $('substitution').textContent = result.substitution ?? '';
  }
}

function describeSearchError(error) {
  return error.code === 1016 ? 'step limit reached (error 1016)' : `error ${error.code}: ${error.message}`;
}

function describeCost(walk) {
  const steps = walk.steps.toLocaleString('en');
  return walk.error ? `${steps} — ${describeSearchError(walk.error)}` : steps;
}

function showCost(walk) {
  $('steps-nomemo').textContent = describeCost(walk);
  $('steps-nomemo').dataset.steps = walk.steps;
  finish();
}

// Each stretch of text between span ends takes the colour of the innermost span over it.
function renderHighlights(text, maps, spans) {
  const out = $('highlight');
  const bounds = new Set([0, maps.toUnit.length - 1]);
  for (const s of spans) { bounds.add(s.start); bounds.add(s.end); }
  const points = [...bounds].sort((a, b) => a - b);
  const byStart = [...spans].sort((a, b) => a.start - b.start);
  const nodes = [];
  let next = 0;
  let active = [];
  const empty = (s) => {
    const mark = document.createElement('mark');
    mark.className = 'empty ' + groupClass(0);
    mark.dataset.match = s.match;
    mark.dataset.group = 0;
    return mark;
  };
  for (let k = 0; k + 1 < points.length; ++k) {
    const [a, b] = [points[k], points[k + 1]];
    while (next < byStart.length && byStart[next].start <= a) active.push(byStart[next++]);
    active = active.filter((s) => s.end > a || (s.start === a && s.end === a));
    for (const s of active) if (s.start === a && s.end === a && s.group === 0) nodes.push(empty(s));
    active = active.filter((s) => s.end > a);
    const piece = text.slice(maps.toUnit[a], maps.toUnit[b]);
    const covering = active.filter((s) => s.start <= a && s.end >= b);
    if (covering.length === 0) { nodes.push(document.createTextNode(piece)); continue; }
    const inner = covering.reduce((x, y) =>
      (y.end - y.start < x.end - x.start || (y.end - y.start === x.end - x.start && y.group > x.group)) ? y : x);
    const mark = document.createElement('mark');
    mark.className = groupClass(inner.group);
    mark.dataset.match = inner.match;
    mark.dataset.group = inner.group;
    mark.textContent = piece;
    nodes.push(mark);
  }
  const last = points[points.length - 1];
  for (const s of byStart) if (s.start === last && s.end === last && s.group === 0) nodes.push(empty(s));
  out.replaceChildren(...nodes);
}

function renderTable(result, maps, text) {
  const rows = [];
  const names = current.names;
  result.matches.slice(0, 500).forEach((groups, match) => groups.forEach((span, group) => {
    const tr = document.createElement('tr');
    tr.className = groupClass(group);
    tr.dataset.match = match;
    tr.dataset.group = group;
    if (span) tr.dataset.bytes = span.join(',');
    const cells = [String(match + 1), String(group), names.get(group) ?? '',
      span ? `${span[0]}–${span[1]}` : '—',
      span ? `${maps.toChar[span[0]]}–${maps.toChar[span[1]]}` : '—',
      span ? text.slice(maps.toUnit[span[0]], maps.toUnit[span[1]]) : '(no part)'];
    for (const cell of cells) {
      const td = document.createElement('td');
      td.textContent = cell;
      tr.appendChild(td);
    }
    rows.push(tr);
  }));
  $('groups').tBodies[0].replaceChildren(...rows);
}

// ---- Typing: debounced, so a burst of keys makes one request.
let timer = null;
function changed() {
  clearTimeout(timer);
  setState('pending', 'typing…');
  $('cancel').disabled = document.body.dataset.running !== '1';
  timer = setTimeout(send, 200);
}

for (const input of Object.values(inputs)) input.addEventListener('input', changed);
inputs.syntax.addEventListener('change', () => {
  const classic = inputs.syntax.value === 'classic';
  // Each dialect's default for the dot: classic matches a line feed, extended does not.
  inputs.s.checked = classic;
  inputs.utf8.checked = !classic;
  dialectChanged();
  changed();
});
$('cancel').addEventListener('click', () => {
  clearTimeout(timer);
  cancel();
});
window.addEventListener('hashchange', () => {
  applyState(readHash());
  send();
});

startWorker();
applyState(readHash());
send();
