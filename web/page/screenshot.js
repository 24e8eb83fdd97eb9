// SPDX-License-Identifier: MIT
// The screenshot: the program's PNG, its image data compressed by the browser, downloaded.

function download(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

const CrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) crc = CrcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

async function throughStream(bytes, stream) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

// The program's PNG keeps its image data in stored (uncompressed) blocks; the file is the same with that
// data compressed by the browser's own deflate: every other chunk as the program wrote it.
async function compressPng(png) {
  if (typeof CompressionStream === 'undefined' || typeof DecompressionStream === 'undefined') return png;
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const before = [];
  const after = [];
  const idat = [];
  for (let at = 8; at + 12 <= png.length; ) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...png.subarray(at + 4, at + 8));
    const chunk = png.subarray(at, at + 12 + length);
    if (type === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
    else (idat.length === 0 ? before : after).push(chunk);
    at += 12 + length;
  }
  const raw = await throughStream(new Blob(idat), new DecompressionStream('deflate'));
  const data = await throughStream(raw, new CompressionStream('deflate'));
  const chunk = new Uint8Array(12 + data.length);
  const out = new DataView(chunk.buffer);
  out.setUint32(0, data.length);
  chunk.set([0x49, 0x44, 0x41, 0x54], 4); // IDAT
  chunk.set(data, 8);
  out.setUint32(8 + data.length, crc32(chunk.subarray(4, 8 + data.length)));
  return new Uint8Array(await new Blob([png.subarray(0, 8), ...before, chunk, ...after]).arrayBuffer());
}

async function saveScreenshot() {
  // Called directly, not through ccall: the game may be asleep in the middle of a pause.
  const written = passString(ShotFile, (path) => Module._vrtulnik_screenshot(path));
  if (!written) return;
  const png = readFile(ShotFile);
  let bytes = png;
  try {
    bytes = await compressPng(png);
  } catch (e) {
    // The uncompressed file is a good PNG too.
  }
  download(bytes, 'vrtulnik.png', 'image/png');
}

function bindScreenshot() {
  screenshotButton.addEventListener('click', () => {
    screenshotButton.blur();
    saveScreenshot();
  });
}
