// SPDX-License-Identifier: MIT
// A recording made in the page says so: a short game played in a real headless Chromium, its recording
// downloaded as a player downloads it, and the native program's --info reading it back. Run by run-web.sh,
// which serves the page and sets VRTULNIK_SITE, VRTULNIK_NATIVE and VRTULNIK_SCRIPTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

import { FastClockRate, Native, Site, downloadRecording, openPage, useBrowser } from './support.mjs';

const browser = useBrowser({ needsScripts: false });

// --info's lines as an object; every line must be "key: value", each key once.
function infoLines(text) {
  const lines = {};
  for (const line of text.split('\n').filter((l) => l !== '')) {
    const colon = line.indexOf(': ');
    assert.ok(colon > 0, `not key: value: ${line}`);
    const key = line.slice(0, colon);
    assert.ok(!(key in lines), `${key} twice`);
    lines[key] = line.slice(colon + 2);
  }
  return lines;
}

test('a game recorded in the page names the page, its address and its report, and --info reads them', async (t) => {
  const address = Site + '?seed=21';
  const { page, errors } = await openPage(browser(), t, '?seed=21', {
    contextOptions: { acceptDownloads: true },
    clockRate: FastClockRate,
  });
  await page.waitForFunction(() => vrtulnik.trace.some((r) => r.event === 'frame'), undefined, { timeout: 30000 });

  // A little flying and firing, so that the recording has events of every kind.
  const box = await page.locator('#canvas').boundingBox();
  for (let i = 0; i < 20; ++i) {
    await page.mouse.move(box.x + box.width * (0.3 + 0.02 * i), box.y + box.height * (0.4 + 0.01 * i));
    if (i === 5) await page.mouse.down({ button: 'right' });
    if (i === 8) await page.mouse.up({ button: 'right' });
    // Some 40 ms of game time between two steps.
    await page.waitForTimeout(40 / FastClockRate);
  }
  // A click may have locked the pointer, so the first Esc may only free it: Esc until the game has one.
  for (let tries = 0; !(await page.evaluate(() => vrtulnik.trace.some((r) => r.event === 'report'))); ++tries) {
    assert.ok(tries < 10, 'an Esc reaches the game');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => vrtulnik.trace.some((r) => r.event === 'report'), undefined, { timeout: 700 })
      .catch(() => {});
  }
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => vrtulnik.done, undefined, { timeout: 30000 });
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);

  const recording = await downloadRecording(page, t);

  const info = infoLines(execFileSync(Native, ['--info', recording], { encoding: 'utf8' }));
  const report = await page.evaluate(() => vrtulnik.trace.find((r) => r.event === 'report'));
  assert.equal(info.kind, 'recording');
  assert.equal(info.host, 'page');
  assert.equal(info.address, address);
  assert.equal(info.command, undefined, 'the page names its address instead of a command line');
  assert.match(info.os, /\(browser\)$|^browser$/);
  assert.match(info.date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  assert.match(info['vrtulnik-version'], /^\d+\.\d+\.\d+/);
  assert.equal(info.seed, '21');
  assert.equal(info.adapter, 'vga');
  assert.equal(
    info.report,
    `enemies=${report.EnemyCount} hits=${report.HitCount} shots=${report.ShotCount} ` +
      `enemy-rate=${report.EnemyRate} shot-rate=${report.ShotRate} lives=${report.Lives}`
  );
  assert.equal(info.exit, '0');
  assert.equal(info.end, undefined, 'a whole recording has its end');

  // The events and game time are the file's own: its event lines, and the time of the last.
  const events = fs
    .readFileSync(recording, 'utf8')
    .split('\n')
    .map((line) => line.split('#')[0].trim())
    .filter((line) => /^\d/.test(line));
  assert.equal(info.events, String(events.length));
  const last = Number(events.at(-1).split(/\s+/)[0]);
  const seconds = Math.floor(last / 1000);
  assert.equal(
    info['game-time'],
    `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}.${String(last % 1000).padStart(3, '0')}`
  );
  assert.deepEqual(errors, []);
});
