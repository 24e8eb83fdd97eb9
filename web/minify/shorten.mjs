// SPDX-License-Identifier: MIT
// Shortens one file of the site, as minify.cmake asks: node shorten.mjs KIND OUT INPUT...
//   loader  the program's loader (vrtulnik.js): compressed and every name of its own shortened
//   page    the page's parts joined in the order given inside one function, in strict mode, then minified
//   script  a script of the site's own (the service worker), minified
//   style   a style sheet: comments and the spaces no rule needs left out
//   html    a page: comments left out, each run of blanks one character
//   json    a JSON file (the manifest) without its blanks
import { readFileSync, writeFileSync } from 'node:fs';
import { minify } from 'terser';

const [kind, out, ...inputs] = process.argv.slice(2);
const read = (file) => readFileSync(file, 'utf8');

// The loader's one direct eval (emscripten_run_script_string, by which the program asks the browser for its
// platform's name) would let the code it runs see every name of the loader, so that no name of the loader
// could be shortened. That code reads only the browser's globals: an indirect eval, run in the global
// scope, is all it needs. The page hands its hooks to the loader as window.Module, which keeps its name.
async function loader(text) {
  const direct = /(^|[^\w$.])eval\(/g;
  const shortened = await minify(text.replace(direct, '$1(0, eval)('), {
    toplevel: true,
    compress: { passes: 2 },
    mangle: { reserved: ['Module'] },
  });
  return shortened.code;
}

async function page(texts) {
  const joined = "(function () {\n'use strict';\n" + texts.join('\n') + '})();\n';
  return (await minify(joined, { compress: { passes: 2 }, mangle: true })).code;
}

async function script(text) {
  return (await minify(text, { toplevel: true, compress: { passes: 2 }, mangle: true })).code;
}

// Safe for the page's sheet: no blank inside a string or a calc() sits beside these characters, and a blank
// before a colon (a descendant's pseudo-class) is kept.
function style(text) {
  return (
    text
      .replace(/\/\*[\s\S]*?\*\//g, '')
      .replace(/\s+/g, ' ')
      .replace(/\s*([{};,>])\s*/g, '$1')
      .replace(/:\s+/g, ':')
      .replace(/;}/g, '}')
      .trim() + '\n'
  );
}

// The page has no <pre>, no <textarea> and no blank-keeping style: a run of blanks shows as one blank
// wherever it is, and a newline is kept where there was one.
function html(text) {
  return (
    text
      .replace(/<!--[\s\S]*?-->\n?/g, '')
      .replace(/\s+/g, (blanks) => (blanks.includes('\n') ? '\n' : ' '))
      .trim() + '\n'
  );
}

const kinds = {
  loader: (texts) => loader(texts[0]),
  page,
  script: (texts) => script(texts[0]),
  style: (texts) => style(texts[0]),
  html: (texts) => html(texts[0]),
  json: (texts) => JSON.stringify(JSON.parse(texts[0])) + '\n',
};

if (!kinds[kind] || !out || inputs.length === 0) {
  console.error('usage: node shorten.mjs ' + Object.keys(kinds).join('|') + ' OUT INPUT...');
  process.exit(2);
}
try {
  writeFileSync(out, await kinds[kind](inputs.map(read)));
} catch (e) {
  console.error('shorten: ' + kind + ' ' + out + ': ' + (e.message || e));
  process.exit(1);
}
