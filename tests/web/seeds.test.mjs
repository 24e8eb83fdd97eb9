// SPDX-License-Identifier: MIT
// Seeds in the page: any 64-bit seed from the address, a script or a recording is the native program's game,
// shown and kept as text (never a JavaScript number, exact only up to 2^53) in the status line, the trace
// and the links; "Tutez hru znovu" then starts a live game with the same seed and adapter after a game, a
// script and a playback alike. Run by run-web.sh, with VRTULNIK_SITE, VRTULNIK_NATIVE and VRTULNIK_SCRIPTS as
// for web.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { FastClockRate, Native, Scripts, downloadRecording, nativeRun, openPage, tempDir, useBrowser, verifyNatively, waitFor }
  from './support.mjs';

const browser = useBrowser();

// 2^53 + 1, the first whole number a JavaScript number cannot hold.
const PastExact = '9007199254740993';

function openFast(t, query) {
  return openPage(browser(), t, query, {
    contextOptions: { serviceWorkers: 'block', acceptDownloads: true },
    clockRate: FastClockRate,
  });
}

const startRecord = (page) => page.evaluate(() => vrtulnik.trace.find((r) => r.event === 'start'));

// Esc until the game has taken one (the first may only free a locked pointer), then a key at the report.
async function playToTheEnd(page) {
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  for (let tries = 0; !(await page.evaluate(() => vrtulnik.trace.some((r) => r.event === 'report'))); ++tries) {
    assert.ok(tries < 10, 'an Esc reaches the game');
    await page.keyboard.press('Escape');
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'), undefined, 700).catch(() => {});
  }
  await page.keyboard.press('Enter');
}

// The end dialog's "Tutez hru znovu" once the run is over (a key or a click may still be needed where a
// playback holds its last picture), followed: the game it starts is a live one with seed and adapter.
async function sameGameAgain(page, seed, adapter) {
  await waitFor(page, () => vrtulnik.done, undefined, 60000);
  const same = page.locator('#same');
  for (let tries = 0; !(await same.isVisible()); ++tries) {
    assert.ok(tries < 10, 'the end dialog is shown');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(200);
  }
  assert.equal(await same.getAttribute('href'), `?seed=${seed}&adapter=${adapter}`);
  await Promise.all([page.waitForNavigation(), same.click()]);
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  const start = await startRecord(page);
  assert.equal(start.seed, seed);
  assert.equal(start.adapter, adapter);
  assert.equal(new URL(page.url()).searchParams.get('script'), null, 'a live game, not the script');
  assert.equal(await page.evaluate(() => vrtulnik.playback), undefined, 'a live game, not the playback');
  assert.equal(await page.evaluate(() => vrtulnik.done), false);
}

test('a seed above 2^53 in the address is the native game, shown exactly, and played again', async (t) => {
  const { page, errors } = await openFast(t, `?seed=${PastExact}&adapter=ega`);
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'start'));
  const start = await startRecord(page);
  assert.equal(typeof start.seed, 'string', 'the seed is text');
  const native = nativeRun(t, 'play_ega.script', ['--seed', PastExact, '--adapter', 'ega', '--frames', '1']);
  assert.deepEqual(start, native.records[0], 'the native start record, its seed as text');
  assert.ok((await page.locator('#status').textContent()).includes(PastExact), 'the status line shows every digit');
  assert.equal(await page.locator('#notice').isVisible(), false, 'no notice: the seed is good');
  await playToTheEnd(page);
  // The game's recording carries the seed, and the page's trace, written back, is what it replays into.
  await waitFor(page, () => vrtulnik.done, undefined, 60000);
  const recording = await downloadRecording(page, t);
  assert.match(fs.readFileSync(recording, 'utf8'), new RegExp(`^seed ${PastExact}$`, 'm'));
  verifyNatively(recording, await page.evaluate(() => vrtulnik.trace));
  await sameGameAgain(page, PastExact, 'ega');
  assert.deepEqual(errors, []);
});

test('after a script with the largest seed, the same game again is a live one with that seed', async (t) => {
  const { page, errors } = await openFast(t, '?script=scripts/big_seed.script');
  await waitFor(page, () => vrtulnik.done, undefined, 60000);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
  const native = nativeRun(t, 'big_seed.script');
  assert.deepEqual(await page.evaluate(() => vrtulnik.trace), native.records, 'the native trace, record for record');
  assert.equal((await startRecord(page)).seed, '18446744073709551615');
  await sameGameAgain(page, '18446744073709551615', 'ega');
  assert.deepEqual(errors, []);
});

test('after a playback of a recording seeded from the clock, the same game again has its seed', async (t) => {
  // A recording of a game whose seed the clock gave: milliseconds since 1970, 13 digits.
  const recording = path.join(tempDir(t), 'zaznam.txt');
  const script = path.join(tempDir(t), 'clock.script');
  fs.writeFileSync(script, fs.readFileSync(path.join(Scripts, 'short.script'), 'utf8').replace('seed 21', 'seed 1798678401518'));
  execFileSync(Native, ['--headless', '--script', script, '--record', recording], { stdio: ['ignore', 'ignore', 'inherit'] });
  const { page, errors } = await openFast(t, '');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'start'));
  await Promise.all([
    page.waitForNavigation(),
    page.setInputFiles('#recording-file', { name: 'zaznam.txt', mimeType: 'text/plain', buffer: fs.readFileSync(recording) }),
  ]);
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'start'));
  assert.equal((await startRecord(page)).seed, '1798678401518');
  assert.ok((await page.locator('#status').textContent()).includes('1798678401518'));
  await sameGameAgain(page, '1798678401518', 'vga');
  assert.deepEqual(errors, []);
});
