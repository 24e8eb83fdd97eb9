// SPDX-License-Identifier: MIT
// The page on a phone, in Chromium at the phone's own device-pixel ratio with touch emulated: the picture
// fills the screen in sharp pixels, every control takes a finger, quick taps of Bomba each launch, Konec
// asks before it ends the game, a tap leaves the report, the end box leaves the report readable, a
// playback has buttons and a slider for fingers, and the touchpad mode moves the pointer by the finger's
// motion. Run by run-web.sh, with VRTULNIK_SITE, VRTULNIK_NATIVE and VRTULNIK_SCRIPTS as for web.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';

import { FastClockRate, Native, PageLocale, Scripts, Site, assertPictureBox, launchChromium, measurePicture, nativeRun, tempDir,
  waitFor } from './support.mjs';

const Phones = [
  { name: 'a 390x844 phone at ratio 3', width: 390, height: 844, ratio: 3 },
  { name: 'a 412x915 phone at ratio 2.625', width: 412, height: 915, ratio: 2.625 },
];

// A browser whose screen is the phone's, its ratio the browser's own (an emulated ratio gives device-pixel
// boxes in CSS pixels), and touch emulated; finger(type, x, y) touches it as the screen would.
async function openPhone(t, phone, query, { clockRate, storage } = {}) {
  const browser = await launchChromium([`--force-device-scale-factor=${phone.ratio}`, '--window-size=1100,1000']);
  t.after(() => browser.close());
  const context = await browser.newContext({ viewport: null, serviceWorkers: 'block', locale: PageLocale });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // The phone's screen in the window, which has the phone's ratio already (deviceScaleFactor 0 keeps it).
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride',
    { width: phone.width, height: phone.height, deviceScaleFactor: 0, mobile: false });
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  if (clockRate) await page.addInitScript((rate) => { window.vrtulnikTestClockRate = rate; }, clockRate);
  if (storage) {
    await page.addInitScript((storage) => {
      for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
    }, storage);
  }
  await page.goto(Site + query);
  assert.equal(await page.evaluate(() => devicePixelRatio), phone.ratio);
  const finger = (type, x, y) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  const tap = async (p) => {
    await finger('touchStart', p.x, p.y);
    await finger('touchEnd');
  };
  return { page, errors, finger, tap };
}

async function boxOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return { ...box, x0: box.x + box.width / 2, y0: box.y + box.height / 2 };
}

const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

// The distance between two rectangles (0 when they touch or overlap).
function gap(a, b) {
  const dx = Math.max(0, b.x - (a.x + a.width), a.x - (b.x + b.width));
  const dy = Math.max(0, b.y - (a.y + a.height), a.y - (b.y + b.height));
  return Math.hypot(dx, dy);
}

// Every control shown on the page, with its box: none is smaller than a fingertip.
async function assertFingerSized(page) {
  const small = await page.evaluate(() =>
    [...document.querySelectorAll('button, a.button, input, select, label')]
      .map((e) => ({ e, r: e.getBoundingClientRect() }))
      .filter(({ e, r }) => r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden')
      .filter(({ r }) => r.width < 44 || r.height < 44)
      .map(({ e, r }) => `${e.id || e.textContent.trim()} ${Math.round(r.width)}x${Math.round(r.height)}`));
  assert.deepEqual(small, [], 'every control at least 44x44 CSS pixels');
}

const frames = (page) => page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame'));

for (const phone of Phones) {
  test(`${phone.name}: the picture fills the width in sharp pixels`, async (t) => {
    const native = nativeRun(t, 'short.script', [], { screenshot: true });
    const { page, errors } = await openPhone(t, phone, '?script=scripts/short.script');
    await waitFor(page, () => vrtulnik.done, undefined, 60000);
    const m = await measurePicture(page, native.screenshot);
    t.diagnostic(JSON.stringify(m));
    assertPictureBox(m);
    // Upright the width is what limits it: all of it, not the whole multiple's third.
    assert.equal(m.backing[0], m.available.width);
    assert.deepEqual(errors, []);
  });

  // On the real clock at the game's own speed: the taps come faster than the frames.
  test(`${phone.name}: eight quick taps of Bomba launch eight bombs, Konec asks, a tap leaves the report`, async (t) => {
    const { page, errors, finger, tap } = await openPhone(t, phone, '?seed=21');
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
    assert.ok(await page.locator('#touch').isVisible(), 'a touch screen shows its buttons from the start');
    await assertFingerSized(page);
    const bomb = await boxOf(page, '#touch-bomb');
    const shot = await boxOf(page, '#touch-shot');
    const stop = await boxOf(page, '#touch-end');
    for (const fire of [bomb, shot]) assert.ok(gap(stop, fire) >= 44, `Konec is ${Math.round(gap(stop, fire))} px away`);

    // Eight taps 80 ms apart, each far shorter than a frame: one bomb a frame, eight in all.
    const before = (await frames(page)).length;
    for (let i = 0; i < 8; ++i) {
      await finger('touchStart', bomb.x0, bomb.y0);
      await page.waitForTimeout(20);
      await finger('touchEnd');
      await page.waitForTimeout(60);
    }
    await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').pop().ShotCount >= 8, undefined, 10000);
    await page.waitForTimeout(600);
    const played = (await frames(page)).slice(before);
    const counts = played.map((f) => f.ShotCount);
    assert.equal(counts.at(-1), 8, 'eight launches');
    for (let i = 1; i < counts.length; ++i) assert.ok(counts[i] - counts[i - 1] <= 1, 'one launch a frame');
    assert.equal(Math.max(...played.map((f) => f.Bombs.length)), 8, 'eight bombs in the air');

    // Konec asks first; the question goes away by itself, and a second tap while it asks ends the game.
    await tap(centre(stop));
    assert.equal(await page.locator('#touch-end').textContent(), 'Opravdu konec?');
    await page.waitForTimeout(400);
    assert.equal(await page.evaluate(() => vrtulnik.trace.some((r) => r.event === 'report')), false, 'one tap ends nothing');
    if (phone.ratio === 3) {
      await tap(centre(stop));
    } else {
      // Or a press held long.
      await page.waitForTimeout(3000);
      assert.equal(await page.locator('#touch-end').textContent(), 'Konec');
      await finger('touchStart', stop.x0, stop.y0);
      await page.waitForTimeout(800);
      await finger('touchEnd');
    }
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'));
    assert.equal(await page.evaluate(() => vrtulnik.done), false);

    // A tap on the picture leaves the report, as a key does.
    await tap(centre(await boxOf(page, '#canvas')));
    await waitFor(page, () => vrtulnik.done);
    assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
    // The end box hides nothing of the report, the picture's middle half.
    await page.locator('#end').waitFor({ state: 'visible' });
    await page.waitForTimeout(200);
    const picture = await boxOf(page, '#canvas');
    const report = { x: picture.x + picture.width / 4, y: picture.y + picture.height / 4, width: picture.width / 2,
      height: picture.height / 2 };
    const endBox = await boxOf(page, '#end');
    assert.ok(gap(endBox, report) > 0, `the end box ${JSON.stringify(endBox)} is clear of the report ${JSON.stringify(report)}`);
    assert.ok(endBox.y + endBox.height <= phone.height && endBox.x >= 0 && endBox.x + endBox.width <= phone.width);
    await assertFingerSized(page);
    assert.deepEqual(errors, []);
  });
}

// Smaller phones, whose picture takes all of the stage: the end box goes below it, over the controls that
// follow, or (held sideways) beside the report over the picture's edge, and leaves the report readable.
for (const phone of [
  { name: 'a 375x667 phone at ratio 2', width: 375, height: 667, ratio: 2 },
  { name: 'a 360x640 phone at ratio 3', width: 360, height: 640, ratio: 3 },
  { name: 'a 640x360 phone held sideways at ratio 3', width: 640, height: 360, ratio: 3 },
]) {
  test(`${phone.name}: the end box leaves the report readable`, async (t) => {
    const { page, errors, tap } = await openPhone(t, phone, '?seed=23', { clockRate: FastClockRate });
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
    const stop = await boxOf(page, '#touch-end');
    await tap(centre(stop));
    await tap(centre(stop));
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'));
    await tap(centre(await boxOf(page, '#canvas')));
    await waitFor(page, () => vrtulnik.done);
    await page.locator('#end').waitFor({ state: 'visible' });
    await page.waitForTimeout(200);
    const picture = await boxOf(page, '#canvas');
    const report = { x: picture.x + picture.width / 4, y: picture.y + picture.height / 4, width: picture.width / 2,
      height: picture.height / 2 };
    const endBox = await boxOf(page, '#end');
    assert.ok(gap(endBox, report) > 0, `the end box ${JSON.stringify(endBox)} is clear of the report ${JSON.stringify(report)}`);
    assert.ok(endBox.y + endBox.height <= phone.height && endBox.x >= 0 && endBox.x + endBox.width <= phone.width);
    // What it shows above the controls it covers is what a tap reaches.
    const same = await boxOf(page, '#same');
    assert.equal(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y).id, { x: same.x0, y: same.y0 }), 'same');
    await assertFingerSized(page);
    assert.deepEqual(errors, []);
  });
}

// A recording made natively, played on a phone.
function nativeRecording(t, script) {
  const recording = path.join(tempDir(t), 'zaznam.txt');
  execFileSync(Native, ['--headless', '--script', path.join(Scripts, script), '--record', recording],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  return recording;
}

test('a playback on a phone: its keys listed, buttons and a slider for fingers, the label follows the drag', async (t) => {
  const recording = nativeRecording(t, 'play_vga.script');
  const { page, errors, finger, tap } = await openPhone(t, Phones[0], '', { clockRate: FastClockRate });
  await Promise.all([page.waitForNavigation(), page.setInputFiles('#recording-file', recording)]);
  await waitFor(page, () => vrtulnik.playback && vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.equal(await page.locator('#touch').isVisible(), false, 'no game buttons: they would do nothing');
  assert.equal(await page.locator('#game-keys').isVisible(), false, 'nor the game\'s controls');
  const keys = await page.locator('#playback-keys').textContent();
  assert.match(keys, /mezernik/);
  await assertFingerSized(page);
  const slider = await boxOf(page, '#seek');
  assert.ok(slider.height >= 44, `the slider is ${slider.height} px high`);

  const button = (key) => boxOf(page, `#playback button[data-key="${key}"]`);
  await tap(centre(await button(' ')));
  await waitFor(page, () => vrtulnik.playback.paused);
  await tap(centre(await button('+')));
  await waitFor(page, () => / 2x$/.test(vrtulnik.playback.title) || /pauza$/.test(vrtulnik.playback.title));
  await tap(centre(await button(' ')));
  await waitFor(page, () => / 2x$/.test(vrtulnik.playback.title));
  await tap(centre(await button('-')));
  await tap(centre(await button('-')));
  await waitFor(page, () => / 1\/2x$/.test(vrtulnik.playback.title));
  const at = await page.evaluate(() => vrtulnik.playback.position);
  await tap(centre(await button('ArrowRight')));
  await waitFor(page, (at) => vrtulnik.trace.some((r) => r.event === 'seek') && vrtulnik.playback.position >= at + 10000, at);
  await tap(centre(await button('ArrowLeft')));
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'seek').length >= 2);

  // Dragged by a finger, the slider's label shows where it goes before it is let go, and the playback does
  // not write over it; let go, the playback seeks there.
  await tap(centre(await button(' ')));
  await waitFor(page, () => vrtulnik.playback.paused);
  const seeks = await page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'seek').length);
  await finger('touchStart', slider.x + 10, slider.y0);
  for (let i = 1; i <= 5; ++i) {
    await finger('touchMove', slider.x + 10 + (i * (slider.width / 2 - 10)) / 5, slider.y0);
    await page.waitForTimeout(20);
  }
  const dragged = await page.evaluate(() => ({ value: Number(document.getElementById('seek').value),
    max: Number(document.getElementById('seek').max), text: document.getElementById('playback-text').textContent }));
  const clock = (ms) => `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}`;
  assert.ok(Math.abs(dragged.value - dragged.max / 2) < dragged.max / 10, `the slider at ${dragged.value} of ${dragged.max}`);
  assert.equal(dragged.text, `posun na ${clock(dragged.value)} / ${clock(dragged.max)}`);
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#playback-text').textContent(), dragged.text, 'the playback does not write over it');
  await finger('touchEnd');
  await waitFor(page, (n) => vrtulnik.trace.filter((r) => r.event === 'seek').length > n, seeks);
  assert.deepEqual(errors, []);
});

test('as a touchpad, a finger moves the pointer by its motion at the kept speed, never to where it is', async (t) => {
  const { page, errors, finger } = await openPhone(t, Phones[0], '?seed=22', {
    clockRate: FastClockRate,
    storage: { 'vrtulnik.touchpad': 'yes', 'vrtulnik.touchpad-speed': '200' },
  });
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.equal(await page.locator('#setting-touchpad').isChecked(), true);
  assert.equal(await page.locator('#setting-touchpadSpeed').inputValue(), '200');
  const picture = await boxOf(page, '#canvas');
  const last = () => page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame').pop());
  const start = await last();
  // Down near the corner: the pointer stays where it was.
  const from = { x: picture.x + 20, y: picture.y + picture.height - 20 };
  await finger('touchStart', from.x, from.y);
  await page.waitForTimeout(150);
  assert.deepEqual([(await last()).MouseX, (await last()).MouseY], [start.MouseX, start.MouseY]);
  // 30 CSS pixels to the right at 200 %: 60 CSS pixels of the picture.
  for (let i = 1; i <= 3; ++i) {
    await finger('touchMove', from.x + 10 * i, from.y);
    await page.waitForTimeout(30);
  }
  const x = start.MouseX + Math.floor((60 * 640) / picture.width);
  await waitFor(page, (x) => Math.abs(vrtulnik.trace.filter((r) => r.event === 'frame').pop().MouseX - x) <= 1, x);
  await finger('touchEnd');
  // The speed is kept as the page's other settings are.
  await page.locator('#setting-touchpadSpeed').fill('50');
  await page.locator('#setting-touchpadSpeed').dispatchEvent('change');
  assert.equal(await page.evaluate(() => localStorage.getItem('vrtulnik.touchpad-speed')), '50');
  assert.deepEqual(errors, []);
});
