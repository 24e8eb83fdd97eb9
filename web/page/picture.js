// SPDX-License-Identifier: MIT
// The picture: the canvas laid out in whole device pixels, and the program's screen painted into it.

// The canvas's backing store is its box in device pixels, one for one, so that the browser never scales the
// picture: the host paints each framebuffer pixel as a block of whole device pixels. The box is the largest
// whole multiple of 640x480 that fits the stage, centred on whole device pixels with black bars. Where that
// would leave more than a quarter of both the width and the height empty (a phone's 1x in a screen of three
// times as many pixels), or not even 640x480 fits, it is the largest 4:3 box: each framebuffer column then
// one of two neighbouring widths of whole device pixels, and each row one of two heights, as EGA's 350 rows
// fill the 4:3 box always.
function pictureBox(availableWidth, availableHeight) {
  const scale = Math.floor(Math.min(availableWidth / PictureWidth, availableHeight / PictureHeight));
  const width = PictureWidth * scale;
  const height = PictureHeight * scale;
  if (scale >= 1 && (4 * width >= 3 * availableWidth || 4 * height >= 3 * availableHeight)) return { width, height, scale };
  const fill = Math.max(4, Math.min(availableWidth, Math.floor((availableHeight * 4) / 3)));
  return { width: fill, height: Math.floor((fill * 3) / 4), scale: null };
}

function setBackingStore(width, height) {
  if (canvas.width === width && canvas.height === height) return;
  canvas.width = width;
  canvas.height = height;
  // Setting a canvas's size clears it.
  if (screen) screen.paint(0, 0, screen.width, screen.height);
}

// ---- The picture ----

// The program's screen as the page paints it: its palette indices, painted by hand into an image of the
// canvas's own size, device pixel for device pixel. Device column c shows framebuffer column
// floor(c * width / W), and so for rows: at a whole scale every framebuffer pixel is an s x s block; EGA's
// rows, and a canvas smaller than the screen, give rows (or columns) of two neighbouring sizes, never a
// blend. The browser resamples nothing.
let screen = null;

function createScreen(width, height, palette) {
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) return null;
  // ImageData is RGBA in memory: as a little-endian word, alpha high and red low.
  const colours = Uint32Array.from(palette, (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >>> 16)) >>> 0);
  const s = { width, height, indices: new Uint8Array(width * height), image: null };
  // The tables of the canvas's present size: the framebuffer pixel each device pixel shows, and the first
  // device pixel of each framebuffer column and row (and one past the last).
  function fit() {
    const W = canvas.width;
    const H = canvas.height;
    if (s.image && s.image.width === W && s.image.height === H) return;
    s.image = new ImageData(W, H);
    s.pixels = new Uint32Array(s.image.data.buffer);
    s.sourceCol = Uint16Array.from({ length: W }, (_, c) => Math.floor((c * width) / W));
    s.sourceRow = Uint16Array.from({ length: H }, (_, r) => Math.floor((r * height) / H));
    s.firstCol = Uint32Array.from({ length: width + 1 }, (_, x) => Math.floor((x * W + width - 1) / width));
    s.firstRow = Uint32Array.from({ length: height + 1 }, (_, y) => Math.floor((y * H + height - 1) / height));
  }
  // Paints framebuffer pixels [x, x + w) x [y, y + h).
  s.paint = (x, y, w, h) => {
    fit();
    const W = s.image.width;
    const c0 = s.firstCol[x];
    const c1 = s.firstCol[x + w];
    const r0 = s.firstRow[y];
    const r1 = s.firstRow[y + h];
    if (c1 <= c0 || r1 <= r0) return;
    const { pixels, indices, sourceCol } = s;
    for (let r = r0; r < r1; ++r) {
      const from = s.sourceRow[r] * width;
      const out = r * W;
      // Only the low four bits are a colour, as on the desktop.
      for (let c = c0; c < c1; ++c) pixels[out + c] = colours[indices[from + sourceCol[c]] & 15];
    }
    context.putImageData(s.image, 0, 0, c0, r0, c1 - c0, r1 - r0);
  };
  return s;
}

function openScreen(width, height, palette) {
  screen = createScreen(width, height, palette);
  if (!screen) return false;
  Module.vrtulnikScreen = screen;
  layout();
  screen.paint(0, 0, width, height);
  return true;
}

function drawScreen(heap, indices, x, y, w, h) {
  for (let row = y; row < y + h; ++row) {
    const at = row * screen.width + x;
    screen.indices.set(heap.subarray(indices + at, indices + at + w), at);
  }
  screen.paint(x, y, w, h);
  if (run.firstDrawMs === null) run.firstDrawMs = performance.now();
}

function layout() {
  const ratio = window.devicePixelRatio || 1;
  const r = stage.getBoundingClientRect();
  // The whole device pixels inside the stage (the small slack takes up rounding in the layout).
  const left = Math.ceil(r.left * ratio - 0.01);
  const top = Math.ceil(r.top * ratio - 0.01);
  const right = Math.floor(r.right * ratio + 0.01);
  const bottom = Math.floor(r.bottom * ratio + 0.01);
  const box = pictureBox(Math.max(1, right - left), Math.max(1, bottom - top));
  const x = left + Math.floor((right - left - box.width) / 2);
  const y = top + Math.floor((bottom - top - box.height) / 2);
  canvas.style.left = x / ratio + 'px';
  canvas.style.top = y / ratio + 'px';
  canvas.style.width = box.width / ratio + 'px';
  canvas.style.height = box.height / ratio + 'px';
  run.layout = { ratio, width: box.width, height: box.height, scale: box.scale };
  setBackingStore(box.width, box.height);
  placeEnd();
}

// Where the browser snaps the box a device pixel differently, the backing store follows the box it drew.
function watchDevicePixels() {
  if (typeof ResizeObserver === 'undefined') return;
  const observer = new ResizeObserver((entries) => {
    const entry = entries[entries.length - 1];
    const size = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (size) setBackingStore(size.inlineSize, size.blockSize);
  });
  try {
    observer.observe(canvas, { box: 'device-pixel-content-box' });
  } catch (e) {
    // Without device-pixel boxes, the ratio alone places the canvas.
  }
  new ResizeObserver(layout).observe(stage);
}

// A change of zoom or of screen changes the ratio, which no resize need accompany.
function watchRatio() {
  const query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
  query.addEventListener('change', () => {
    layout();
    watchRatio();
  }, { once: true });
}
