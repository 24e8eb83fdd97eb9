// SPDX-License-Identifier: MIT
// A recording played back in the page: chosen with the file picker or dropped on the picture, played on the
// real clock (here sped up, FastClockRate) with the window's keys and a slider. A playback without seeks traces as the native headless
// replay does; a seek (keys or slider, on or back) lands on a frame whose record and picture are the native
// ones of that frame. The playback's sleeps (the hold while paused, where a seek made while paused lands,
// the unseen run's yields, the game run again by a seek back) each show in the trace or in a trap. Run by
// run-web.sh, with VRTULNIK_SITE, VRTULNIK_NATIVE and VRTULNIK_SCRIPTS as for web.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { FastClockRate, Native, Scripts, decodePng, openPage, parseTrace, readCanvas, tempDir, useBrowser, waitFor }
  from './support.mjs';

const browser = useBrowser();

// A recording made natively of a script that ends at its report, and the native headless replay's trace
// of it; shot(frame) is the native picture at that frame's end.
function nativeRecording(t, script) {
  const dir = tempDir(t);
  const recording = path.join(dir, 'zaznam.txt');
  const run = (args) => execFileSync(Native, ['--headless', ...args], { stdio: ['ignore', 'ignore', 'inherit'] });
  run(['--script', path.join(Scripts, script), '--record', recording]);
  const trace = path.join(dir, 'trace.jsonl');
  run(['--script', recording, '--trace', trace]);
  const records = parseTrace(fs.readFileSync(trace, 'utf8'));
  const frames = new Map(records.filter((r) => r.event === 'frame').map((r) => [r.frame, r]));
  const events = fs.readFileSync(recording, 'utf8').split('\n').filter((line) => /^\d/.test(line));
  const shot = (frame) => {
    const png = path.join(dir, `shot-${frame}.png`);
    run(['--script', recording, '--shot', `${frame}:${png}`]);
    return decodePng(fs.readFileSync(png));
  };
  return { recording, records, frames, length: Number(events.at(-1).split(/\s+/)[0]), shot };
}

// A page that collects its script errors and any console line of a trap or an abort. The playback's pause,
// speeds and seeks are mechanics of game time: its clock runs fast.
async function openWatched(t, query = '') {
  const faults = [];
  const { page } = await openPage(browser(), t, query, {
    contextOptions: { serviceWorkers: 'block' },
    clockRate: FastClockRate,
    prepare(page) {
      page.on('pageerror', (e) => faults.push(e.message));
      page.on('console', (m) => {
        if (/unreachable|abort|asyncify/i.test(m.text())) faults.push(m.text());
      });
    },
  });
  return { page, faults };
}

// The recording chosen with the file picker; the page that plays it is a fresh one.
async function choose(page, file) {
  await Promise.all([page.waitForNavigation(), page.setInputFiles('#recording-file', file)]);
}

const frameCount = (page) => page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame').length);
const seeks = (page) => page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'seek'));

// m:ss as the title gives it.
const clock = (ms) => `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}`;

async function setPaused(page, paused) {
  await page.keyboard.press('Space');
  await waitFor(page, (paused) => vrtulnik.playback && vrtulnik.playback.paused === paused, paused);
}

// Every frame record is the native replay's record of that frame, whatever seeks brought it there.
function assertNativeFrames(trace, native) {
  const frames = trace.filter((r) => r.event === 'frame');
  assert.ok(frames.length > 0, 'frames were played');
  for (const f of frames) assert.deepEqual(f, native.frames.get(f.frame), `frame ${f.frame}`);
}

test('a recording chosen with the picker plays back, pauses with Space, goes faster, and traces as natively', async (t) => {
  const native = nativeRecording(t, 'play_vga.script');
  const { page, faults } = await openWatched(t, '?seed=3');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  // A game is running: the choice starts a fresh page for the playback.
  await choose(page, native.recording);
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 3);
  assert.ok(await page.locator('#playback').isVisible(), 'the slider is shown');
  assert.equal(await page.locator('#settings').isVisible(), false, 'a playback reads no settings');
  assert.equal(await page.evaluate(() => Number(document.getElementById('seek').max)), native.length);

  await setPaused(page, true);
  const held = await frameCount(page);
  await page.waitForTimeout(700);
  assert.equal(await frameCount(page), held, 'no frame is played while paused');
  const title = await page.evaluate(() => vrtulnik.playback.title);
  assert.match(title, new RegExp(`^prehravani \\d+:\\d\\d / ${clock(native.length)}, pauza$`));
  assert.equal(await page.title(), 'Vrtulnik - ' + title);
  assert.equal(await page.locator('#playback-text').textContent(), title);
  await setPaused(page, false);
  await waitFor(page, (n) => vrtulnik.trace.filter((r) => r.event === 'frame').length >= n + 3, held);

  // Faster up to 16x, and no further; the speed changes no frame of the game.
  for (let i = 0; i < 5; ++i) await page.keyboard.press(i % 2 ? '=' : '+');
  await waitFor(page, () => / 16x$/.test(vrtulnik.playback.title));
  await waitFor(page, () => vrtulnik.done, undefined, 120000);
  const trace = await page.evaluate(() => vrtulnik.trace);
  for (let i = 0; i < Math.min(trace.length, native.records.length); ++i)
    assert.deepEqual(trace[i], native.records[i], `record ${i + 1}`);
  assert.equal(trace.length, native.records.length);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
  // The last picture stays until a key; the end box follows it.
  await page.keyboard.press('x');
  await page.locator('#end').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#end-text').textContent(), 'Zaznam dobehl.');
  assert.deepEqual(faults, []);
});

test('a playback at its end keeps its last picture, done and its code set, until a click on the picture', async (t) => {
  const native = nativeRecording(t, 'play_vga.script');
  const dir = tempDir(t);
  execFileSync(Native, ['--headless', '--script', native.recording, '--screenshot', path.join(dir, 'end.png')],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const last = decodePng(fs.readFileSync(path.join(dir, 'end.png')));
  const { page, faults } = await openWatched(t);
  await choose(page, native.recording);
  await waitFor(page, () => vrtulnik.done, undefined, 120000);
  // Everything is there before the hold: the whole trace, its exit record last, and the code.
  assert.deepEqual(await page.evaluate(() => vrtulnik.trace), native.records);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
  // The report stays on the picture, as the native program last showed it, with nothing over it; a
  // modifier alone is no key.
  await page.keyboard.press('Shift');
  await page.waitForTimeout(500);
  assert.equal(await page.locator('#end').isVisible(), false, 'the end box came before a key or a click');
  const canvas = await readCanvas(page);
  assert.ok(Buffer.from(canvas.pixels).equals(Buffer.from(last.pixels)), 'the held picture is the last screen');
  await page.click('#canvas');
  await page.locator('#end').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#end-text').textContent(), 'Zaznam dobehl.');
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
  assert.deepEqual(faults, []);
});

test('a recording dropped on the picture plays back with its own seed, whatever the address says', async (t) => {
  const native = nativeRecording(t, 'play_vga.script');
  const { page, faults } = await openWatched(t, '?seed=4&adapter=ega');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  const text = fs.readFileSync(native.recording, 'utf8');
  const drop = await page.evaluateHandle((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'muj zaznam.txt', { type: 'text/plain' }));
    return transfer;
  }, text);
  await page.dispatchEvent('#canvas', 'dragover', { dataTransfer: drop });
  await Promise.all([page.waitForNavigation(), page.dispatchEvent('#canvas', 'drop', { dataTransfer: drop })]);
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 5);
  const trace = await page.evaluate(() => vrtulnik.trace);
  assert.deepEqual(trace[0], native.records[0], 'the recording\'s start: its seed and adapter');
  assertNativeFrames(trace, native);
  assert.match(await page.title(), /^Vrtulnik - prehravani \d+:\d\d \/ \d+:\d\d, 1x$/);
  assert.match(await page.locator('#status').textContent(), /^Zaznam muj zaznam\.txt - seminko /);
  assert.deepEqual(faults, []);
});

test('seeks by key and by slider, on and back, land on the native frame and picture, paused', async (t) => {
  const native = nativeRecording(t, 'play_vga.script');
  const { page, faults } = await openWatched(t);
  await choose(page, native.recording);
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 5);
  await setPaused(page, true);

  // Each seek is made while paused and stays paused where it lands: at a frame's end, whose picture is the
  // canvas's; going on, the next frame record is that frame's, as natively.
  const seekBy = async (what, act) => {
    const before = (await seeks(page)).length;
    await act();
    await waitFor(page, (n) => vrtulnik.trace.filter((r) => r.event === 'seek').length > n, before, 60000);
    const seek = (await seeks(page)).at(-1);
    assert.ok(await page.evaluate(() => vrtulnik.playback.paused), `${what}: still paused`);
    if (seek.to > 0) {
      const png = native.shot(seek.to);
      const canvas = await readCanvas(page);
      assert.ok(Buffer.from(canvas.pixels).equals(Buffer.from(png.pixels)), `${what}: the picture of frame ${seek.to}`);
    }
    await setPaused(page, false);
    await waitFor(page, (n) => {
      const after = vrtulnik.trace.slice(vrtulnik.trace.findLastIndex((r) => r.event === 'seek') + 1);
      return after.filter((r) => r.event === 'frame').length >= 2;
    }, undefined);
    const trace = await page.evaluate(() => vrtulnik.trace);
    const next = trace[trace.findLastIndex((r) => r.event === 'seek') + 1];
    // A seek to the start lands before the first frame, which comes next.
    assert.deepEqual(next, native.frames.get(Math.max(seek.to, 1)), `${what}: the frame it landed on`);
    await setPaused(page, true);
    return seek;
  };
  const near = (seek, target) => {
    assert.ok(seek.toTime >= target, `lands at or after ${target}: ${JSON.stringify(seek)}`);
    assert.ok(seek.toTime < target + 500, `on the first frame that ends there: ${JSON.stringify(seek)}`);
    assert.equal(native.frames.get(seek.to).time, seek.toTime, 'the time of the frame it landed on');
  };

  const on = await seekBy('Right', () => page.keyboard.press('ArrowRight'));
  near(on, on.fromTime + 10000);
  const back = await seekBy('Left', () => page.keyboard.press('ArrowLeft'));
  near(back, Math.max(0, back.fromTime - 10000));
  for (const target of [30000, 4000]) {
    const slid = await seekBy(`the slider to ${target}`, () =>
      page.evaluate((target) => {
        const slider = document.getElementById('seek');
        slider.value = String(target);
        slider.dispatchEvent(new Event('input'));
        slider.dispatchEvent(new Event('change'));
      }, target));
    near(slid, target);
  }
  const start = await seekBy('Home', () => page.keyboard.press('Home'));
  assert.deepEqual([start.to, start.toTime], [0, 0], 'the start, before the first frame');

  const trace = await page.evaluate(() => vrtulnik.trace);
  assert.equal(trace.filter((r) => r.event === 'start').length, 1, 'a game run again has one start');
  assertNativeFrames(trace, native);
  assert.deepEqual(faults, []);
});

// A recording of 60 MB, more than two hours of game with the pointer moving every 3 ms (a window records
// every motion event); written here in pieces, never committed. Its last event's time.
function largeRecording(file) {
  const out = fs.openSync(file, 'w');
  fs.writeSync(out, '# a long game\nseed 3\nadapter vga\n');
  let time = 0;
  let size = 0;
  while (size < 60e6) {
    let piece = '';
    for (let i = 0; i < 20000; ++i, time += 3)
      piece += `${time} move ${100 + ((time / 3) % 440)} ${120 + ((time / 7) % 200 | 0)}\n`;
    fs.writeSync(out, piece);
    size += piece.length;
  }
  fs.closeSync(out);
  return time - 3;
}

test('a recording of hours, 60 MB, is read in pieces and plays back whole', async (t) => {
  const file = path.join(tempDir(t), 'dlouhy.txt');
  const last = largeRecording(file);
  assert.ok(fs.statSync(file).size >= 60e6);
  const { page, faults } = await openWatched(t);
  await choose(page, file);
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 3, undefined, 120000);
  assert.equal(await page.locator('#notice').isVisible(), false, 'no notice: the file was handed over');
  // The playback knows its whole length: every event of the file reached the program.
  assert.equal(await page.evaluate(() => Number(document.getElementById('seek').max)), last);
  const seconds = Math.floor(last / 1000);
  const hours = `${Math.floor(seconds / 3600)}:${String(Math.floor(seconds / 60) % 60).padStart(2, '0')}:` +
    String(seconds % 60).padStart(2, '0');
  assert.ok(seconds >= 2 * 3600, `more than two hours of game: ${hours}`);
  assert.ok((await page.evaluate(() => vrtulnik.playback.title)).includes(` / ${hours}`));
  const start = await page.evaluate(() => vrtulnik.trace[0]);
  assert.equal(start.event, 'start');
  assert.equal(String(start.seed), '3');
  assert.deepEqual(faults, []);
});

test('a file that is no recording is a Czech notice naming the file, and a new game is offered', async (t) => {
  const { page, faults } = await openWatched(t);
  await choose(page, { name: 'spatny.txt', mimeType: 'text/plain', buffer: Buffer.from('seed 1\nadapter vga\n100 jump 3 4\n') });
  await waitFor(page, () => vrtulnik.done);
  await page.locator('#end').waitFor({ state: 'visible' });
  assert.match(await page.locator('#end-text').textContent(), /^Zaznam nelze prehrat: spatny\.txt:3: /);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 2);
  assert.ok(await page.locator('#again').isVisible());
  assert.equal(await page.locator('#same').isVisible(), false, 'no game ran, so none is offered again');
  // The address carries no recording: a reload is a new game of the player's own.
  await page.reload();
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.equal(await page.locator('#playback').isVisible(), false);
  assert.deepEqual(faults, []);
});
