// SPDX-License-Identifier: MIT
// The page's kept games and its hall of fame, in a real headless Chromium: a live game kept in the site's
// database, verified by replaying it in a worker with a second instance of the program, ranked and played
// back with one click; a tab closed mid-game leaves an unfinished game that the page offers to continue;
// forged recordings are never ranked; ?play=URL plays a recording of the page's server; and the later parts
// stay out of the first visit. Run by run-web.sh, with VRTULNIK_SITE, VRTULNIK_NATIVE and VRTULNIK_SCRIPTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { FastClockRate, Native, Scripts, Site, nativeRun, openPage, tempDir, useBrowser, waitFor } from './support.mjs';

const browser = useBrowser();
const here = path.dirname(fileURLToPath(import.meta.url));
// Continuing a game and taking one over are the program's (--resume-from, the playback's T): their tests
// wait for a program that has them.
const goesLive = execFileSync(Native, ['--help'], { encoding: 'utf8' }).includes('--resume-from')
  ? false
  : 'the program cannot continue a game yet';

// A page at query with its clock sped up; no service worker, so that every file is this build's.
function open(t, query, options = {}) {
  return openPage(browser(), t, query, {
    clockRate: FastClockRate,
    contextOptions: { serviceWorkers: 'block', ...(options.contextOptions || {}) },
    ...options,
  });
}

// A little flying and firing, then Esc (again, while a captured pointer takes the first) and a key at the
// report: the game is over.
async function playShortGame(page) {
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  const box = await page.locator('#canvas').boundingBox();
  for (let i = 0; i < 20; ++i) {
    await page.mouse.move(box.x + box.width * (0.3 + 0.02 * i), box.y + box.height * (0.4 + 0.01 * i));
    if (i === 5) await page.mouse.down({ button: 'right' });
    if (i === 8) await page.mouse.up({ button: 'right' });
    await page.waitForTimeout(40 / FastClockRate);
  }
  for (let tries = 0; !(await page.evaluate(() => vrtulnik.trace.some((r) => r.event === 'report'))); ++tries) {
    assert.ok(tries < 10, 'an Esc reaches the game');
    await page.keyboard.press('Escape');
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'), undefined, 700).catch(() => {});
  }
  await page.keyboard.press('Enter');
  await waitFor(page, () => vrtulnik.done);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
}

// The texts of the site's kept games, by name.
function keptTexts(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open('vrtulnik-games', 1);
        opening.onerror = () => reject(opening.error);
        opening.onupgradeneeded = () => {
          for (const name of ['games', 'heads', 'verdicts']) opening.result.createObjectStore(name);
        };
        opening.onsuccess = () => {
          const store = opening.result.transaction('games').objectStore('games');
          const found = {};
          store.openCursor().onsuccess = (event) => {
            const cursor = event.target.result;
            if (!cursor) {
              opening.result.close();
              resolve(found);
              return;
            }
            found[cursor.key] = cursor.value;
            cursor.continue();
          };
        };
      })
  );
}

// Puts texts (by name) among the site's kept games as a file of the folder would be: the text alone.
function putTexts(page, texts) {
  return page.evaluate(
    (texts) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open('vrtulnik-games', 1);
        opening.onerror = () => reject(opening.error);
        opening.onupgradeneeded = () => {
          for (const name of ['games', 'heads', 'verdicts']) opening.result.createObjectStore(name);
        };
        opening.onsuccess = () => {
          const transaction = opening.result.transaction('games', 'readwrite');
          for (const [name, text] of Object.entries(texts)) transaction.objectStore('games').put(text, name);
          transaction.oncomplete = () => {
            opening.result.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }),
    texts
  );
}

const fameReady = (page) => waitFor(page, () => vrtulnik.fameReady === true, undefined, 60000);
const frames = (trace) => trace.filter((r) => r.event === 'frame');

// A recording made natively of one of the served scripts, whole.
function nativeRecording(t, script, args = []) {
  const file = path.join(tempDir(t), 'zaznam.txt');
  execFileSync(Native, ['--headless', '--script', path.join(Scripts, script), '--record', file, ...args],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  return fs.readFileSync(file, 'utf8');
}

test('a live game is kept, verified, ranked with its place said, and played back with one click', async (t) => {
  const { page, errors } = await open(t, '?seed=21', { contextOptions: { acceptDownloads: true } });
  await playShortGame(page);
  await fameReady(page);
  const live = await page.evaluate(() => vrtulnik.trace);
  const name = await page.evaluate(() => vrtulnik.kept);
  assert.match(name, /^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-\d+)?\.txt$/, 'named by its start');

  // What is kept is the recording the page offers, whole.
  const offered = await page.evaluate(() => fetch(document.getElementById('record').href).then((r) => r.text()));
  assert.deepEqual(await keptTexts(page), { [name]: offered });
  assert.match(offered, /\n# end of recording\n$/);

  // Verified by its replay and ranked; the place is said below the picture, in the page's language.
  const fame = await page.evaluate(() => vrtulnik.fame);
  assert.deepEqual(fame.vga.map((entry) => entry.name), [name]);
  assert.deepEqual([fame.notVerified, fame.unfinished], [[], []]);
  assert.equal(await page.evaluate(() => vrtulnik.place), 1);
  assert.equal(await page.locator('#place').textContent(), '1. misto v sini slavy');
  // The tables open below the controls.
  assert.equal(await page.locator('#fame').isVisible(), false);
  await page.click('#fame-open');
  const row = page.locator(`#fame tr[data-game="${name}"]`);
  const report = live.find((r) => r.event === 'report');
  assert.equal(await row.locator('td').nth(1).textContent(), String(report.HitCount));
  assert.equal(await page.locator('#fame h2').textContent(), 'Sin slavy');
  assert.equal(await page.locator('#fame-open').textContent(), 'Sin slavy');
  // In English once the setting says so, the place included.
  await page.selectOption('#setting-language', 'en');
  await waitFor(page, () => document.getElementById('place').textContent === 'place 1 in the hall of fame');
  assert.deepEqual(await page.locator('#fame h2, #fame-open, #daily').allTextContents(),
    ['Hall of fame', 'Daily game', 'Hall of fame']);
  assert.equal(await row.locator('button').textContent(), 'Play');

  // One click plays it back: the playback's frames are the live game's, frame by frame.
  await Promise.all([page.waitForNavigation(), row.locator('button').click()]);
  await waitFor(page, () => vrtulnik.done, undefined, 120000);
  const played = await page.evaluate(() => vrtulnik.trace);
  assert.deepEqual(played[0], live[0], 'its seed and adapter');
  assert.deepEqual(frames(played), frames(live));
  assert.deepEqual(played.find((r) => r.event === 'report'), report);
  // A playback keeps nothing of its own.
  await fameReady(page);
  assert.deepEqual(Object.keys(await keptTexts(page)), [name]);
  assert.deepEqual(errors, []);
});

test('a game cut by a closed tab is kept unfinished, listed apart and offered to be continued', async (t) => {
  const { page, errors, context } = await open(t, '?seed=5');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  // Some flying while the page keeps the growing recording now and then: first kept with its first event.
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.5);
  await waitFor(page, () => vrtulnik.kept !== undefined);
  const keptBefore = (await keptTexts(page))[await page.evaluate(() => vrtulnik.kept)];
  for (let i = 0; i < 30; ++i) {
    await page.mouse.move(box.x + box.width * (0.2 + 0.02 * i), box.y + box.height * 0.5);
    await page.waitForTimeout(200);
  }
  const name = await page.evaluate(() => vrtulnik.kept);
  const kept = (await keptTexts(page))[name];
  assert.ok(kept.length > keptBefore.length, 'the growing recording is kept as it grows');
  assert.doesNotMatch(kept, /# end of recording/);
  await page.close();

  const next = await context.newPage();
  await next.goto(Site + '?seed=6');
  await fameReady(next);
  const fame = await next.evaluate(() => vrtulnik.fame);
  assert.ok(fame.unfinished.some((entry) => entry.name === name), 'listed as unfinished');
  assert.ok(!fame.vga.some((entry) => entry.name === name), 'never ranked');
  const offer = next.locator('.fame-resume');
  assert.ok(await offer.isVisible(), 'the page offers to continue');
  assert.equal(await offer.locator('button').textContent(), 'Pokracovat');
  assert.deepEqual(errors, []);
});

test('forged recordings are listed as not verified and never ranked; the untouched one is', async (t) => {
  const good = nativeRecording(t, 'play_vga.script');
  const day = new Date().toISOString().slice(0, 10);
  const forged = {
    'report.txt': good.replace(/# report: enemies=(\d+) hits=(\d+)/, (_, e, h) => `# report: enemies=${e} hits=${+h + 1}`),
    'event.txt': good.replace(/\n(\d+) down left\n/, '\n$1 down right\n'),
    'seed.txt': good.replace(/\nseed \d+\n/, '\nseed 7\n'),
    'daily.txt': good.replace(/(\n# date: [^\n]*\n)/, `$1# daily: ${day}\n`),
    'bad-day.txt': good.replace(/(\n# date: [^\n]*\n)/, '$1# daily: 2026-02-30\n'),
    'no-report.txt': good.replace(/\n# report: [^\n]*/, ''),
  };
  for (const [file, text] of Object.entries(forged)) assert.notEqual(text, good, `${file} is forged`);
  const { page, errors } = await open(t, '?seed=8');
  await putTexts(page, { 'good.txt': good, ...forged });
  await page.reload();
  await fameReady(page);
  const fame = await page.evaluate(() => vrtulnik.fame);
  assert.deepEqual(fame.vga.map((entry) => entry.name), ['good.txt']);
  assert.deepEqual(fame.notVerified.map((entry) => entry.name).sort(), Object.keys(forged).sort());
  for (const entry of fame.notVerified) assert.ok(entry.why.length > 0, `${entry.name} says why`);
  assert.match(fame.notVerified.find((entry) => entry.name === 'report.txt').why, /^hits: zaznam uvadi \d+, jeho prehrani dava \d+$/);
  await page.click('#fame-open');
  const list = page.locator('#fame .fame-apart li[data-game="seed.txt"]');
  assert.ok(await list.isVisible(), 'listed apart');
  // A second showing takes every verdict from the cache: no worker is started.
  await page.addInitScript(() => {
    window.workersStarted = 0;
    const Original = window.Worker;
    window.Worker = function (...args) {
      ++window.workersStarted;
      return new Original(...args);
    };
  });
  await page.reload();
  await fameReady(page);
  assert.deepEqual(await page.evaluate(() => vrtulnik.fame), fame);
  assert.equal(await page.evaluate(() => window.workersStarted), 0);
  assert.deepEqual(errors, []);
});

test('?play=URL plays the recording of the page\'s server in real time, as a picked file plays', async (t) => {
  const native = nativeRun(t, 'play_vga.script');
  const { page, errors } = await open(t, '?play=scripts/play_vga.script');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.ok(await page.locator('#playback').isVisible(), 'the playback\'s controls are shown');
  assert.match(await page.locator('#status').textContent(), /^Zaznam play_vga\.script - seminko /);
  await waitFor(page, () => vrtulnik.done, undefined, 120000);
  assert.deepEqual(await page.evaluate(() => vrtulnik.trace), native.records);
  // Another server's file is refused.
  await page.goto(Site + '?play=' + encodeURIComponent('http://example.invalid/zaznam.txt'));
  await waitFor(page, () => vrtulnik.done);
  assert.equal(await page.evaluate(() => vrtulnik.trace.length), 0);
  assert.match(await page.locator('#notice').textContent(), /zaznam\.txt/);
  assert.deepEqual(errors, []);
});

test('the later parts come after the first frame and offline, and the first visit stays within its budget', async (t) => {
  const { page, errors } = await open(t, '?seed=9');
  await waitFor(page, () => performance.getEntriesByName(new URL('later.js', location.href).href).length > 0);
  const timing = await page.evaluate(() => ({
    later: performance.getEntriesByName(new URL('later.js', location.href).href)[0].startTime,
    firstDraw: vrtulnik.firstDrawMs,
  }));
  assert.ok(timing.firstDraw !== null && timing.later >= timing.firstDraw, JSON.stringify(timing));
  const worker = await (await fetch(Site + 'service-worker.js')).text();
  for (const file of ['later.js', 'check-worker.js']) assert.match(worker, new RegExp(`["']${file}["']`), `${file} kept offline`);
  // The build's report of the first visit: the later parts are no part of it, the whole stays within the
  // limit, and the page's own files (all but the program) within 13 KB, as they were before the later parts
  // came (12,637 bytes) with the few hundred bytes that load them.
  const report = fs.readFileSync(path.join(here, '../../build-web/site-size.txt'), 'utf8');
  const sizes = Object.fromEntries([...report.matchAll(/^ {2}(\S+) (\d+)$/gm)].map((m) => [m[1], Number(m[2])]));
  assert.deepEqual(Object.keys(sizes).sort(),
    ['index.html', 'manifest.webmanifest', 'page.css', 'page.js', 'service-worker.js', 'vrtulnik.js', 'vrtulnik.wasm']);
  const total = Number(/downloads (\d+) bytes/.exec(report)[1]);
  assert.equal(total, Object.values(sizes).reduce((a, b) => a + b));
  assert.ok(total <= 112640, `the first visit is ${total} bytes gzipped`);
  const own = total - sizes['vrtulnik.js'] - sizes['vrtulnik.wasm'];
  assert.ok(own <= 13 * 1024, `the page's own files of the first visit are ${own} bytes gzipped`);
  assert.deepEqual(errors, []);
});

test('"Daily game" plays today\'s seed, and a daily game played stands in the day\'s table', async (t) => {
  // The program's own seed of today, natively.
  const dir = tempDir(t);
  execFileSync(Native, ['--daily', '--headless', '--frames', '1', '--trace', path.join(dir, 'trace.jsonl')],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const todaysSeed = JSON.parse(fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n')[0]
    .replace(/"seed":([0-9]+)/, '"seed":"$1"')).seed;
  const { page, errors } = await open(t, '?seed=4&adapter=ega');
  await waitFor(page, () => window.vrtulnikLater !== undefined);
  await Promise.all([page.waitForNavigation(), page.click('#daily')]);
  assert.equal(new URL(page.url()).search, '?daily=1&adapter=ega');
  await playShortGame(page);
  const start = await page.evaluate(() => vrtulnik.trace[0]);
  assert.equal(start.seed, todaysSeed);
  assert.equal(start.adapter, 'ega');
  await fameReady(page);
  const name = await page.evaluate(() => vrtulnik.kept);
  const day = new Date().toISOString().slice(0, 10);
  assert.match((await keptTexts(page))[name], new RegExp(`\n# daily: ${day}\n`));
  const fame = await page.evaluate(() => vrtulnik.fame);
  assert.deepEqual(fame.daily.map((entry) => entry.name), [name], 'verified, with the seed of its date');
  assert.deepEqual(fame.ega.map((entry) => entry.name), [name]);
  await page.click('#fame-open');
  assert.equal(await page.locator('#fame h3', { hasText: 'Denni hra' }).textContent(), `Denni hra ${day}`);
  assert.deepEqual(errors, []);
});

test('"Continue" goes on live with a game a closed tab cut, which then takes its place, finished and verified', { skip: goesLive }, async (t) => {
  const { page, errors, context } = await open(t, '?seed=12');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  const box = await page.locator('#canvas').boundingBox();
  for (let i = 0; i < 12; ++i) {
    await page.mouse.move(box.x + box.width * (0.2 + 0.03 * i), box.y + box.height * 0.45);
    await page.waitForTimeout(100);
  }
  await waitFor(page, () => vrtulnik.kept !== undefined);
  // The page keeps the growing recording every five seconds: once more after the flying.
  const name = await page.evaluate(() => vrtulnik.kept);
  await page.waitForTimeout(5500);
  const cut = (await keptTexts(page))[name];
  await page.close();

  const next = await context.newPage();
  next.on('pageerror', (e) => errors.push(e.message));
  await next.goto(Site + '?seed=13');
  await fameReady(next);
  await Promise.all([next.waitForNavigation(), next.locator('.fame-resume button').click()]);
  // A live game again, from where the cut one stopped (the frames run unseen to there are not traced): the
  // game's controls, no playback's.
  await waitFor(next, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 3, undefined, 60000);
  assert.equal(await next.evaluate(() => vrtulnik.trace[0].seed), '12');
  const first = await next.evaluate(() => vrtulnik.trace.find((r) => r.event === 'frame').frame);
  assert.ok(first > 1, `it goes on from frame ${first}, not from the start`);
  assert.equal(await next.locator('#playback').isVisible(), false);
  await playShortGame(next);
  await fameReady(next);
  const texts = await keptTexts(next);
  assert.deepEqual(Object.keys(texts), [name], 'the continued game takes the unfinished one\'s place');
  const events = (text) => text.split('\n').filter((line) => /^\d+ (?!quit)/.test(line));
  assert.deepEqual(events(texts[name]).slice(0, events(cut).length), events(cut), 'the old events come first');
  const fame = await next.evaluate(() => vrtulnik.fame);
  assert.deepEqual(fame.unfinished, []);
  assert.deepEqual(fame.vga.map((entry) => entry.name), [name], 'finished and verified');
  assert.deepEqual(errors, []);
});

test('beyond the newest 1,000 kept games the oldest go, but never one that stands in a table', async (t) => {
  const good = nativeRecording(t, 'play_vga.script');
  // 1,001 games of one recording: the ten oldest names stand in the table (equal games rank by name).
  const names = Array.from({ length: 1001 }, (_, i) => `2000-01-01_00-00-00-${String(i + 1).padStart(4, '0')}.txt`);
  const { page, errors } = await open(t, '?seed=21');
  await putTexts(page, Object.fromEntries(names.map((name) => [name, good])));
  await page.reload();
  await fameReady(page);
  assert.deepEqual((await page.evaluate(() => vrtulnik.fame)).vga.map((entry) => entry.name), names.slice(0, 10));
  // A game played and kept makes 1,002: the two oldest that stand in no table go.
  await playShortGame(page);
  await fameReady(page);
  const kept = Object.keys(await keptTexts(page));
  const name = await page.evaluate(() => vrtulnik.kept);
  assert.equal(kept.length, 1000);
  assert.deepEqual(kept.filter((n) => !names.includes(n)), [name]);
  assert.deepEqual(names.filter((n) => !kept.includes(n)), names.slice(10, 12));
  assert.deepEqual(errors, []);
});

test('"Take over" turns a playback into a live game from the frame on the screen, with the game\'s controls', { skip: goesLive }, async (t) => {
  const native = nativeRun(t, 'play_vga.script');
  const { page, errors } = await open(t, '?play=scripts/play_vga.script');
  await waitFor(page, () => vrtulnik.trace.filter((r) => r.event === 'frame').length >= 20);
  const button = page.locator('#playback button[data-key="t"]');
  assert.equal(await button.textContent(), 'Prevzit');
  await button.click();
  await waitFor(page, () => vrtulnik.live === true);
  assert.equal(await page.locator('#playback').isVisible(), false);
  assert.equal(await page.locator('#game-keys').isVisible(), true);
  // Up to the frame it was taken over at, the game is the recording's.
  const taken = await page.evaluate(() => vrtulnik.liveAfter);
  assert.ok(taken >= 20, `taken over after frame ${taken}`);
  const frames = native.records.filter((r) => r.event === 'frame');
  assert.deepEqual(await page.evaluate((n) => vrtulnik.trace.filter((r) => r.event === 'frame').slice(0, n), taken),
    frames.slice(0, taken));
  // From there on it is the player's: the pointer moves the helicopter, and Esc ends the game.
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 3);
  await waitFor(page, (n) => vrtulnik.trace.filter((r) => r.event === 'frame').length > n + 5, taken);
  for (let tries = 0; !(await page.evaluate(() => vrtulnik.trace.some((r) => r.event === 'report'))); ++tries) {
    assert.ok(tries < 10, 'an Esc reaches the game');
    await page.keyboard.press('Escape');
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'report'), undefined, 700).catch(() => {});
  }
  await page.keyboard.press('Enter');
  await waitFor(page, () => vrtulnik.done);
  assert.equal(await page.evaluate(() => vrtulnik.exitCode), 0);
  // The game it became ended, not the recording.
  await page.locator('#end-text').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#end-text').textContent(), 'Hra skoncila.');
  assert.deepEqual(errors, []);
});
