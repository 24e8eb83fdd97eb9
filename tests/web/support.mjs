// SPDX-License-Identifier: MIT
// What the browser suites share: the environment run-web.sh sets, Debian's Chromium launched quiet and
// offline, a fresh page on the site, the canvas read back as palette indices, and the PNGs both builds
// write read back as indices, temporary folders, the native program's runs and traces.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

// The page's address, the native program, and the folder of the scripts the page's server serves.
export const Site = process.env.VRTULNIK_SITE;
export const Native = process.env.VRTULNIK_NATIVE;
export const Scripts = process.env.VRTULNIK_SCRIPTS;

// Quiet and offline: nothing but the page on 127.0.0.1 is ever asked for.
export const ChromiumFlags = [
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

// The 16 colours by palette index.
export const Palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// The machine's Chromium, headless; it never downloads a browser of its own.
export function launchChromium(extraFlags = []) {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: [...ChromiumFlags, ...extraFlags] });
}

// One browser for a test file, started before its first test and closed after its last; the function
// returned gives it. needsScripts: the file plays the scripts too.
export function useBrowser({ needsScripts = true } = {}) {
  let browser;
  before(async () => {
    if (needsScripts) assert.ok(Site && Native && Scripts, 'run through run-web.sh');
    else assert.ok(Site && Native, 'run through run-web.sh');
    browser = await launchChromium();
  });
  after(async () => {
    if (browser) await browser.close();
  });
  return () => browser;
}

// Game time on the page's real clock runs this many times faster for the checks of the page's mechanics,
// which prove nothing about the real clock and need not wait for it (the page reads
// window.vrtulnikTestClockRate before its program starts; only the tests set it).
export const FastClockRate = 16;

// The browser's language the suites read the page in, unless a test asks for another: the page's texts in
// Czech, as they have always been, whatever the machine's own language.
export const PageLocale = 'cs-CZ';

// A fresh page on the site at query, in a context of its own that closes with the test; its script errors
// are collected in errors. contextOptions are the context's (a 1100x860 viewport and PageLocale unless
// given); clockRate,
// when given, speeds up the real clock of every page loaded in it; prepare runs on the page before it is
// opened (an init script, event handlers).
export async function openPage(browser, t, query, { contextOptions = {}, clockRate, prepare } = {}) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 }, locale: PageLocale, ...contextOptions });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (clockRate) await page.addInitScript((rate) => { window.vrtulnikTestClockRate = rate; }, clockRate);
  if (prepare) await prepare(page);
  await page.goto(Site + query);
  return { page, errors, context };
}

export function waitFor(page, predicate, arg, timeout = 30000) {
  return page.waitForFunction(predicate, arg, { timeout, polling: 20 });
}

// The canvas as palette indices, one a framebuffer pixel: the first device pixel of each (its backing store
// is in device pixels); a pixel of any other colour fails the test.
export async function readCanvas(page) {
  const canvas = await page.evaluate((palette) => {
    const c = document.getElementById('canvas');
    const { width, height } = Module.vrtulnikScreen;
    const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const index = new Map(palette.map((rgb, i) => [rgb, i]));
    let text = '';
    for (let y = 0; y < height; ++y) {
      const row = Math.floor((y * c.height + height - 1) / height);
      for (let x = 0; x < width; ++x) {
        const i = (row * c.width + Math.floor((x * c.width + width - 1) / width)) * 4;
        const i16 = index.get((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
        text += i16 === undefined ? '?' : i16.toString(16);
      }
    }
    return { width, height, text };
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

// Index rows of an 8-bit indexed PNG with unfiltered rows, as both builds write them.
export function decodePng(bytes) {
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
    } else if (type === 'pHYs') {
      png.density = { x: body.readUInt32BE(0), y: body.readUInt32BE(4), unit: body[8] };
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

// A folder of the test's own in the system's temporary folder, removed when the test ends.
export function tempDir(t, prefix = 'vrtulnik-web-') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// The native program's headless run of one of the scripts the page's server serves, with args: its trace
// records, and with screenshot its last screen (decoded, and the file's size).
export function nativeRun(t, script, args = [], { screenshot = false } = {}) {
  const dir = tempDir(t);
  const trace = path.join(dir, 'trace.jsonl');
  const shot = path.join(dir, 'end.png');
  execFileSync(
    Native,
    ['--headless', '--script', path.join(Scripts, script), '--trace', trace, ...(screenshot ? ['--screenshot', shot] : []), ...args],
    { stdio: ['ignore', 'ignore', 'inherit'] }
  );
  const records = parseTrace(fs.readFileSync(trace, 'utf8'));
  if (!screenshot) return { records };
  const bytes = fs.readFileSync(shot);
  return { records, screenshot: decodePng(bytes), screenshotSize: bytes.length };
}

// Trace records (JSON lines) as objects, as the page reads them: the start record's seed as text, since a
// JavaScript number would change a seed above 2^53.
export function parseTrace(text) {
  return text.split('\n').filter(Boolean).map((line) =>
    JSON.parse(line.startsWith('{"event":"start",') ? line.replace(/"seed":([0-9]+)/, '"seed":"$1"') : line));
}

// Trace records as the program writes them, the seed a number again.
export function formatTrace(records) {
  return records.map((r) => JSON.stringify(r).replace(/^(\{"event":"start",.*"seed":)"([0-9]+)"/, '$1$2')).join('\n') + '\n';
}

// The recording the page offers once its game is over, saved in a folder of its own that the test removes.
export async function downloadRecording(page, t) {
  const dir = tempDir(t);
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#record').click()]);
  const recording = path.join(dir, 'zaznam.txt');
  await download.saveAs(recording);
  return recording;
}

// Replays recording with the native program against the page's trace records, beside it: --verify exits
// 3 at the first record that differs, which fails the test.
export function verifyNatively(recording, records) {
  const trace = path.join(path.dirname(recording), 'trace.jsonl');
  fs.writeFileSync(trace, formatTrace(records));
  execFileSync(Native, ['--headless', '--script', recording, '--verify', trace], { stdio: ['ignore', 'ignore', 'inherit'] });
}

// The canvas's backing store against its box in device pixels, and every device pixel against the
// framebuffer pixel it shows (given as the native screenshot's indices): the mismatches are counted.
export async function measurePicture(page, expected) {
  return page.evaluate(async ({ palette, pixels, width, height }) => {
    const c = document.getElementById('canvas');
    const box = await new Promise((resolve) => {
      const observer = new ResizeObserver((entries) => {
        observer.disconnect();
        resolve(entries[0].devicePixelContentBoxSize[0]);
      });
      observer.observe(c, { box: 'device-pixel-content-box' });
    });
    const ratio = devicePixelRatio;
    const r = document.getElementById('stage').getBoundingClientRect();
    const available = {
      width: Math.floor(r.right * ratio + 0.01) - Math.ceil(r.left * ratio - 0.01),
      height: Math.floor(r.bottom * ratio + 0.01) - Math.ceil(r.top * ratio - 0.01),
    };
    const source = Uint8Array.from(atob(pixels), (ch) => ch.charCodeAt(0));
    const W = c.width;
    const H = c.height;
    const rgba = c.getContext('2d').getImageData(0, 0, W, H).data;
    let wrong = 0;
    for (let y = 0; y < H; ++y) {
      const sy = Math.floor((y * height) / H);
      for (let x = 0; x < W; ++x) {
        const i = (y * W + x) * 4;
        const rgb = palette[source[sy * width + Math.floor((x * width) / W)]];
        if (((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]) !== rgb) ++wrong;
      }
    }
    return { box: [box.inlineSize, box.blockSize], backing: [W, H], available, wrong };
  }, { palette: Palette, pixels: Buffer.from(expected.pixels).toString('base64'), width: expected.width, height: expected.height });
}

// A measured picture (measurePicture) is the box the page promises: one canvas pixel for each device pixel,
// the largest whole multiple of 640x480, unless that leaves more than a quarter of both the width and the
// height empty or does not fit, where it is the largest 4:3 box; and every device pixel its framebuffer
// pixel, never a blend, so that each framebuffer column is one of two neighbouring widths.
export function assertPictureBox(m) {
  assert.deepEqual(m.backing, m.box, 'one canvas pixel for each device pixel');
  const fits = Math.floor(Math.min(m.available.width / 640, m.available.height / 480));
  const [w, h] = [640 * fits, 480 * fits];
  if (fits >= 1 && (4 * w >= 3 * m.available.width || 4 * h >= 3 * m.available.height)) {
    // EGA fills the same 4:3 box with whole columns.
    assert.deepEqual(m.backing, [w, h]);
  } else {
    assert.ok(m.backing[0] <= m.available.width && m.backing[1] <= m.available.height, 'it fits');
    assert.ok(m.backing[0] === m.available.width || m.backing[1] >= m.available.height - 1, 'as large as fits');
    assert.equal(m.backing[1], Math.floor((m.backing[0] * 3) / 4), 'at 4:3');
  }
  // Device column c shows framebuffer column floor(c * 640 / W): every column floor(W / 640) or one more wide
  // (a canvas narrower than the screen leaves columns out).
  if (m.backing[0] < 640) return assert.equal(m.wrong, 0, 'each device pixel shows its framebuffer pixel');
  const widths = new Set();
  for (let x = 0, c = 0; x < 640; ++x) {
    const from = c;
    while (c < m.backing[0] && Math.floor((c * 640) / m.backing[0]) === x) ++c;
    widths.add(c - from);
  }
  assert.ok(Math.max(...widths) - Math.min(...widths) <= 1 && Math.min(...widths) >= 1, `column widths ${[...widths]}`);
  assert.equal(m.wrong, 0, 'each device pixel shows its framebuffer pixel, and nothing is blended');
}
