// SPDX-License-Identifier: MIT
// The browser build in a real headless Chromium: what a player sees and does, and the scripted game, record
// for record the same as the native program's. Run by run-web.sh, which serves the page and sets
// VRTULNIK_SITE (the page's address), VRTULNIK_NATIVE (the native program) and VRTULNIK_SCRIPTS (their scripts).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

const Site = process.env.VRTULNIK_SITE;
const Native = process.env.VRTULNIK_NATIVE;
const Scripts = process.env.VRTULNIK_SCRIPTS;

// Quiet and offline: nothing but the page on 127.0.0.1 is ever asked for.
const ChromiumFlags = [
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

// The 16 colours by palette index.
const Palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
const Green = 2;
const LightRed = 12;
const Yellow = 14;
const White = 15;

const HelpLine = '[a], [A] Zrychli    [z], [Z] Zpomal   [Esc] Konec';

let browser;

before(async () => {
  assert.ok(Site && Native && Scripts, 'run through run-web.sh');
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ChromiumFlags });
});

after(async () => {
  if (browser) await browser.close();
});

// A fresh page on the game at query; its script errors are collected for the test to check.
async function openGame(t, query) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 }, acceptDownloads: true });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(Site + query);
  return { page, errors };
}

function waitFor(page, predicate, arg, timeout = 30000) {
  return page.waitForFunction(predicate, arg, { timeout, polling: 20 });
}

function lastFrame(page) {
  return page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame').pop());
}

// The canvas as palette indices; a pixel of any other colour fails the test.
async function readCanvas(page) {
  const canvas = await page.evaluate((palette) => {
    const c = document.getElementById('canvas');
    const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const index = new Map(palette.map((rgb, i) => [rgb, i]));
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) {
      const i16 = index.get((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
      text += i16 === undefined ? '?' : i16.toString(16);
    }
    return { width: c.width, height: c.height, text };
  }, Palette);
  assert.ok(!canvas.text.includes('?'), 'every pixel is one of the 16 colours');
  return {
    width: canvas.width,
    height: canvas.height,
    pixels: Uint8Array.from(canvas.text, (c) => parseInt(c, 16)),
    at(x, y) {
      return this.pixels[y * this.width + x];
    },
  };
}

// Where the pixels of one colour lie within [x0, x1] x [y0, y1] (the whole screen by default).
function extent(screen, colour, area = {}) {
  const { x0 = 0, y0 = 0, x1 = screen.width - 1, y1 = screen.height - 1 } = area;
  const box = { count: 0, x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
  for (let y = y0; y <= y1; ++y) {
    for (let x = x0; x <= x1; ++x) {
      if (screen.at(x, y) !== colour) continue;
      box.count++;
      box.x0 = Math.min(box.x0, x);
      box.y0 = Math.min(box.y0, y);
      box.x1 = Math.max(box.x1, x);
      box.y1 = Math.max(box.y1, y);
    }
  }
  return box;
}

function rowIs(screen, y, x0, x1, colour) {
  for (let x = x0; x <= x1; ++x) if (screen.at(x, y) !== colour) return false;
  return true;
}

// A point of the page, in whole CSS pixels as a mouse reports them, that lies on framebuffer pixel (x, y).
async function pointAt(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  const size = await page.evaluate(() => ({ w: canvas.width, h: canvas.height }));
  const inside = (start, span) => {
    // The first whole CSS pixel of the framebuffer pixel, when the pixel is at least one CSS pixel wide.
    const first = Math.ceil(start + 1e-6);
    return first < start + span ? first : start + span / 2;
  };
  return {
    x: inside(box.x + (x * box.width) / size.w, box.width / size.w),
    y: inside(box.y + (y * box.height) / size.h, box.height / size.h),
  };
}

async function moveTo(page, x, y) {
  const p = await pointAt(page, x, y);
  await page.mouse.move(p.x, p.y);
}

// The helicopter's main rotor: a line 41 pixels wide, 8 rows above the helicopter's point.
function rotorAt(screen, x, y) {
  return rowIs(screen, y - 8, x - 20, x + 20, Yellow);
}

// Index rows of an 8-bit indexed PNG with unfiltered rows, as both builds write them.
function decodePng(bytes) {
  const data = Buffer.from(bytes);
  assert.deepEqual([...data.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const png = { palette: [], idat: [] };
  for (let at = 8; at < data.length; ) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      png.width = body.readUInt32BE(0);
      png.height = body.readUInt32BE(4);
      png.depth = body[8];
      png.colourType = body[9];
    } else if (type === 'PLTE') {
      for (let i = 0; i < body.length; i += 3) png.palette.push((body[i] << 16) | (body[i + 1] << 8) | body[i + 2]);
    } else if (type === 'IDAT') {
      png.idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(png.idat));
  png.pixels = new Uint8Array(png.width * png.height);
  for (let y = 0; y < png.height; ++y) {
    const row = y * (png.width + 1);
    assert.equal(raw[row], 0, 'rows are unfiltered');
    png.pixels.set(raw.subarray(row + 1, row + 1 + png.width), y * png.width);
  }
  delete png.idat;
  return png;
}

// The native program's headless run: its trace records and its last screen.
function nativeRun(t, script, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vrtulnik-web-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const trace = path.join(dir, 'trace.jsonl');
  const shot = path.join(dir, 'end.png');
  execFileSync(
    Native,
    ['--headless', '--script', path.join(Scripts, script), '--trace', trace, '--screenshot', shot, ...args],
    { stdio: ['ignore', 'ignore', 'inherit'] }
  );
  const records = fs.readFileSync(trace, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
  return { records, screenshot: decodePng(fs.readFileSync(shot)) };
}

test('the first frame shows the border lines, the help line and the helicopter at the centre', async (t) => {
  const { page, errors } = await openGame(t, '?seed=5');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  const screen = await readCanvas(page);
  const [start, frame] = await page.evaluate(() => vrtulnik.trace.slice(0, 2));
  t.diagnostic(`first frame drawn ${Math.round(await page.evaluate(() => vrtulnik.firstDrawMs))} ms after navigation`);

  assert.equal(screen.width, 640);
  assert.equal(screen.height, 480);
  for (const y of [start.FieldTop, start.FieldBottom]) assert.ok(rowIs(screen, y, 0, 639, White), `line at row ${y}`);
  // The help line: white text on the bottom rows, from the left edge to the end of its last character.
  const help = extent(screen, White, { y0: start.GetMaxY - 10, y1: start.GetMaxY - 3 });
  assert.ok(help.count > 100, 'the help line has its text');
  assert.ok(help.x0 < 8, 'it starts at the left edge');
  assert.ok(help.x1 >= (HelpLine.length - 1) * 8 && help.x1 < HelpLine.length * 8, `it ends at column ${help.x1}`);

  assert.deepEqual(frame.Helicopters[0], [319, 239, 1]);
  assert.ok(rotorAt(screen, 319, 239), 'the rotor above the centre');
  const heli = extent(screen, Yellow);
  assert.deepEqual([heli.x0, heli.y0], [299, 231], 'nothing yellow but the helicopter');
  assert.ok(heli.x1 <= 355 && heli.y1 <= 245, 'and the helicopter only around the centre');
  assert.deepEqual(errors, []);
});

test('moving the mouse over the canvas moves the helicopter to that pixel', async (t) => {
  const { page, errors } = await openGame(t, '?seed=6');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  for (const [x, y] of [
    [200, 300],
    [639, 100],
  ]) {
    await moveTo(page, x, y);
    await waitFor(page, ([x, y]) => {
      const f = vrtulnik.trace.filter((r) => r.event === 'frame').pop();
      return f.MouseX === x && f.MouseY === y && f.Helicopters[0][0] === x && f.Helicopters[0][1] === y;
    }, [x, y]);
    const screen = await readCanvas(page);
    assert.ok(screen.at(x, y - 8) === Yellow, `the rotor is drawn above (${x}, ${y})`);
    if (x === 200) assert.ok(rotorAt(screen, x, y), 'the whole rotor');
  }
  const screen = await readCanvas(page);
  assert.equal(extent(screen, Yellow, { x0: 299, y0: 231, x1: 339, y1: 231 }).count, 0, 'the centre is clear again');
  assert.deepEqual(errors, []);
});

test('the left button drops a bomb and the right button fires a shot', async (t) => {
  const { page, errors } = await openGame(t, '?seed=8');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  await moveTo(page, 320, 200);
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').pop().MouseX === 320);

  // The game looks at the buttons once a frame and a release overwrites a press, so a click shorter than a
  // frame may go unseen, as it did on the original; these presses are held until the frame has seen them.
  await page.mouse.down({ button: 'left' });
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame' && r.Bombs.length > 0));
  await page.mouse.up({ button: 'left' });
  let frame = await lastFrame(page);
  assert.equal(frame.ShotCount, frame.Bombs.length, 'every launch so far is a bomb');
  assert.equal(frame.Shots.length, 0);
  assert.ok(extent(await readCanvas(page), Green).count > 0, 'the bomb is drawn');

  await page.mouse.down({ button: 'right' });
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame' && r.Shots.length > 0));
  await page.mouse.up({ button: 'right' });
  frame = await lastFrame(page);
  assert.ok(frame.ShotCount > frame.Bombs.length, 'a shot counts as fired too');
  assert.ok(extent(await readCanvas(page), LightRed).count > 0, 'the shot is drawn');
  assert.deepEqual(errors, []);
});

test('with the pointer captured, motion is relative and starts where the game last put the pointer', async (t) => {
  const { page, errors } = await openGame(t, '?seed=10');
  const start = (await (await waitFor(page, () => vrtulnik.trace.find((r) => r.event === 'frame') && vrtulnik.trace[0])).jsonValue());
  await moveTo(page, 320, 200);
  await page.mouse.down();
  await page.mouse.up();
  await waitFor(page, () => document.pointerLockElement === canvas);
  assert.match(await page.locator('#hint').textContent(), /Mys je zachycena/);
  const box = await page.locator('#canvas').boundingBox();
  const at = await pointAt(page, 320, 200);
  const step = (css, size, span) => Math.floor((css * size) / span);

  // 30 CSS pixels to the right: the driver's pointer moves the same distance in screen pixels.
  await page.mouse.move(at.x + 30, at.y);
  const x = 320 + step(30, 640, box.width);
  await waitFor(page, (x) => vrtulnik.trace.filter((r) => r.event === 'frame').pop().MouseX === x, x);
  // Far up: the pointer stops at row 0 and the game puts it back on the top of its band...
  await page.mouse.move(at.x + 30, at.y - 400);
  await waitFor(page, (y) => vrtulnik.trace.filter((r) => r.event === 'frame').pop().Helicopters[0][1] === y,
    start.HeliMinY);
  // ...from where the next motion starts.
  await page.mouse.move(at.x + 30, at.y - 370);
  const y = start.HeliMinY + step(30, 480, box.height);
  await waitFor(page, ([x, y]) => {
    const f = vrtulnik.trace.filter((r) => r.event === 'frame').pop();
    return f.MouseX === x && f.MouseY === y;
  }, [x, y]);
  assert.deepEqual(errors, []);
});

test('keys reach the game as the PC gives them and do not move the page', async (t) => {
  const { page, errors } = await openGame(t, '?seed=11');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  const frameWith = (field, value) =>
    waitFor(page, ([field, value]) => vrtulnik.trace.filter((r) => r.event === 'frame').pop()[field] === value,
      [field, value]);
  await page.keyboard.press('z');
  await frameWith('FrameDelay', 57);
  await page.keyboard.press('Shift+A');
  await frameWith('FrameDelay', 55);
  // Extended keys: 0 and a scan code, which the controller turns into 128 + the code.
  await page.keyboard.press('ArrowLeft');
  await frameWith('MouseX', 309);
  await page.keyboard.press('ArrowUp');
  await frameWith('MouseY', 229);
  await page.keyboard.press('x');
  await frameWith('Key', 'X'.charCodeAt(0));
  await page.keyboard.press('F5');
  await frameWith('Key', 128 + 63);
  // Keys that would move the focus, scroll or navigate are the game's alone.
  for (const [key, code] of [
    ['Tab', 9],
    ['PageDown', 128 + 81],
    ['Space', 32],
    ['End', 128 + 79],
    ['Backspace', 8],
  ]) {
    await page.keyboard.press(key);
    await frameWith('Key', code);
  }
  assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, document.activeElement === document.body]),
    [0, 0, true]);
  assert.equal(await page.evaluate(() => vrtulnik.done), false, 'F5 did not reload the page');
  assert.deepEqual(errors, []);
});

test('Esc shows the report; the pointer lock takes the first Esc; a key then ends the game', async (t) => {
  const { page, errors } = await openGame(t, '?seed=9');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  await moveTo(page, 320, 200);
  await page.mouse.down();
  await page.mouse.up();
  const locked = await page.evaluate(() => document.pointerLockElement === canvas);
  t.diagnostic(locked ? 'the click captured the pointer' : 'this browser refused the pointer lock');
  if (locked) {
    assert.match(await page.locator('#hint').textContent(), /prvni Esc ji uvolni/);
    await page.keyboard.press('Escape');
    await waitFor(page, () => document.pointerLockElement === null);
    // Two more frames, and still no report: that Esc was the browser's.
    const seen = (await lastFrame(page)).frame;
    await waitFor(page, (n) => vrtulnik.trace.filter((r) => r.event === 'frame').pop().frame >= n + 2, seen);
    assert.ok(!(await page.evaluate(() => vrtulnik.trace.some((r) => r.event === 'report'))));
  }
  await page.keyboard.press('Escape');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'));
  // The box over the middle of the screen, with its yellow text inside it.
  const screen = await readCanvas(page);
  const text = extent(screen, Yellow, { x0: 159, y0: 119, x1: 479, y1: 359 });
  assert.ok(text.count > 500, 'the report has its text');
  assert.ok(text.x0 >= 159 + 10 && text.y0 >= 119 + 10, 'inside the box');
  assert.equal(await page.evaluate(() => vrtulnik.done), false, 'the report waits for a key');

  await page.keyboard.press('x');
  await waitFor(page, () => vrtulnik.done);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
  const trace = await page.evaluate(() => vrtulnik.trace);
  assert.deepEqual(trace.at(-1), { event: 'exit', code: 0 });
  await page.locator('#again').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#again').textContent(), 'Hrat znovu');
  assert.deepEqual(errors, []);
});

test('a game played in the page is recorded, and the recording replays natively into the same trace', async (t) => {
  const { page, errors } = await openGame(t, '?seed=12');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  // Input all through the frames, so that events land in every one of a frame's five pauses, each one
  // stamped with the game time it came at.
  const box = await page.locator('#canvas').boundingBox();
  for (let i = 0; i < 80; ++i) {
    const a = i / 8;
    await page.mouse.move(box.x + box.width * (0.5 + 0.4 * Math.cos(a)), box.y + box.height * (0.5 + 0.3 * Math.sin(2 * a)));
    if (i % 20 === 3) await page.mouse.down({ button: i % 40 === 3 ? 'left' : 'right' });
    if (i % 20 === 12) await page.mouse.up({ button: i % 40 === 12 ? 'left' : 'right' });
    if (i % 16 === 7) await page.keyboard.press(['z', 'ArrowDown', 'a', 'ArrowRight', 'x'][(i >> 4) % 5]);
    await page.waitForTimeout(37);
  }
  // A click may have locked the pointer, and the lock can be granted late, so the first Esc may only
  // free it: press Esc until the game has taken one (a lost Esc is the game's own rule, too).
  for (let tries = 0; !(await page.evaluate(() => vrtulnik.trace.some((r) => r.event === 'report'))); ++tries) {
    assert.ok(tries < 10, 'an Esc reaches the game');
    await page.keyboard.press('Escape');
    await page.waitForTimeout(700);
  }
  await page.keyboard.press('Enter');
  await waitFor(page, () => vrtulnik.done);

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vrtulnik-web-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#record').click()]);
  const recording = path.join(dir, 'zaznam.txt');
  await download.saveAs(recording);
  const trace = path.join(dir, 'trace.jsonl');
  const records = await page.evaluate(() => vrtulnik.trace);
  fs.writeFileSync(trace, records.map((r) => JSON.stringify(r)).join('\n') + '\n');
  t.diagnostic(`${records.length} records, ${fs.readFileSync(recording, 'utf8').split('\n').length} lines of recording`);
  // --verify exits 3 at the first record that differs.
  execFileSync(Native, ['--headless', '--script', recording, '--verify', trace], { stdio: ['ignore', 'ignore', 'inherit'] });
  assert.deepEqual(errors, []);
});

for (const { name, query, args, endsAtReportWait } of [
  { name: 'a script with its own seed, on VGA', query: 'script=scripts/play_vga.script', args: [], endsAtReportWait: true },
  {
    name: 'seed, adapter and frames from the address, on EGA',
    query: 'script=scripts/play_ega.script&seed=77&adapter=ega&frames=90',
    args: ['--seed', '77', '--adapter', 'ega', '--frames', '90'],
    endsAtReportWait: false,
  },
]) {
  test(`the scripted game equals the native one, screen hashes included: ${name}`, async (t) => {
    const script = new URLSearchParams(query).get('script').replace('scripts/', '');
    const native = nativeRun(t, script, args);
    const { page, errors } = await openGame(t, '?' + query);
    const t0 = Date.now();
    await waitFor(page, () => vrtulnik.done, undefined, 180000);
    t.diagnostic(`${native.records.length} records in ${Date.now() - t0} ms`);
    assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
    const web = await page.evaluate(() => vrtulnik.trace);
    for (let i = 0; i < Math.min(web.length, native.records.length); ++i)
      assert.deepEqual(web[i], native.records[i], `record ${i + 1}`);
    assert.equal(web.length, native.records.length);

    // The screenshot button saves what the canvas shows, as an indexed PNG in the 16 colours.
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#screenshot').click()]);
    const png = decodePng(fs.readFileSync(await download.path()));
    assert.equal(png.depth, 8);
    assert.equal(png.colourType, 3);
    assert.deepEqual(png.palette, Palette);
    const canvas = await readCanvas(page);
    assert.deepEqual([png.width, png.height], [canvas.width, canvas.height]);
    assert.ok(Buffer.from(png.pixels).equals(Buffer.from(canvas.pixels)), 'the pixels of the canvas');
    // A game that waited at its report showed the report, as the native --screenshot saves it; a game ended
    // by a quit never showed it, on the desktop either.
    if (endsAtReportWait)
      assert.ok(Buffer.from(png.pixels).equals(Buffer.from(native.screenshot.pixels)), 'the native screenshot');
    assert.deepEqual(errors, []);
  });
}

test('a bad address stops the program with exit code 2 and says why', async (t) => {
  const { page, errors } = await openGame(t, '?seed=abc');
  await waitFor(page, () => vrtulnik.done);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 2);
  assert.match(await page.locator('#status').textContent(), /--seed/);
  assert.deepEqual(errors, []);
});
