// SPDX-License-Identifier: MIT
// Every way the page's program sleeps, each played to its end: the pauses of the real clock from the first
// frame on, the hold while the page is away, the report's wait for a key, and the virtual clock's yields in
// scripted games. Only the functions in web/asyncify-functions.txt are instrumented to sleep; one missing
// there traps ("unreachable"), aborts, or resumes the game in the wrong place, which shows in the trace.
// A playback's own sleeps (paused, a paused seek's landing, a seek's unseen run, the game run again by a
// seek back) are played in playback.test.mjs.
// Run by run-web.sh, with VRTULNIK_SITE, VRTULNIK_NATIVE and VRTULNIK_SCRIPTS as for web.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { nativeRun, openPage, useBrowser, waitFor } from './support.mjs';

const browser = useBrowser();

// A fresh page on the game at query. Its script errors, and any console line of a trap or an abort, are
// collected for the test to check.
async function openGame(t, query) {
  const faults = [];
  const { page } = await openPage(browser(), t, query, {
    async prepare(page) {
      page.on('pageerror', (e) => faults.push(e.message));
      page.on('console', (m) => {
        if (/unreachable|abort|asyncify/i.test(m.text())) faults.push(m.text());
      });
      // How far the trace had come each time the page got a turn while the program ran.
      await page.addInitScript(() => {
        window.traceSeen = [];
        setInterval(() => {
          if (window.vrtulnik && !vrtulnik.done) window.traceSeen.push(vrtulnik.trace.length);
        }, 4);
      });
    },
  });
  return { page, faults };
}

const frames = (page) => page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame'));
const frameCount = (page) => page.evaluate(() => vrtulnik.trace.filter((r) => r.event === 'frame').length);

// A game resumed in the wrong place repeats or skips a frame: the frames are 1, 2, 3, ... without a gap.
async function assertFramesInOrder(page) {
  const numbers = (await frames(page)).map((f) => f.frame);
  assert.ok(numbers.length > 0, 'frames were played');
  numbers.forEach((n, i) => assert.equal(n, i + 1, `frame record ${i + 1}`));
}

async function endAtReport(page) {
  await page.keyboard.press('Escape');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'));
}

test('the real clock pauses from the first frame on, and the game takes keys between its pauses', async (t) => {
  const { page, faults } = await openGame(t, '?seed=21');
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 3);
  // Each frame is five pauses, each one a sleep and a wake in the page.
  const seen = await frameCount(page);
  await waitFor(page, (n) => vrtulnik.trace.filter((r) => r.event === 'frame').length >= n + 5, seen);
  await page.keyboard.press('z');
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').pop().FrameDelay === 57);
  await page.mouse.move(400, 300);
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').pop().MouseX !== 319);
  await assertFramesInOrder(page);
  await endAtReport(page);
  await page.keyboard.press('x');
  await waitFor(page, () => vrtulnik.done);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
  assert.deepEqual(faults, []);
});

test('a game held while the page is away sleeps until the page is back, then goes on', async (t) => {
  const { page, faults } = await openGame(t, '?seed=22');
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 3);
  // The window takes the focus and loses it again, as when the player turns to another window.
  await page.evaluate(() => {
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('blur'));
  });
  await page.waitForTimeout(150);
  const held = await frameCount(page);
  await page.waitForTimeout(600);
  assert.equal(await frameCount(page), held, 'no frame is played while the page is away');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await waitFor(page, (n) => vrtulnik.trace.filter((r) => r.event === 'frame').length >= n + 3, held);
  await assertFramesInOrder(page);
  await endAtReport(page);
  await page.keyboard.press('Enter');
  await waitFor(page, () => vrtulnik.done);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
  assert.deepEqual(faults, []);
});

test('the report waits for a key, asleep, and the key ends the game', async (t) => {
  const { page, faults } = await openGame(t, '?seed=23');
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 3);
  await endAtReport(page);
  const atReport = await page.evaluate(() => vrtulnik.trace.length);
  // Many slices of the wait pass; the program is asleep in each and writes nothing.
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => vrtulnik.done), false, 'still waiting');
  assert.equal(await page.evaluate(() => vrtulnik.trace.length), atReport, 'nothing played past the report');
  await page.keyboard.press('x');
  await waitFor(page, () => vrtulnik.done);
  const trace = await page.evaluate(() => vrtulnik.trace);
  assert.equal(trace.at(-2).event, 'report');
  assert.deepEqual(trace.at(-1), { event: 'exit', code: 0 });
  await assertFramesInOrder(page);
  assert.deepEqual(faults, []);
});

// The virtual clock yields to the page every few milliseconds of a scripted game, from within a frame's
// pauses and, in a game that ends at its report, from within the report's wait for the script's key.
// A long game gives the page many turns on any machine; the short one is for the report's wait.
for (const { script, query, args, long } of [
  { script: 'play_vga.script', query: '', args: [], long: false },
  // Ended by its frame count, with no report.
  {
    script: 'play_ega.script',
    query: '&seed=78&adapter=ega&frames=4000',
    args: ['--seed', '78', '--adapter', 'ega', '--frames', '4000'],
    long: true,
  },
]) {
  test(`a scripted game yields to the page on its way and ends with the native trace: ${script}${query}`, async (t) => {
    const native = nativeRun(t, script, args).records;
    const { page, faults } = await openGame(t, `?script=scripts/${script}${query}`);
    await waitFor(page, () => vrtulnik.done, undefined, 180000);
    const web = await page.evaluate(() => vrtulnik.trace);
    for (let i = 0; i < Math.min(web.length, native.length); ++i) assert.deepEqual(web[i], native[i], `record ${i + 1}`);
    assert.equal(web.length, native.length);
    // The page had turns while the game ran, and saw the trace grow between them.
    const seen = await page.evaluate(() => window.traceSeen.filter((n) => n > 0));
    t.diagnostic(`the page had ${seen.length} turns during the game`);
    if (long) assert.ok(new Set(seen).size >= 2, `the trace grew between the page's turns: ${[...new Set(seen)]}`);
    assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
    assert.deepEqual(faults, []);
  });
}
