// SPDX-License-Identifier: MIT
// The browser figures: how soon after navigation the first frame is drawn, and how far the real-clock
// pauses overshoot, in Debian's headless Chromium driven by playwright-core (never a downloaded browser).
//
//   node bench/web_bench.mjs SITE_URL [SECONDS]
//
// The page pushes one trace record a frame; each frame is five pauses of FrameDelay ms, so the time between
// two frame records, less five pauses, less the frame's own work (microseconds), is five overshoots.
// Prints: first_frame_ms M overshoot_mean_ms O pauses N
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'));
const { chromium } = require('playwright-core');

const site = process.argv[2];
const seconds = Number(process.argv[3] ?? 10);
const loads = 5;

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
try {
  const firsts = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext({ viewport: { width: 1100, height: 860 } });
    const page = await context.newPage();
    await page.goto(site + '?seed=5');
    await page.waitForFunction(() => window.vrtulnik && window.vrtulnik.firstDrawMs !== null, null, { timeout: 30000 });
    firsts.push(await page.evaluate(() => window.vrtulnik.firstDrawMs));
    await context.close();
  }
  firsts.sort((a, b) => a - b);

  const context = await browser.newContext({ viewport: { width: 1100, height: 860 } });
  const page = await context.newPage();
  await page.goto(site + '?seed=5');
  await page.waitForFunction(() => window.vrtulnik && window.vrtulnik.trace.length > 0, null, { timeout: 30000 });
  await page.evaluate(() => {
    const trace = window.vrtulnik.trace;
    const push = trace.push.bind(trace);
    window.benchFrames = [];
    trace.push = (...records) => {
      for (const r of records) if (r.event === 'frame') window.benchFrames.push([performance.now(), r.FrameDelay]);
      return push(...records);
    };
  });
  await page.waitForTimeout(seconds * 1000);
  const frames = await page.evaluate(() => window.benchFrames);
  await context.close();
  let over = 0;
  let pauses = 0;
  for (let i = 1; i < frames.length; ++i) {
    over += frames[i][0] - frames[i - 1][0] - 5 * frames[i][1];
    pauses += 5;
  }
  const median = firsts[Math.floor(firsts.length / 2)];
  console.log(`first_frame_ms ${median.toFixed(1)} overshoot_mean_ms ${(pauses ? over / pauses : NaN).toFixed(3)} pauses ${pauses}`);
} finally {
  await browser.close();
}
