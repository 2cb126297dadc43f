// web/test/playground.test.js: drives the built playground in headless Chromium (Debian's,
// through puppeteer-core) and checks what the page shows against the native library.
//
// Environment: PLAYGROUND_SITE (the built page, default build-web/site), NATIVE_MATCHES
// (web/test/native_matches built against the library), CHROMIUM (default
// /usr/bin/chromium), SCREENSHOTS (default build-web/screenshots).
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const cases = require('./cases.js');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.PLAYGROUND_SITE ?? path.join(root, 'build-web', 'site');
const screenshots = process.env.SCREENSHOTS ?? path.join(root, 'build-web', 'screenshots');
const nativeMatches = process.env.NATIVE_MATCHES;
// Generous bounds: they only keep a broken page from hanging the run.
const settle = 60_000;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png' };
let server;
let browser;
let base;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'regexpr.wasm')), `no built page in ${site}`);
  fs.mkdirSync(screenshots, { recursive: true });
  server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page whose errors fail the test that made it.
async function openPage(url = base) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport({ width: 1200, height: 1000 });
  await page.goto(url);
  await waitDone(page);
  return page;
}

async function waitDone(page) {
  await page.waitForFunction(() => document.body.dataset.state === 'done', { timeout: settle });
}

// Sets the inputs as a user would leave them and waits for the page's answer. Flags are
// the letters of native_matches: i m s x, S (dot off), U (UTF-8 off), p; "no limit" too.
async function setInputs(page, { expression, syntax = 'extended', flags = '', text = '',
  replacement = '', noStepLimit = false }, wait = true) {
  await page.evaluate((values) => {
    const set = (id, value) => {
      const input = document.getElementById(id);
      if (input.type === 'checkbox') input.checked = value;
      else input.value = value;
    };
    set('syntax', values.syntax);
    document.getElementById('syntax').dispatchEvent(new Event('change'));
    set('opt-i', values.flags.includes('i'));
    set('opt-m', values.flags.includes('m'));
    set('opt-s', values.flags.includes('s') || (values.syntax === 'classic' && !values.flags.includes('S')));
    set('opt-x', values.flags.includes('x'));
    set('opt-utf8', !values.flags.includes('U'));
    set('opt-ucp', values.flags.includes('p'));
    set('opt-nolimit', values.noStepLimit);
    set('text', values.text);
    set('replacement', values.replacement);
    set('expression', values.expression);
    document.getElementById('expression').dispatchEvent(new Event('input'));
  }, { expression, syntax, flags, text, replacement, noStepLimit });
  if (wait) await waitDone(page);
}

// The matches as the page's table lists them: per match, [start, end] or null per group.
function tableMatches(page) {
  return page.$$eval('#groups tbody tr', (rows) => {
    const matches = [];
    for (const row of rows) {
      const match = Number(row.dataset.match);
      matches[match] ??= [];
      matches[match][Number(row.dataset.group)] = row.dataset.bytes ? row.dataset.bytes.split(',').map(Number) : null;
    }
    return matches;
  });
}

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);

test('the highlights, the groups table with names and character spans, the substitution', { timeout: 120_000 }, async () => {
  const page = await openPage();
  await setInputs(page, {
    expression: '(?<user>\\w+)@(\\w+)\\.com', text: 'é: ab@cd.com, x@y.org, éf@gh.com',
    replacement: '<${user}|$2>',
  });
  const marks = await page.$$eval('#highlight mark', (all) =>
    all.map((m) => [Number(m.dataset.match), Number(m.dataset.group), m.textContent, m.className]));
  assert.deepEqual(marks, [
    [0, 1, 'ab', 'g1'], [0, 0, '@', 'g0'], [0, 2, 'cd', 'g2'], [0, 0, '.com', 'g0'],
    [1, 1, 'f', 'g1'], [1, 0, '@', 'g0'], [1, 2, 'gh', 'g2'], [1, 0, '.com', 'g0'],
  ]);
  const rows = await page.$$eval('#groups tbody tr', (all) =>
    all.map((r) => [...r.cells].map((c) => c.textContent)));
  // "é" is two bytes: byte offsets run ahead of character offsets after each one.
  assert.deepEqual(rows, [
    ['1', '0', '', '4–13', '3–12', 'ab@cd.com'],
    ['1', '1', 'user', '4–6', '3–5', 'ab'],
    ['1', '2', '', '7–9', '6–8', 'cd'],
    ['2', '0', '', '26–34', '24–32', 'f@gh.com'],
    ['2', '1', 'user', '26–27', '24–25', 'f'],
    ['2', '2', '', '28–30', '26–28', 'gh'],
  ]);
  assert.equal(await text(page, '#substitution'), 'é: <ab|cd>, x@y.org, é<f|gh>');
  await page.screenshot({ path: path.join(screenshots, 'matches.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a compile error shows its code, message and a caret under its position', { timeout: 120_000 }, async () => {
  const page = await openPage();
  for (const { expression, syntax } of [{ expression: 'a(b', syntax: 'extended' },
    { expression: 'é[z-a]', syntax: 'extended' }, { expression: 'x(a|b', syntax: 'classic' }]) {
    await setInputs(page, { expression, syntax, text: 'ab' });
    const native = JSON.parse(execFileSync(nativeMatches, [syntax, '-', expression, 'ab'], { encoding: 'utf8' }));
    assert.ok(native.error, `${expression} compiles natively`);
    const shown = await page.$eval('#error', (e) => ({ hidden: e.hidden, code: Number(e.dataset.code),
      position: Number(e.dataset.position), text: e.textContent }));
    assert.equal(shown.hidden, false);
    assert.equal(shown.code, native.error);
    assert.equal(shown.position, native.position);
    assert.match(shown.text, new RegExp(`^error ${native.error} at byte ${native.position}: \\S`));
    const caret = (await text(page, '#caret')).split('\n');
    assert.equal(caret[0], expression);
    // The caret stands under the character at the error's byte offset.
    const column = [...Buffer.from(expression).subarray(0, native.position).toString()].length;
    assert.equal(caret[1], ' '.repeat(column) + '^');
    assert.equal(await page.$$eval('#groups tbody tr', (r) => r.length), 0);
  }
  await setInputs(page, { expression: 'a(b', text: 'ab' });
  await page.screenshot({ path: path.join(screenshots, 'error.png'), fullPage: true });
  await setInputs(page, { expression: 'a(b)', text: 'ab' });
  assert.equal(await page.$eval('#error', (e) => e.hidden), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the program is drawn as a graph beside its listing', { timeout: 120_000 }, async () => {
  const page = await openPage();
  await setInputs(page, { expression: '(a|bc)+d', text: 'abcd' });
  await page.waitForFunction(() => document.body.dataset.graph === 'drawn', { timeout: settle });
  const listing = await text(page, '#listing');
  const listed = listing.split('\n').filter((line) => /^\s*\d+: /.test(line)).length;
  const drawn = await page.$$eval('#graph svg g.node', (nodes) => nodes.map((n) => n.textContent));
  assert.ok(listed > 3, listing);
  assert.equal(drawn.length, listed);
  assert.ok(drawn.some((label) => label.includes('PROGEND')), drawn.join(' '));
  assert.ok(drawn.some((label) => label.includes('ALTERNATIVE')), drawn.join(' '));
  await page.screenshot({ path: path.join(screenshots, 'program.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the cost: the failure memo keeps (a|aa)*c over 25 a\'s far below the search without it', { timeout: 120_000 }, async (t) => {
  const page = await openPage();
  // A "c" the search can find, after a "b" that stops every way through the a's: with
  // no "c" at all the search would end before the matcher ran.
  await setInputs(page, { expression: '(a|aa)*c', text: 'a'.repeat(25) + 'bc' });
  const memo = Number(await page.$eval('#steps-memo', (e) => e.dataset.steps));
  const noMemo = Number(await page.$eval('#steps-nomemo', (e) => e.dataset.steps));
  t.diagnostic(`steps with the memo ${memo}, without it ${noMemo}`);
  assert.ok(memo > 0, `steps with the memo: ${memo}`);
  assert.ok(memo * 20 < noMemo, `with the memo ${memo}, without ${noMemo}`);
  // The numbers shown are the same, grouped in thousands.
  assert.equal(await text(page, '#steps-memo'), memo.toLocaleString('en'));
  assert.equal(await text(page, '#steps-nomemo'), noMemo.toLocaleString('en'));
  assert.equal(await text(page, '#summary'), '1 match');
  assert.deepEqual(await tableMatches(page), [[[26, 27], null]]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Cancel stops a runaway back-reference search and the page goes on working', { timeout: 180_000 }, async () => {
  const page = await openPage();
  // The memo cannot cover a back-reference; without a step limit this runs for ages
  // (the "b" is there, so the search cannot end before trying, but out of reach).
  await setInputs(page, { expression: '(a*)*\\1b', text: 'a'.repeat(3000) + 'cb', noStepLimit: true }, false);
  await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: settle });
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
  // The page's own thread answers while the worker searches.
  assert.equal(await page.evaluate(() => document.getElementById('expression').value), '(a*)*\\1b');
  await page.screenshot({ path: path.join(screenshots, 'runaway.png'), fullPage: true });
  await page.click('#cancel');
  await page.waitForFunction(() => document.body.dataset.state === 'cancelled', { timeout: settle });
  assert.equal(await text(page, '#steps-memo'), 'cancelled');
  await setInputs(page, { expression: 'a{2}', text: 'aaaaa' });
  assert.deepEqual(await tableMatches(page), [[[0, 2]], [[2, 4]]]);
  // With the default step limit the same search ends by itself, shown as such.
  await setInputs(page, { expression: '(a*)*\\1b', text: 'a'.repeat(200) + 'cb' });
  assert.match(await text(page, '#steps-memo'), /step limit reached/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('on a 1 MB text the page answers each keystroke while the worker searches', { timeout: 180_000 }, async () => {
  const page = await openPage();
  const unit = 'naïve word 42 and more words; ';
  const repeats = Math.ceil((1 << 20) / Buffer.byteLength(unit));
  await setInputs(page, { expression: 'x', text: unit.repeat(repeats) });
  assert.ok(Buffer.byteLength(await page.$eval('#text', (e) => e.value)) >= 1 << 20);
  // Typed key by key: each keystroke starts a search of the whole megabyte.
  await page.focus('#expression');
  await page.keyboard.press('End');
  for (const key of ['Backspace', 'w', 'o', 'r', 'd', ' ', '4']) await page.keyboard.press(key);
  assert.equal(await page.evaluate(() => document.getElementById('expression').value), 'word 4');
  await waitDone(page);
  assert.equal(await text(page, '#summary'), `${repeats} matches (the first 2000 listed)`);
  assert.deepEqual((await tableMatches(page))[0], [[7, 13]]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the address holds the whole state: a copied link reproduces the page', { timeout: 120_000 }, async () => {
  const page = await openPage();
  const state = { expression: '(?<k>[a-z]+)=(\\d+) # & % é', syntax: 'extended', flags: 'ix',
    text: 'A=1 & b=22\n#%é c=3', replacement: '${k}:$2' };
  await setInputs(page, state);
  const url = await page.evaluate(() => location.href);
  const before = { rows: await tableMatches(page), substitution: await text(page, '#substitution') };
  assert.ok(before.rows.length > 0);
  const copy = await openPage(url);
  const restored = await copy.evaluate(() => ({
    expression: document.getElementById('expression').value,
    syntax: document.getElementById('syntax').value,
    i: document.getElementById('opt-i').checked, x: document.getElementById('opt-x').checked,
    m: document.getElementById('opt-m').checked,
    text: document.getElementById('text').value,
    replacement: document.getElementById('replacement').value,
  }));
  assert.deepEqual(restored, { expression: state.expression, syntax: 'extended', i: true, x: true,
    m: false, text: state.text, replacement: state.replacement });
  assert.deepEqual({ rows: await tableMatches(copy), substitution: await text(copy, '#substitution') }, before);
  await copy.close();
  await page.close();
});

test('the page finds what the native library finds, in both dialects', { timeout: 300_000 }, async () => {
  assert.ok(nativeMatches && fs.existsSync(nativeMatches),
    'NATIVE_MATCHES must name web/test/native_matches built against the library');
  const page = await openPage();
  for (const c of cases) {
    await setInputs(page, c);
    const native = JSON.parse(execFileSync(nativeMatches, [c.syntax, c.flags || '-', c.expression, c.text],
      { encoding: 'utf8' }));
    const label = `${c.syntax} /${c.expression}/${c.flags} over ${JSON.stringify(c.text)}`;
    assert.ok(Array.isArray(native), `${label}: native error ${JSON.stringify(native)}`);
    assert.deepEqual(await tableMatches(page), native, label);
    if (c.expect) assert.deepEqual(native, c.expect, `${label}: the native library`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});
