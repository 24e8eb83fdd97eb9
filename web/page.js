// SPDX-License-Identifier: MIT
// The page around the program: reads the address (?seed=N&adapter=vga|ega, and for tools ?script=URL&frames=N),
// starts the program, lays the canvas out, and offers fullscreen, a screenshot and, at the end, a new game.
// window.vrtulnik shows the run to tools: trace (the trace records so far, parsed), done, exitCode.
(function () {
  'use strict';

  const GameDir = '/game';
  const ScriptFile = GameDir + '/script.txt';
  const TraceFile = GameDir + '/trace.jsonl';
  const RecordFile = GameDir + '/zaznam.txt';
  const ShotFile = GameDir + '/snimek.png';

  const params = new URLSearchParams(location.search);
  const run = (window.vrtulnik = { trace: [], done: false, exitCode: null, firstDrawMs: null, error: null });

  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
  const hint = document.getElementById('hint');
  const fullscreenButton = document.getElementById('fullscreen');
  const screenshotButton = document.getElementById('screenshot');
  const end = document.getElementById('end');

  let scripted = false;
  let started = null; // the start record: the seed and the adapter in use

  function say(text, isError) {
    status.textContent = text;
    status.classList.toggle('error', Boolean(isError));
  }

  // The picture is shown at 4:3 whatever its rows, as the monitors of the day did, as large as the stage allows.
  function layout() {
    const width = stage.clientWidth;
    const height = stage.clientHeight;
    const w = Math.max(1, Math.floor(Math.min(width, (height * 4) / 3)));
    canvas.style.width = w + 'px';
    canvas.style.height = Math.floor((w * 3) / 4) + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? 'Zpet z cele obrazovky' : 'Cela obrazovka';
    layout();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  fullscreenButton.addEventListener('click', () => {
    fullscreenButton.blur(); // Space and Enter belong to the game, not to the button
    toggleFullscreen();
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

  function showPointerHint() {
    if (scripted) return;
    hint.textContent =
      document.pointerLockElement === canvas
        ? 'Mys je zachycena: prvni Esc ji uvolni, hru ukonci az dalsi Esc.'
        : 'Kliknutim do obrazu se mys zachyti. Zachycenou mys uvolni prvni Esc, hru ukonci az dalsi Esc.';
  }
  document.addEventListener('pointerlockchange', showPointerHint);

  function download(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  screenshotButton.addEventListener('click', () => {
    screenshotButton.blur();
    // Called directly, not through ccall: the game may be asleep in the middle of a pause.
    const size = Module.lengthBytesUTF8(ShotFile) + 1;
    const path = Module._malloc(size);
    Module.stringToUTF8(ShotFile, path, size);
    const written = Module._vrtulnik_screenshot(path);
    Module._free(path);
    if (written) download(Module.FS.readFile(ShotFile), 'vrtulnik.png', 'image/png');
  });

  function gameAddress(seed) {
    const next = new URLSearchParams();
    if (seed !== undefined) next.set('seed', seed);
    if (started) next.set('adapter', started.adapter);
    else if (params.has('adapter')) next.set('adapter', params.get('adapter'));
    return '?' + next.toString();
  }

  function onRecord(record) {
    if (record.event === 'start') {
      started = record;
      const name = record.adapter === 'ega' ? 'EGA 640x350' : 'VGA 640x480';
      say((scripted ? 'Skript na virtualnich hodinach' : 'Hra') + ' - seminko ' + record.seed + ' - ' + name);
      screenshotButton.disabled = false;
    } else if (record.event === 'report') {
      say('Konec: stiskni klavesu.');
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

  function finish(code, error) {
    // The committed file is the whole trace, its exit record included.
    const whole = error === undefined ? readTrace() : null;
    if (whole && whole.length >= run.trace.length) run.trace.splice(0, run.trace.length, ...whole);
    run.exitCode = code;
    run.error = error === undefined ? null : String(error);
    run.done = true;
    canvas.classList.add('ended');
    document.getElementById('again').href = gameAddress();
    document.getElementById('same').href = started ? gameAddress(started.seed) : gameAddress();
    const endText = document.getElementById('end-text');
    if (error !== undefined) {
      endText.textContent = 'Program skoncil chybou.';
      say(run.error, true);
    } else if (code !== 0) {
      endText.textContent = 'Program skoncil s kodem ' + code + '.';
    } else {
      endText.textContent = 'Hra skoncila.';
      say(scripted ? 'Skript dobehl.' : 'Hra skoncila.');
    }
    hint.textContent = 'Novou hru nabizi tlacitko Hrat znovu; zaznam hry lze prehrat i v programu vrtulnik.';
    try {
      const record = Module.FS.readFile(RecordFile, { encoding: 'utf8' });
      const link = document.getElementById('record');
      link.href = URL.createObjectURL(new Blob([record], { type: 'text/plain' }));
      link.hidden = false;
    } catch (e) {
      // A scripted game or a bad address records nothing.
    }
    // Not focused: a key still pressed after the report must not start a new game by itself.
    end.hidden = false;
  }

  function commandLine() {
    const args = [];
    for (const name of ['seed', 'adapter', 'frames']) {
      if (params.has(name)) args.push('--' + name + '=' + params.get(name));
    }
    if (scripted) args.push('--headless', '--script=' + ScriptFile);
    else args.push('--record=' + RecordFile);
    args.push('--trace=' + TraceFile);
    return args;
  }

  // main runs through ccall so that its own return value, after all its pauses, comes back as the exit code.
  function startProgram(scriptText) {
    const FS = Module.FS;
    FS.mkdir(GameDir);
    if (scriptText !== null) FS.writeFile(ScriptFile, scriptText);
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
        say(line, true);
      },
      onTraceRecord: (text) => {
        const record = JSON.parse(text);
        run.trace.push(record);
        onRecord(record);
      },
      onScreenOpen: () => layout(),
      onScreenDraw: () => {
        if (run.firstDrawMs === null) run.firstDrawMs = performance.now();
      },
      onScreenClose: () => {},
      onRuntimeInitialized: () => startProgram(scriptText),
      onAbort: (what) => {
        if (!run.done) finish(null, 'abort: ' + what);
      },
    };
    const program = document.createElement('script');
    program.src = 'vrtulnik.js';
    program.onerror = () => say('Program vrtulnik.js se nepodarilo nahrat.', true);
    document.body.appendChild(program);
  }

  layout();
  showPointerHint();
  const scriptUrl = params.get('script');
  if (scriptUrl === null) {
    loadProgram(null);
  } else {
    scripted = true;
    hint.textContent = 'Prehrava se skript ' + scriptUrl + '; vstup z mysi a klavesnice se nebere.';
    const url = new URL(scriptUrl, location.href);
    if (url.origin !== location.origin) {
      say('Skript musi byt ze stejneho serveru jako stranka: ' + scriptUrl, true);
      finish(null, 'script from another origin: ' + scriptUrl);
    } else {
      fetch(url)
        .then((response) => {
          if (!response.ok) throw new Error(scriptUrl + ': ' + response.status + ' ' + response.statusText);
          return response.text();
        })
        .then(loadProgram, (e) => {
          say(String(e.message || e), true);
          finish(null, e.message || e);
        });
    }
  }
})();
