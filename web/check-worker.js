// SPDX-License-Identifier: MIT
// The page's replay program (vrtulnik-check.js), in a worker: it replays the recordings it is given headless,
// with --check, and hands back the lines the program printed, one a recording, and how it ended. The
// page's later parts (web/later/check.js) start one for each batch and end it once it has answered.
// Its names stay inside one function: the program's loader, which runs in the same global scope, has
// short names of its own.
(() => {
'use strict';

const CheckDir = '/check';

self.onmessage = (event) => {
  const texts = event.data.texts;
  const lines = [];
  let answered = false;
  const answer = (result) => {
    if (answered) return;
    answered = true;
    postMessage({ lines, ...result });
  };

  // The program's own functions, as the page calls them: a string or a file's bytes into its memory.
  const passString = (text, use) => {
    const size = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    Module.stringToUTF8(text, pointer, size);
    try {
      return use(pointer);
    } finally {
      Module._free(pointer);
    }
  };
  const putFile = (name, text) => {
    const bytes = new TextEncoder().encode(text);
    const data = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, data);
    try {
      return passString(name, (path) => Module._vrtulnik_put_file(path, data, bytes.length));
    } finally {
      Module._free(data);
    }
  };

  const start = () => {
    passString(CheckDir, (path) => Module._vrtulnik_make_folder(path));
    const argv = ['vrtulnik', '--language=en'];
    texts.forEach((text, i) => {
      const name = CheckDir + '/' + i + '.txt';
      putFile(name, text);
      argv.push('--check', name);
    });
    const table = Module._malloc(4 * (argv.length + 1));
    argv.forEach((arg, i) => {
      const size = Module.lengthBytesUTF8(arg) + 1;
      const text = Module._malloc(size);
      Module.stringToUTF8(arg, text, size);
      Module.HEAPU32[(table >> 2) + i] = text;
    });
    Module.HEAPU32[(table >> 2) + argv.length] = 0;
    Promise.resolve(Module.ccall('main', 'number', ['number', 'number'], [argv.length, table], { async: true })).then(
      (code) => answer({ code }),
      (e) => answer({ error: String(e && e.message ? e.message : e) })
    );
  };

  self.Module = {
    print: (line) => lines.push(line),
    printErr: (line) => console.warn(line),
    onRuntimeInitialized: () => {
      try {
        start();
      } catch (e) {
        answer({ error: String(e && e.message ? e.message : e) });
      }
    },
    onAbort: (what) => answer({ error: 'abort: ' + what }),
  };
  // The loader is the page's: it names the page's document and window as it starts, which a worker has
  // not. A headless run draws nothing and listens to nothing, so it never reaches past these stand-ins.
  self.window = self;
  self.document = {};
  importScripts('vrtulnik-check.js');
};
})();
