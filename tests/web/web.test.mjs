// SPDX-License-Identifier: MIT
// The browser build in a real headless Chromium: what a player sees and does with a mouse, a keyboard or a
// touch screen, the picture in whole device pixels, the clock held while the page is away, the site offline,
// and the scripted game, record for record the same as the native program's. Run by run-web.sh, which serves the page and sets
// VRTULNIK_SITE (the page's address), VRTULNIK_NATIVE (the native program) and VRTULNIK_SCRIPTS (their scripts).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { FastClockRate, PageLocale, Palette, Site, decodePng, downloadRecording, launchChromium, assertPictureBox, measurePicture, nativeRun,
  openPage, readCanvas, useBrowser, verifyNatively, waitFor }
  from './support.mjs';

const Green = 2;
const LightRed = 12;
const Yellow = 14;
const White = 15;

const HelpLine = '[a], [A] Zrychli    [z], [Z] Zpomal   [Esc] Konec';

const browser = useBrowser();

// A fresh page on the game at query; its script errors are collected for the test to check. The service
// worker is kept out unless a test asks for it (options are the context's), so every load is the server's.
// On the real clock, unless clockRate is given.
function openGame(t, query, options = {}, { clockRate } = {}) {
  return openPage(browser(), t, query, {
    contextOptions: { acceptDownloads: true, serviceWorkers: 'block', ...options },
    clockRate,
  });
}

// The same on the fast clock, for the checks of the page's mechanics, which prove nothing about the real clock.
function openFastGame(t, query, options = {}) {
  return openGame(t, query, options, { clockRate: FastClockRate });
}

// A key or a click may have locked the pointer, and the lock can be granted late, so the first Esc may only
// free it: Esc until the game has taken one (a lost Esc is the game's own rule, too).
async function escToReport(page) {
  for (let tries = 0; !(await page.evaluate(() => vrtulnik.trace.some((r) => r.event === 'report'))); ++tries) {
    assert.ok(tries < 10, 'an Esc reaches the game');
    await page.keyboard.press('Escape');
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'), undefined, 700).catch(() => {});
  }
}

function lastFrame(page) {
  return page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame').pop());
}

// The framebuffer's size, as the program opened the screen.
function screenSize(page) {
  return page.evaluate(() => ({ w: Module.vrtulnikScreen.width, h: Module.vrtulnikScreen.height }));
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
  const size = await screenSize(page);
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
  const { page, errors } = await openFastGame(t, '?seed=6');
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

// On the real clock: the bomb and the shot are looked for on the canvas after the trace shows them, a round
// trip that the fast clock fills with enough frames for them to be gone.
test('the click that captures the mouse launches nothing; the next ones drop a bomb and fire a shot', async (t) => {
  const { page, errors } = await openGame(t, '?seed=8');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  await moveTo(page, 320, 200);
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').pop().MouseX === 320);

  // The first click is the machine's, as the desktop's --capture takes it.
  await page.mouse.down({ button: 'left' });
  await page.waitForTimeout(400);
  await page.mouse.up({ button: 'left' });
  await waitFor(page, () => document.pointerLockElement === canvas);
  const clicked = (await lastFrame(page)).frame;
  await waitFor(page, (n) => vrtulnik.trace.filter((r) => r.event === 'frame').pop().frame >= n + 3, clicked);
  const quiet = await page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame'));
  assert.ok(quiet.every((f) => f.ShotCount === 0 && f.Bombs.length === 0 && f.Shots.length === 0), 'no launch');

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
  const { page, errors } = await openFastGame(t, '?seed=10');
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
  const { page, errors } = await openFastGame(t, '?seed=11');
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
  const { page, errors } = await openFastGame(t, '?seed=9');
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
  const { page, errors } = await openFastGame(t, '?seed=12');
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
    // Some 37 ms of game time between two steps.
    await page.waitForTimeout(37 / FastClockRate);
  }
  await escToReport(page);
  await page.keyboard.press('Enter');
  await waitFor(page, () => vrtulnik.done);

  const recording = await downloadRecording(page, t);
  const records = await page.evaluate(() => vrtulnik.trace);
  t.diagnostic(`${records.length} records, ${fs.readFileSync(recording, 'utf8').split('\n').length} lines of recording`);
  verifyNatively(recording, records);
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
    const native = nativeRun(t, script, args, { screenshot: true });
    const { page, errors } = await openGame(t, '?' + query);
    const t0 = Date.now();
    await waitFor(page, () => vrtulnik.done, undefined, 180000);
    t.diagnostic(`${native.records.length} records in ${Date.now() - t0} ms`);
    assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
    const web = await page.evaluate(() => vrtulnik.trace);
    for (let i = 0; i < Math.min(web.length, native.records.length); ++i)
      assert.deepEqual(web[i], native.records[i], `record ${i + 1}`);
    assert.equal(web.length, native.records.length);

    // The screenshot button saves what the canvas shows, as an indexed PNG in the 16 colours, compressed
    // as the native one is, with the native one's pixel shape.
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#screenshot').click()]);
    const bytes = fs.readFileSync(await download.path());
    t.diagnostic(`screenshot ${bytes.length} bytes, the native one ${native.screenshotSize}`);
    assert.ok(bytes.length < 4 * native.screenshotSize + 4096, `a few kilobytes: ${bytes.length}`);
    const png = decodePng(bytes);
    assert.equal(png.depth, 8);
    assert.equal(png.colourType, 3);
    assert.deepEqual(png.palette, Palette);
    assert.deepEqual(png.density, native.screenshot.density, 'the pHYs chunk of the native file');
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

// The notice names the value it ignores, in Czech, and the game runs with the default.
for (const { query, named, adapter, seed } of [
  { query: '?seed=', named: 'seed=' },
  { query: '?seed=abc', named: 'seed=abc' },
  { query: '?seed=18446744073709551616', named: 'seed=18446744073709551616' },
  { query: '?seed=-5&adapter=ega', named: 'seed=-5', adapter: 'ega' },
  { query: '?seed=&adapter=ega', named: 'seed=', adapter: 'ega' },
  { query: '?adapter=xyz&seed=31', named: 'adapter=xyz', seed: '31' },
  { query: '?adapter=EGA', named: 'adapter=EGA' },
  { query: '?frames=-1&seed=32', named: 'frames=-1', seed: '32' },
  { query: '?frames=0', named: 'frames=0' },
  { query: '?frames=12x', named: 'frames=12x' },
]) {
  test(`a bad value in the address is a Czech notice and a game with the default: ${query}`, async (t) => {
    const { page, errors } = await openFastGame(t, query);
    await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 2);
    const start = await page.evaluate(() => vrtulnik.trace[0]);
    assert.equal(start.adapter, adapter || 'vga');
    if (seed !== undefined) assert.equal(start.seed, seed);
    assert.equal(await page.evaluate(() => vrtulnik.done), false, 'the game goes on');
    const notice = page.locator('#notice');
    assert.ok(await notice.isVisible());
    const text = await notice.textContent();
    assert.ok(text.includes(named), `it names ${named}: ${text}`);
    assert.match(text, /^V adrese: .* neplati .*Plati vychozi hodnota\.$/);
    assert.doesNotMatch(text, /--|invalid|error/i, 'no command-line English');
    assert.deepEqual(errors, []);
  });
}

test('a good address shows no notice', async (t) => {
  const { page } = await openFastGame(t, '?seed=0&adapter=vga&frames=100000');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.equal(await page.locator('#notice').isVisible(), false);
  assert.equal(await page.evaluate(() => vrtulnik.trace[0].seed), '0');
});

for (const { name, query, says } of [
  { name: 'a script the server does not have', query: '?script=scripts/none.script', says: /^Skript se nepodarilo nacist\.$/ },
  { name: 'a script from another server', query: '?script=http://192.0.2.1/a.script', says: /^Skript se nepodarilo nacist\.$/ },
  { name: 'a script with a fault', query: '?script=scripts/malformed.script', says: /^Skript nelze prehrat: je v nem chyba\.$/ },
]) {
  test(`${name} says so in Czech and offers a new game, not the same one`, async (t) => {
    const { page, errors } = await openGame(t, query);
    await waitFor(page, () => vrtulnik.done);
    await page.locator('#end').waitFor({ state: 'visible' });
    assert.match(await page.locator('#end-text').textContent(), says);
    assert.equal(await page.locator('#same').isVisible(), false, 'no game ran, so none is offered again');
    assert.equal(await page.locator('#record').isVisible(), false);
    assert.ok(await page.locator('#again').isVisible());
    const again = await page.locator('#again').getAttribute('href');
    assert.ok(!again.includes('script'), `a game of the player's own: ${again}`);
    if (query.includes('malformed')) assert.match(await page.locator('#end-detail').textContent(), /:3:/);
    assert.deepEqual(errors, []);
  });
}

// ---- Touch ----

// A phone: a touch screen, no mouse; fingers go through the DevTools protocol, as the screen sends them.
// On the fast clock: the touch controls are mechanics.
async function openPhone(t, query, viewport) {
  const opened = await openFastGame(t, query, { viewport, hasTouch: true, isMobile: true });
  const cdp = await opened.context.newCDPSession(opened.page);
  const finger = (type, x, y) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  return { ...opened, finger };
}

async function centreOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

const TouchButtons = ['#touch-bomb', '#touch-shot', '#touch-faster', '#touch-slower', '#touch-end'];

for (const viewport of [
  { width: 390, height: 844 },
  { width: 844, height: 390 },
]) {
  test(`a phone held ${viewport.width < viewport.height ? 'upright' : 'on its side'}: the buttons beside the picture, which fits`, async (t) => {
    const { page, errors } = await openPhone(t, '?seed=14', viewport);
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
    const picture = await page.locator('#canvas').boundingBox();
    assert.ok(picture.x >= 0 && picture.y >= 0, 'inside the screen');
    assert.ok(picture.x + picture.width <= viewport.width + 0.01 && picture.y + picture.height <= viewport.height + 0.01);
    assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, 'at 4:3');
    for (const id of TouchButtons) {
      const button = await page.locator(id).boundingBox();
      assert.ok(button, `${id} is shown`);
      assert.ok(!overlaps(button, picture), `${id} is out of the picture's way`);
      assert.ok(button.x >= 0 && button.y >= 0 && button.x + button.width <= viewport.width &&
        button.y + button.height <= viewport.height, `${id} is on the screen`);
    }
    // On its side the picture takes the height, so that the help line is as large as the screen allows.
    if (viewport.width > viewport.height) assert.ok(picture.height >= viewport.height * 0.9, `${picture.height} high`);
    assert.doesNotMatch(await page.locator('#hint').textContent(), /Mys/);
    assert.deepEqual(errors, []);
  });
}

test('touch plays a whole game: move, drag, bomb, shot, faster, slower, end; its recording replays natively', async (t) => {
  const { page, errors, finger } = await openPhone(t, '?seed=15', { width: 390, height: 844 });
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  const frameWith = (test, arg) =>
    waitFor(page, ([test, arg]) => new Function('f', 'arg', 'return ' + test)(
      vrtulnik.trace.filter((r) => r.event === 'frame').pop(), arg), [test, arg]);

  // A tap moves the pointer to the point; a drag takes it along.
  const at = await pointAt(page, 200, 300);
  await finger('touchStart', at.x, at.y);
  await finger('touchEnd');
  await frameWith('f.MouseX === arg[0] && f.MouseY === arg[1]', [200, 300]);
  const from = await pointAt(page, 100, 250);
  const to = await pointAt(page, 500, 200);
  await finger('touchStart', from.x, from.y);
  for (let i = 1; i <= 8; ++i) {
    await finger('touchMove', from.x + ((to.x - from.x) * i) / 8, from.y + ((to.y - from.y) * i) / 8);
    await page.waitForTimeout(30);
  }
  await frameWith('f.MouseX === arg[0] && f.MouseY === arg[1]', [500, 200]);
  await finger('touchEnd');
  assert.equal(await page.evaluate(() => document.pointerLockElement), null, 'a finger never locks the pointer');
  assert.equal((await lastFrame(page)).ShotCount, 0, 'a finger on the picture fires nothing');

  // A tap far shorter than a frame still launches: its release waits until a frame saw the press.
  const bomb = await centreOf(page, '#touch-bomb');
  await finger('touchStart', bomb.x, bomb.y);
  await finger('touchEnd');
  await frameWith('f.Bombs.length > 0');
  const shot = await centreOf(page, '#touch-shot');
  await finger('touchStart', shot.x, shot.y);
  await finger('touchEnd');
  await frameWith('f.Shots.length > 0');
  // Held, the button stays down: a move while it is held fires again, as with the mouse.
  const launched = (await lastFrame(page)).ShotCount;
  await finger('touchStart', shot.x, shot.y);
  await page.waitForTimeout(400);
  await frameWith('f.MouseButtons !== 0 || f.ShotCount > arg', launched);
  await finger('touchEnd');

  for (const [id, delay] of [
    ['#touch-faster', 53],
    ['#touch-slower', 55],
    ['#touch-slower', 57],
  ]) {
    const p = await centreOf(page, id);
    await finger('touchStart', p.x, p.y);
    await finger('touchEnd');
    await frameWith('f.FrameDelay === arg', delay);
  }

  // Konec asks first; the second tap ends the game.
  const stop = await centreOf(page, '#touch-end');
  for (let i = 0; i < 2; ++i) {
    await finger('touchStart', stop.x, stop.y);
    await finger('touchEnd');
  }
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'));
  await finger('touchStart', stop.x, stop.y);
  await finger('touchEnd');
  await waitFor(page, () => vrtulnik.done);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);

  const records = await page.evaluate(() => vrtulnik.trace);
  assert.ok(records.some((r) => r.event === 'frame' && r.Shots.length > 0));
  verifyNatively(await downloadRecording(page, t), records);
  assert.deepEqual(errors, []);
});

// ---- Whole device pixels ----

// A browser whose screen has ratio device pixels to the CSS pixel, as a HiDPI screen or a zoom gives it:
// the ratio is the browser's own, not an emulation (whose device-pixel boxes stay in CSS pixels).
async function openAtRatio(t, ratio, query) {
  const hidpi = await launchChromium([`--force-device-scale-factor=${ratio}`, '--window-size=1100,860']);
  t.after(() => hidpi.close());
  const context = await hidpi.newContext({ viewport: null, serviceWorkers: 'block', locale: PageLocale });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(Site + query);
  assert.equal(await page.evaluate(() => devicePixelRatio), ratio);
  return { page, errors };
}

for (const { ratio, script, viewport } of [
  { ratio: 1, script: 'short.script' },
  { ratio: 1.25, script: 'short.script' },
  { ratio: 2, script: 'short.script' },
  { ratio: 3, script: 'short.script' },
  { ratio: 2, script: 'short_ega.script' },
  { ratio: 1, script: 'short.script', viewport: { width: 390, height: 844 } },
]) {
  const where = viewport ? `${viewport.width}x${viewport.height}` : 'a desktop window';
  test(`at a device-pixel ratio of ${ratio} (${script}, ${where}) every game pixel is whole device pixels`, async (t) => {
    const native = nativeRun(t, script, [], { screenshot: true });
    const query = '?script=scripts/' + script;
    const { page, errors } = viewport ? await openGame(t, query, { viewport }) : await openAtRatio(t, ratio, query);
    await waitFor(page, () => vrtulnik.done, undefined, 60000);
    const m = await measurePicture(page, native.screenshot);
    t.diagnostic(JSON.stringify(m));
    assertPictureBox(m);
    assert.deepEqual(errors, []);
  });
}

test('the picture is laid out again, sharp, when the window changes size', async (t) => {
  const native = nativeRun(t, 'short.script', [], { screenshot: true });
  const { page } = await openGame(t, '?script=scripts/short.script');
  await waitFor(page, () => vrtulnik.done, undefined, 60000);
  // At 1100x860 the stage has room for a 1x that would leave it mostly empty: the 4:3 box, then 2x.
  const first = await measurePicture(page, native.screenshot);
  assertPictureBox(first);
  assert.ok(first.backing[0] > 640 && first.backing[0] < 1280, `${first.backing[0]} wide`);
  await page.setViewportSize({ width: 1500, height: 1300 });
  await waitFor(page, () => canvas.width === 1280);
  const m = await measurePicture(page, native.screenshot);
  assert.deepEqual(m.backing, m.box);
  assert.deepEqual(m.backing, [1280, 960]);
  assert.equal(m.wrong, 0, 'repainted whole after the resize');
});

// ---- Away ----

// Tells the page it is hidden or shown, as the browser does when its tab goes to the background.
function setHidden(page, hidden) {
  return page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

function setFocused(page, focused) {
  return page.evaluate((focused) => window.dispatchEvent(new Event(focused ? 'focus' : 'blur')), focused);
}

async function holdsClock(t, page, leave, comeBack) {
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 3);
  await leave();
  await page.locator('#pause').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#pause').textContent(), 'Pauza');
  const held = await page.evaluate(() => vrtulnik.trace.length);
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => vrtulnik.trace.length), held, 'no frame ran while the page was away');
  await comeBack();
  await page.locator('#pause').waitFor({ state: 'hidden' });
  await waitFor(page, (n) => vrtulnik.trace.length >= n + 3, held);
  const frames = await page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame'));
  // Game time is the pauses' sum, and the frames go on from where they stood.
  for (let i = 1; i < frames.length; ++i) assert.equal(frames[i].frame, frames[i - 1].frame + 1);
}

test('a hidden page holds the clock, shows Pauza, and the game goes on where it was', async (t) => {
  const { page, errors } = await openGame(t, '?seed=16');
  await holdsClock(t, page, () => setHidden(page, true), () => setHidden(page, false));
  assert.deepEqual(errors, []);
});

test('a page that lost the focus holds the clock, and the recording of the game still replays', async (t) => {
  const { page, errors } = await openGame(t, '?seed=17');
  await setFocused(page, true);
  await moveTo(page, 300, 200);
  await holdsClock(t, page, async () => {
    await setFocused(page, false);
    // Input while away is not the game's.
    await page.keyboard.press('z');
  }, () => setFocused(page, true));
  await page.keyboard.press('Escape');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'));
  await page.keyboard.press('x');
  await waitFor(page, () => vrtulnik.done);
  const records = await page.evaluate(() => vrtulnik.trace);
  assert.ok(records.every((r) => r.event !== 'frame' || r.FrameDelay === 55), 'the z pressed while away was dropped');
  verifyNatively(await downloadRecording(page, t), records);
  assert.deepEqual(errors, []);
});

test('the two settings are kept by the browser; with the pause off a hidden page plays on', async (t) => {
  const { page, errors } = await openGame(t, '?seed=18');
  const pause = page.locator('#setting-pauseWhenAway');
  const hold = page.locator('#setting-holdClicks');
  assert.deepEqual([await pause.isChecked(), await hold.isChecked()], [true, false], 'the desktop defaults');
  await pause.uncheck();
  await hold.check();
  await page.reload();
  assert.deepEqual([await pause.isChecked(), await hold.isChecked()], [false, true], 'kept over a reload');
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 2);
  await setHidden(page, true);
  const n = await page.evaluate(() => vrtulnik.trace.length);
  await waitFor(page, (n) => vrtulnik.trace.length >= n + 3, n);
  assert.equal(await page.locator('#pause').isVisible(), false);
  // A scripted game reads no settings: its settings are not even shown.
  await page.goto(Site + '?script=scripts/short.script');
  assert.equal(await page.locator('#settings').isVisible(), false);
  assert.deepEqual(errors, []);
});

test('the settings the page kept before are read as they were, and kept as the settings file writes them', async (t) => {
  const { page, errors } = await openGame(t, '?seed=20');
  // What an earlier page stored: true and false.
  await page.evaluate(() => {
    localStorage.setItem('vrtulnik.pause-when-away', 'false');
    localStorage.setItem('vrtulnik.hold-clicks', 'true');
  });
  await page.reload();
  const pause = page.locator('#setting-pauseWhenAway');
  const hold = page.locator('#setting-holdClicks');
  assert.deepEqual([await pause.isChecked(), await hold.isChecked()], [false, true], 'the values stored before');
  await pause.check();
  await hold.uncheck();
  const stored = () =>
    page.evaluate(() => ['pause-when-away', 'hold-clicks'].map((name) => localStorage.getItem('vrtulnik.' + name)));
  assert.deepEqual(await stored(), ['yes', 'no']);
  await page.reload();
  assert.deepEqual([await pause.isChecked(), await hold.isChecked()], [true, false], 'kept over a reload');
  // Text that is no value of the key is as nothing stored: the default.
  await page.evaluate(() => localStorage.setItem('vrtulnik.hold-clicks', 'maybe'));
  await page.reload();
  assert.equal(await hold.isChecked(), false);
  assert.deepEqual(errors, []);
});

// ---- The site ----

test('after a first visit the page starts without a network', async (t) => {
  const { page, context, errors } = await openGame(t, '?seed=19', { serviceWorkers: 'allow' });
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined, 60000);
  await context.setOffline(true);
  await page.reload();
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame') && vrtulnik.firstDrawMs !== null);
  assert.equal(await page.evaluate(() => vrtulnik.trace[0].seed), '19');
  // The worker is named for its build: the name is a hash, and the cache holds the site's files.
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
  });
  assert.equal(cached.names.length, 1);
  assert.match(cached.names[0], /^vrtulnik-[0-9a-f]{16}$/);
  for (const file of ['/index.html', '/page.js', '/vrtulnik.wasm', '/manifest.webmanifest'])
    assert.ok(cached.files.includes(file), file);
  assert.deepEqual(errors, []);
});

test('the site is only the site: a manifest in Czech with the program\'s icons, no build files', async () => {
  const manifest = await (await fetch(Site + 'manifest.webmanifest')).json();
  assert.equal(manifest.name, 'Vrtulnik');
  assert.match(manifest.description, /^[\x20-\x7e]+$/, 'Czech without diacritics');
  assert.match(manifest.description, /bombarduj/);
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
  assert.equal(manifest.orientation, 'landscape');
  for (const icon of manifest.icons) {
    const png = decodePngRgba(Buffer.from(await (await fetch(new URL(icon.src, Site))).arrayBuffer()));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
  }
  for (const file of ['CMakeCache.txt', 'Makefile', 'CMakeFiles/', 'cmake_install.cmake', 'icon-tool/'])
    assert.equal((await fetch(Site + file)).status, 404, file);
});

// The size of any PNG, read off its header.
function decodePngRgba(data) {
  assert.deepEqual([...data.subarray(1, 4)], [0x50, 0x4e, 0x47]);
  return { width: data.readUInt32BE(16), height: data.readUInt32BE(20) };
}
