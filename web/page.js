// SPDX-License-Identifier: MIT
// The page around the program: reads the address (?seed=N&adapter=vga|ega, and for tools ?script=URL&frames=N),
// starts the program, lays the canvas out in whole device pixels, holds the game while the page is away,
// gives a touch screen its buttons, keeps the player's two settings, plays back a recording the visitor
// chooses or drops on the picture, and offers fullscreen, a screenshot and, at the end, a new game.
// window.vrtulnik shows the run to tools: trace (the trace records so far, parsed), done, exitCode, and in a
// playback playback (position and length in ms of game time, paused, title).
(function () {
  'use strict';

  const GameDir = '/game';
  const ScriptFile = GameDir + '/script.txt';
  const TraceFile = GameDir + '/trace.jsonl';
  const RecordFile = GameDir + '/zaznam.txt';
  const ShotFile = GameDir + '/snimek.png';
  const PlaybackFile = GameDir + '/prehravany-zaznam.txt';
  // A recording chosen on the page travels to the fresh page that plays it in the tab's own storage.
  const PlaybackKey = 'vrtulnik.prehrat';
  // The picture's shape on the screen whatever the adapter: EGA's 350 rows were shown at 4:3 too.
  const PictureWidth = 640;
  const PictureHeight = 480;
  const MaxSeed = 4294967295;
  const MaxFrames = 18446744073709551615n;
  // The driver's buttons and the PC's characters that the touch buttons give.
  const LeftButton = 0;
  const RightButton = 1;
  const EscKey = 27;

  const params = new URLSearchParams(location.search);
  const run = (window.vrtulnik = { trace: [], done: false, exitCode: null, firstDrawMs: null, error: null });

  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
  const hint = document.getElementById('hint');
  const notice = document.getElementById('notice');
  const pauseBox = document.getElementById('pause');
  const fullscreenButton = document.getElementById('fullscreen');
  const screenshotButton = document.getElementById('screenshot');
  const end = document.getElementById('end');

  let scripted = false;
  // The recording this page plays back ({ name, text }), or null.
  let playback = null;
  let started = null; // the start record: the seed and the adapter in use
  let lastError = null; // the program's last line on stderr
  let touchMode = false;

  function say(text, isError) {
    status.textContent = text;
    status.classList.toggle('error', Boolean(isError));
  }

  // ---- The address ----

  // Checks one value of the address; the value to pass on, or null with the reason why not.
  const AddressChecks = {
    seed(value) {
      return /^[0-9]{1,10}$/.test(value) && Number(value) <= MaxSeed ? String(Number(value)) : null;
    },
    adapter(value) {
      return value === 'vga' || value === 'ega' ? value : null;
    },
    frames(value) {
      if (!/^[0-9]{1,20}$/.test(value)) return null;
      const n = BigInt(value);
      return n >= 1n && n <= MaxFrames ? n.toString() : null;
    },
  };
  const AddressRanges = {
    seed: 'cislo od 0 do ' + MaxSeed,
    adapter: 'vga nebo ega',
    frames: 'cislo od 1 vyse',
  };

  // The machine the address asks for, and a Czech line for each value that is ignored.
  function readAddress() {
    const machine = {};
    const ignored = [];
    for (const name of Object.keys(AddressChecks)) {
      if (!params.has(name)) continue;
      const value = params.get(name);
      const checked = AddressChecks[name](value);
      if (checked === null) ignored.push(name + '=' + value + ' neplati (ma byt ' + AddressRanges[name] + ')');
      else machine[name] = checked;
    }
    return { machine, ignored };
  }
  const address = readAddress();

  function showNotice(lines) {
    if (lines.length === 0) return;
    notice.textContent = 'V adrese: ' + lines.join('; ') + '. Plati vychozi hodnota.';
    notice.hidden = false;
  }

  // ---- The player's settings, kept by the browser ----

  const SettingKeys = { pauseWhenAway: 'vrtulnik.pause-when-away', holdClicks: 'vrtulnik.hold-clicks' };
  // As the desktop's: the game waits while the page is away; quick clicks are the player's own business.
  const settings = { pauseWhenAway: true, holdClicks: false };

  function loadSettings() {
    try {
      for (const [name, key] of Object.entries(SettingKeys)) {
        const value = localStorage.getItem(key);
        if (value === 'true' || value === 'false') settings[name] = value === 'true';
      }
    } catch (e) {
      // Storage refused (a private window, say): the defaults hold for this visit.
    }
  }

  function saveSetting(name, value) {
    settings[name] = value;
    try {
      localStorage.setItem(SettingKeys[name], String(value));
    } catch (e) {
      // Kept for this visit only.
    }
  }

  function bindSettingToggles() {
    for (const name of Object.keys(SettingKeys)) {
      const box = document.getElementById('setting-' + name);
      box.checked = settings[name];
      box.addEventListener('change', () => {
        saveSetting(name, box.checked);
        box.blur(); // Space belongs to the game
      });
    }
  }

  // ---- Layout: whole device pixels ----

  // The canvas's backing store is its box in device pixels, one for one, so that the browser never scales the
  // picture: the host paints each framebuffer pixel as a block of whole device pixels. The box is the largest
  // whole multiple of 640x480 that fits the stage, centred on whole device pixels with black bars; only where
  // not even 640x480 fits it is the largest 4:3 box. EGA's 350 rows fill the same 4:3 box: whole columns,
  // rows of two neighbouring heights.
  function pictureBox(availableWidth, availableHeight) {
    const scale = Math.floor(Math.min(availableWidth / PictureWidth, availableHeight / PictureHeight));
    if (scale >= 1) return { width: PictureWidth * scale, height: PictureHeight * scale, scale };
    const width = Math.max(4, Math.min(availableWidth, Math.floor((availableHeight * 4) / 3)));
    return { width, height: Math.floor((width * 3) / 4), scale: null };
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

  // ---- Fullscreen, the pointer, the hint ----

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  function bindFullscreen() {
    fullscreenButton.addEventListener('click', () => {
      fullscreenButton.blur(); // Space and Enter belong to the game, not to the button
      toggleFullscreen();
    });
    document.addEventListener('fullscreenchange', () => {
      fullscreenButton.textContent = document.fullscreenElement ? 'Zpet z cele obrazovky' : 'Cela obrazovka';
      layout();
    });
    // Alt+Enter toggles fullscreen, as in the desktop window; the game never sees it.
    window.addEventListener(
      'keydown',
      (event) => {
        if (event.altKey && event.key === 'Enter') {
          event.preventDefault();
          event.stopImmediatePropagation();
          toggleFullscreen();
        }
      },
      true
    );
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  function showPointerHint() {
    if (scripted || playback || run.done) return;
    if (touchMode) hint.textContent = 'Prst na obrazu vede vrtulnik; Bomba a Strela strileji, Konec ukonci hru.';
    else
      hint.textContent =
        document.pointerLockElement === canvas
          ? 'Mys je zachycena: prvni Esc ji uvolni, hru ukonci az dalsi Esc.'
          : 'Kliknutim do obrazu se mys zachyti. Zachycenou mys uvolni prvni Esc, hru ukonci az dalsi Esc.';
  }

  // ---- Away: the game waits while the page is hidden or another window has the focus ----

  const away = { hidden: document.visibilityState === 'hidden', focused: document.hasFocus(), since: null };
  // A page that never had the focus (opened by a tool, say) has no player to wait for, unless it is hidden.
  let hadFocus = away.focused;

  function noteAway() {
    const isAway = away.hidden || (hadFocus && !away.focused);
    if (isAway && away.since === null) away.since = performance.now();
    else if (!isAway) away.since = null;
  }

  function watchAway() {
    document.addEventListener('visibilitychange', () => {
      away.hidden = document.visibilityState === 'hidden';
      noteAway();
    });
    window.addEventListener('blur', () => {
      away.focused = false;
      noteAway();
    });
    window.addEventListener('focus', () => {
      away.focused = hadFocus = true;
      noteAway();
    });
  }

  // The page clock (performance.now, the program's clock too) since which the game is to wait, or -1.
  function awaySince() {
    return settings.pauseWhenAway && away.since !== null ? away.since : -1;
  }

  // What the host asks of the page (the numbers are the host's).
  function pageState(what) {
    switch (what) {
      case 0:
        return awaySince();
      case 1:
        return settings.holdClicks ? 1 : 0;
      case 2:
      case 3:
        showHold(what === 2);
        return 0;
      default:
        return -1;
    }
  }

  function showHold(held) {
    pauseBox.hidden = !held;
    if (held) say('Pauza: hra pocka, az se na stranku vratis.');
    else if (started) sayGame(started);
  }

  // ---- Touch ----

  function enterTouchMode() {
    if (touchMode) return;
    touchMode = true;
    document.body.classList.add('touch');
    document.getElementById('touch').hidden = false;
    showPointerHint();
    layout();
  }

  function touchProgram() {
    return window.Module && Module._vrtulnik_touch_point ? Module : null;
  }

  // A finger on the picture puts the pointer under it, and a drag takes it along; the page neither scrolls
  // nor zooms, and no mouse event follows (so no pointer lock and no click).
  function bindTouchCanvas() {
    let finger = null;
    const follow = (event) => {
      const program = touchProgram();
      if (program) program._vrtulnik_touch_point(event.clientX, event.clientY);
    };
    canvas.addEventListener('pointerdown', (event) => {
      if (event.pointerType !== 'touch') return;
      event.preventDefault();
      enterTouchMode();
      finger = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
      follow(event);
    });
    canvas.addEventListener('pointermove', (event) => {
      if (event.pointerId === finger) follow(event);
    });
    for (const type of ['pointerup', 'pointercancel']) {
      canvas.addEventListener(type, (event) => {
        if (event.pointerId === finger) finger = null;
      });
    }
  }

  // A button held down holds the game's button down; a key button types its key once a press.
  function bindTouchButton(element, press, release) {
    let pointer = null;
    const let_go = (event) => {
      if (event.pointerId !== pointer) return;
      pointer = null;
      element.classList.remove('pressed');
      if (release) release();
    };
    element.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (pointer !== null) return;
      pointer = event.pointerId;
      element.setPointerCapture(event.pointerId);
      element.classList.add('pressed');
      if (event.pointerType === 'touch') enterTouchMode();
      press();
    });
    element.addEventListener('pointerup', let_go);
    element.addEventListener('pointercancel', let_go);
    element.addEventListener('lostpointercapture', let_go);
    element.addEventListener('contextmenu', (event) => event.preventDefault());
    // Keys go to the game, not to the button.
    element.addEventListener('focus', () => element.blur());
  }

  function bindTouchButtons() {
    const button = (id, driverButton) =>
      bindTouchButton(
        document.getElementById(id),
        () => touchProgram() && Module._vrtulnik_touch_button(driverButton, 1),
        () => touchProgram() && Module._vrtulnik_touch_button(driverButton, 0)
      );
    const key = (id, code) =>
      bindTouchButton(document.getElementById(id), () => touchProgram() && Module._vrtulnik_touch_key(code));
    button('touch-bomb', LeftButton);
    button('touch-shot', RightButton);
    key('touch-faster', 'a'.charCodeAt(0));
    key('touch-slower', 'z'.charCodeAt(0));
    key('touch-end', EscKey);
  }

  // A touch screen shows its buttons from the start; a finger anywhere shows them later too.
  function touchScreen() {
    return (navigator.maxTouchPoints || 0) > 0 || matchMedia('(pointer: coarse)').matches;
  }

  // ---- Screenshot ----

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

  function passString(text, use) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    Module.stringToUTF8(text, pointer, size);
    try {
      return use(pointer);
    } finally {
      Module._free(pointer);
    }
  }

  async function saveScreenshot() {
    // Called directly, not through ccall: the game may be asleep in the middle of a pause.
    const written = passString(ShotFile, (path) => Module._vrtulnik_screenshot(path));
    if (!written) return;
    const png = Module.FS.readFile(ShotFile);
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

  // ---- The end ----

  function gameAddress(seed) {
    const next = new URLSearchParams();
    if (seed !== undefined) next.set('seed', seed);
    const adapter = started ? started.adapter : address.machine.adapter;
    if (adapter) next.set('adapter', adapter);
    const query = next.toString();
    return query ? '?' + query : location.pathname;
  }

  function sayGame(record) {
    const name = record.adapter === 'ega' ? 'EGA 640x350' : 'VGA 640x480';
    const what = scripted ? 'Skript na virtualnich hodinach' : playback ? 'Zaznam ' + playback.name : 'Hra';
    say(what + ' - seminko ' + record.seed + ' - ' + name);
  }

  function onRecord(record) {
    if (record.event === 'start') {
      started = record;
      sayGame(record);
      screenshotButton.disabled = false;
    } else if (record.event === 'report') {
      say(touchMode ? 'Konec: stiskni tlacitko.' : 'Konec: stiskni klavesu.');
    }
  }

  function readTrace() {
    try {
      const text = Module.FS.readFile(TraceFile, { encoding: 'utf8' });
      return text.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
    } catch (e) {
      return null;
    }
  }

  function offerRecording() {
    try {
      const record = Module.FS.readFile(RecordFile, { encoding: 'utf8' });
      const link = document.getElementById('record');
      link.href = URL.createObjectURL(new Blob([record], { type: 'text/plain' }));
      link.hidden = false;
    } catch (e) {
      // A scripted game records nothing.
    }
  }

  // What the end box says: text in Czech, and the program's own line, if any, as the detail.
  function endMessage(code, error) {
    if (playback && code === 2 && !started) return { text: 'Zaznam nelze prehrat: ' + playbackError(lastError), detail: null };
    if (error !== undefined && !started) return { text: 'Skript se nepodarilo nacist.', detail: String(error) };
    if (error !== undefined) return { text: 'Program skoncil chybou.', detail: String(error) };
    if (code === 2 && !started) return { text: 'Skript nelze prehrat: je v nem chyba.', detail: lastError };
    if (code !== 0) return { text: 'Program skoncil s kodem ' + code + '.', detail: lastError };
    return { text: scripted ? 'Skript dobehl.' : playback ? 'Zaznam dobehl.' : 'Hra skoncila.', detail: null };
  }

  // The program's line about the recording, naming the visitor's file rather than the page's copy of it.
  function playbackError(line) {
    const text = String(line || 'neznama chyba').replace(/^vrtulnik: /, '');
    return text.split(PlaybackFile).join(playback.name);
  }

  function finish(code, error) {
    // The committed file is the whole trace, its exit record included.
    const whole = error === undefined ? readTrace() : null;
    if (whole && whole.length >= run.trace.length) run.trace.splice(0, run.trace.length, ...whole);
    run.exitCode = code;
    run.error = error === undefined ? null : String(error);
    run.done = true;
    canvas.classList.add('ended');
    pauseBox.hidden = true;
    const message = endMessage(code, error);
    document.getElementById('end-text').textContent = message.text;
    const detail = document.getElementById('end-detail');
    detail.textContent = message.detail || '';
    detail.hidden = !message.detail;
    say(message.text, error !== undefined || code !== 0);
    document.getElementById('again').href = gameAddress();
    // The same game again only where one ran.
    const same = document.getElementById('same');
    same.hidden = !started;
    if (started) same.href = gameAddress(started.seed);
    hint.textContent = started
      ? 'Novou hru nabizi tlacitko Hrat znovu; zaznam hry lze prehrat i v programu vrtulnik.'
      : 'Novou hru nabizi tlacitko Hrat znovu.';
    if (typeof Module !== 'undefined') offerRecording();
    // Not focused: a key still pressed after the report must not start a new game by itself.
    end.hidden = false;
  }

  // ---- The program ----

  function commandLine() {
    const args = [];
    // A recording plays with its own seed and adapter, whatever the address says.
    if (!playback) for (const [name, value] of Object.entries(address.machine)) args.push('--' + name + '=' + value);
    if (scripted) args.push('--headless', '--script=' + ScriptFile);
    else if (playback) args.push('--script=' + PlaybackFile);
    else args.push('--record=' + RecordFile);
    args.push('--trace=' + TraceFile);
    return args;
  }

  // main runs through ccall so that its own return value, after all its pauses, comes back as the exit code.
  function startProgram(scriptText) {
    const FS = Module.FS;
    FS.mkdir(GameDir);
    if (scriptText !== null) FS.writeFile(ScriptFile, scriptText);
    if (playback) FS.writeFile(PlaybackFile, playback.text);
    // A recording made here names the page it came from.
    if (Module._vrtulnik_set_address) passString(location.href, (text) => Module._vrtulnik_set_address(text));
    const argv = ['vrtulnik'].concat(commandLine());
    const table = Module._malloc(4 * (argv.length + 1));
    argv.forEach((arg, i) => {
      const size = Module.lengthBytesUTF8(arg) + 1;
      const text = Module._malloc(size);
      Module.stringToUTF8(arg, text, size);
      Module.HEAPU32[(table >> 2) + i] = text;
    });
    Module.HEAPU32[(table >> 2) + argv.length] = 0;
    let result;
    try {
      result = Module.ccall('main', 'number', ['number', 'number'], [argv.length, table], { async: true });
    } catch (e) {
      finish(null, e);
      return;
    }
    Promise.resolve(result).then(
      (code) => finish(code),
      (e) => finish(null, e)
    );
  }

  function loadProgram(scriptText) {
    window.Module = {
      print: (line) => console.log(line),
      printErr: (line) => {
        console.warn(line);
        lastError = line;
      },
      onTraceRecord: (text) => {
        const record = JSON.parse(text);
        run.trace.push(record);
        onRecord(record);
      },
      openScreen,
      drawScreen,
      pageState,
      onPlayback: showPlayback,
      onRuntimeInitialized: () => startProgram(scriptText),
      onAbort: (what) => {
        if (!run.done) finish(null, 'abort: ' + what);
      },
    };
    const program = document.createElement('script');
    program.src = 'vrtulnik.js';
    program.onerror = () => {
      say('Program vrtulnik.js se nepodarilo nahrat.', true);
      finish(null, 'vrtulnik.js');
    };
    document.body.appendChild(program);
  }

  // The script of a scripted game, from the page's own server; a failure ends the page with a Czech line.
  function fetchScript(scriptUrl) {
    hint.textContent = 'Prehrava se skript ' + scriptUrl + '; vstup z mysi a klavesnice se nebere.';
    const url = new URL(scriptUrl, location.href);
    if (url.origin !== location.origin) {
      finish(null, 'Skript musi byt ze stejneho serveru jako stranka: ' + scriptUrl);
      return;
    }
    fetch(url)
      .then((response) => {
        if (!response.ok) throw new Error(scriptUrl + ': ' + response.status + ' ' + response.statusText);
        return response.text();
      })
      .then(loadProgram, (e) => finish(null, e.message || e));
  }

  // ---- Playing a recording ----

  // The playback's keys are the host's; the slider and the line beside it show where it stands.
  const seekSlider = document.getElementById('seek');
  let sliding = false;

  function showPlayback(position, length, paused, title) {
    run.playback = { position, length, paused, title };
    document.title = 'Vrtulnik - ' + title;
    document.getElementById('playback-text').textContent = title;
    seekSlider.max = String(length);
    if (!sliding) seekSlider.value = String(position);
  }

  function bindSlider() {
    seekSlider.addEventListener('input', () => {
      sliding = true;
    });
    // The seek happens where the slider is let go.
    seekSlider.addEventListener('change', () => {
      sliding = false;
      if (window.Module && Module._vrtulnik_playback_seek) Module._vrtulnik_playback_seek(Number(seekSlider.value));
      seekSlider.blur(); // the arrows and Space belong to the playback
    });
  }

  function refuseRecording(text) {
    notice.textContent = 'Zaznam nelze prehrat: ' + text;
    notice.hidden = false;
  }

  // A chosen recording is played by a fresh page: whatever runs now ends, and the playback starts from a
  // clean program with the recording's own seed and adapter.
  function playRecording(file) {
    file.text().then(
      (text) => {
        try {
          sessionStorage.setItem(PlaybackKey, JSON.stringify({ name: file.name, text }));
        } catch (e) {
          refuseRecording('prohlizec ho nedokaze predat (' + file.name + ' je prilis velky?).');
          return;
        }
        location.assign(location.pathname);
      },
      () => refuseRecording(file.name + ' nelze precist.')
    );
  }

  // The recording a page before this one handed over, taken once: a reload is a new game again.
  function takeRecording() {
    try {
      const item = sessionStorage.getItem(PlaybackKey);
      sessionStorage.removeItem(PlaybackKey);
      const value = item === null ? null : JSON.parse(item);
      return value && typeof value.name === 'string' && typeof value.text === 'string' ? value : null;
    } catch (e) {
      return null;
    }
  }

  function bindRecordingChoice() {
    const input = document.getElementById('recording-file');
    const button = document.getElementById('choose-recording');
    button.addEventListener('click', () => {
      button.blur();
      input.click();
    });
    input.addEventListener('change', () => {
      if (input.files.length === 1) playRecording(input.files[0]);
      input.value = '';
    });
    const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
    stage.addEventListener('dragover', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      stage.classList.add('dropping');
    });
    stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
    stage.addEventListener('drop', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      stage.classList.remove('dropping');
      const files = event.dataTransfer.files;
      if (files.length === 1) playRecording(files[0]);
      else refuseRecording('pretahni jen jeden soubor.');
    });
  }

  // Offline, once loaded: the service worker keeps the site's files (a secure context only).
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }

  bindFullscreen();
  bindScreenshot();
  bindTouchCanvas();
  bindTouchButtons();
  watchAway();
  watchDevicePixels();
  watchRatio();
  window.addEventListener('resize', layout);
  document.addEventListener('pointerlockchange', showPointerHint);
  showNotice(address.ignored);
  bindSlider();
  bindRecordingChoice();
  const scriptUrl = params.get('script');
  scripted = scriptUrl !== null;
  playback = scripted ? null : takeRecording();
  if (playback) {
    // A playback, like a scripted game, reads none of the player's settings, and the game sees no input.
    document.getElementById('settings').hidden = true;
    document.getElementById('playback').hidden = false;
    hint.textContent =
      'Prehrava se zaznam: mezernik pauza, + a - rychlost, sipky o 10 s, PgUp a PgDn o 60 s, Home na zacatek.';
  } else if (!scripted) {
    // Scripted runs, like headless ones, never read the player's settings.
    loadSettings();
    bindSettingToggles();
    if (touchScreen()) enterTouchMode();
  } else {
    document.getElementById('settings').hidden = true;
  }
  layout();
  showPointerHint();
  registerWorker();
  if (scripted) fetchScript(scriptUrl);
  else loadProgram(null);
})();
