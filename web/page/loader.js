// SPDX-License-Identifier: MIT
// The program: its command line, its script fetched for a scripted game, vrtulnik.js loaded with the page's
// hooks, main started; the service worker registered.

function onRecord(record) {
  if (record.event === 'start') {
    started = record;
    sayGame(record);
    screenshotButton.disabled = false;
  } else if (record.event === 'report') {
    say(touchMode ? T('End: press a button.') : T('End: press a key.'));
  } else if (record.event === 'frame') {
    loadLater();
  }
}

// The parts a first visit need not wait for (the kept games, the hall of fame: later.js) come after the
// first frame, and reach the page only through window.vrtulnikPage. A scripted game has no use for them.
let laterAsked = false;
function loadLater() {
  if (laterAsked || scripted) return;
  laterAsked = true;
  window.vrtulnikPage = {
    language: () => pageLanguage,
    playback,
    resumeFrom,
    recordFile: RecordFile,
    readText,
    play: playRecording,
  };
  const part = document.createElement('script');
  part.src = 'later.js';
  document.body.appendChild(part);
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

// The program's files, held in its memory: a name's bytes put there, or taken from there (an error when no
// file has the name).
function putFile(name, text) {
  const bytes = new TextEncoder().encode(text);
  const data = Module._malloc(bytes.length + 1);
  Module.HEAPU8.set(bytes, data);
  try {
    if (!passString(name, (path) => Module._vrtulnik_put_file(path, data, bytes.length)))
      throw new Error(name + ': cannot write');
  } finally {
    Module._free(data);
  }
}

// Adds bytes at the end of the file name (which must be there).
function appendFile(name, bytes) {
  const data = Module._malloc(bytes.length + 1);
  Module.HEAPU8.set(bytes, data);
  try {
    if (!passString(name, (path) => Module._vrtulnik_append_file(path, data, bytes.length)))
      throw new Error(name + ': cannot write');
  } finally {
    Module._free(data);
  }
}

// The pieces a recording is read in: a file of any size never stands whole in one string or buffer of the
// page, only in the program's file.
const RecordingPiece = 4 << 20;

function putRecording(file) {
  const name = (playback || resumeFrom).name;
  if (!(file instanceof Blob)) return Promise.reject(new Error(Tf('%s: the page before did not hand the file over', name)));
  putFile(PlaybackFile, '');
  const next = (at) =>
    at >= file.size
      ? Promise.resolve()
      : file
          .slice(at, at + RecordingPiece)
          .arrayBuffer()
          .then((piece) => {
            appendFile(PlaybackFile, new Uint8Array(piece));
            return next(at + RecordingPiece);
          });
  return next(0);
}

function readFile(name) {
  return passString(name, (path) => {
    const size = Module._vrtulnik_file_size(path);
    if (size < 0) throw new Error(name + ': no such file');
    const data = Module._vrtulnik_file_data(path);
    return Module.HEAPU8.slice(data, data + size);
  });
}

function readText(name) {
  return new TextDecoder().decode(readFile(name));
}

function commandLine() {
  const args = [];
  // A recording plays, or goes on, with its own seed and adapter, whatever the address says; the daily game
  // has the day's seed (and a script none: the program refuses the two together).
  const daily = params.has('daily');
  if (!playback && !resumeFrom)
    for (const [name, value] of Object.entries(address.machine)) if (!daily || name !== 'seed') args.push('--' + name + '=' + value);
  if (scripted) args.push('--headless', '--script=' + ScriptFile);
  else if (playback) args.push('--script=' + PlaybackFile);
  else {
    if (resumeFrom) args.push('--resume-from=' + PlaybackFile);
    else if (daily) args.push('--daily');
    args.push('--record=' + RecordFile);
  }
  args.push('--trace=' + TraceFile);
  // The program's own lines (a recording's fault, a playback's title) in the page's language.
  args.push('--language=' + pageLanguage);
  return args;
}

// The program's files first: a recording to play is read from its file in pieces, then main starts.
function startProgram(scriptText) {
  if (!passString(GameDir, (path) => Module._vrtulnik_make_folder(path))) throw new Error(GameDir + ': cannot make');
  if (scriptText !== null) putFile(ScriptFile, scriptText);
  const source = playback || resumeFrom;
  if (!source) {
    runMain();
    return;
  }
  (source.url ? fetchRecording(source.url) : takeRecordingFile())
    .then(putRecording)
    .then(runMain, (e) => {
      refuseRecording(Tf('%s cannot be read.', source.name));
      finish(null, e.message || String(e));
    });
}

// main runs through ccall so that its own return value, after all its pauses, comes back as the exit code.
function runMain() {
  // A recording made here names the page it came from.
  if (Module._vrtulnik_set_address) passString(location.href, (text) => Module._vrtulnik_set_address(text));
  // Only the tests set this: their checks of the page's mechanics play faster than the real clock.
  if (window.vrtulnikTestClockRate) Module._vrtulnik_set_test_clock_rate(window.vrtulnikTestClockRate | 0);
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
      const record = parseRecord(text);
      run.trace.push(record);
      onRecord(record);
    },
    openScreen,
    drawScreen,
    pageState,
    onPlayback: showPlayback,
    onRunEnded: (code) => settle(code),
    onRuntimeInitialized: () => startProgram(scriptText),
    onAbort: (what) => {
      if (!run.done) finish(null, 'abort: ' + what);
    },
  };
  const program = document.createElement('script');
  program.src = 'vrtulnik.js';
  program.onerror = () => {
    say(T('The program vrtulnik.js could not be loaded.'), true);
    finish(null, 'vrtulnik.js');
  };
  document.body.appendChild(program);
}

// The script of a scripted game, from the page's own server; a failure ends the page with a line saying so.
function fetchScript(scriptUrl) {
  hint.textContent = Tf('Playing the script %s; the mouse and keyboard are not taken.', scriptUrl);
  fetchSame(scriptUrl)
    .then((response) => response.text())
    .then(loadProgram, (e) => finish(null, e.message || e));
}

// The recording the address names (?play=URL), from the page's own server, as a picked file plays.
const fetchRecording = (playUrl) => fetchSame(playUrl).then((response) => response.blob());

// A file of the page's own server; a failure names it.
function fetchSame(fileUrl) {
  const url = new URL(fileUrl, location.href);
  if (url.origin !== location.origin)
    return Promise.reject(new Error(Tf('The script must come from the same server as the page: %s', fileUrl)));
  return fetch(url).then((response) => {
    if (!response.ok) throw new Error(fileUrl + ': ' + response.status + ' ' + response.statusText);
    return response;
  });
}

// Offline, once loaded: the service worker keeps the site's files (a secure context only).
function registerWorker() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
}
