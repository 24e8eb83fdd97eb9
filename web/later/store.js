// SPDX-License-Identifier: MIT
// The kept games in the site's database (IndexedDB "vrtulnik-games", apart from the page's own "vrtulnik",
// which hands a picked recording to the next page): each game's text under its name ("games"), what the
// table needs of it under the same name ("heads", so that a table of many games never reads their texts),
// and the verdicts by the hash of the text they were given for ("verdicts").

const GamesDatabase = 'vrtulnik-games';
const GameTexts = 'games';
const GameHeads = 'heads';
const Verdicts = 'verdicts';
let opened = null;

function openGames() {
  if (!opened)
    opened = new Promise((resolve, reject) => {
      const opening = indexedDB.open(GamesDatabase, 1);
      opening.onupgradeneeded = () => {
        for (const name of [GameTexts, GameHeads, Verdicts]) opening.result.createObjectStore(name);
      };
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => resolve(opening.result);
    });
  return opened;
}

// One transaction over the stores named; use(stores...) returns what the promise gives once it is
// committed (a request's result, read then).
function inGames(names, mode, use) {
  return openGames().then(
    (db) =>
      new Promise((resolve, reject) => {
        const transaction = db.transaction(names, mode);
        const result = use(...names.map((name) => transaction.objectStore(name)));
        transaction.oncomplete = () => resolve(result instanceof IDBRequest ? result.result : result);
        transaction.onerror = transaction.onabort = () => reject(transaction.error);
      })
  );
}

// The request's result, handed to then within the same transaction.
function requested(request, then) {
  request.onsuccess = () => then(request.result);
}

// The hash a verdict is kept under: SHA-256 of the text where the browser gives it (a secure context),
// else two 32-bit multiplicative hashes of its characters with its length; either names the text exactly
// enough for a cache that is asked again whenever its text changes.
function hashText(text) {
  if (window.crypto && crypto.subtle)
    return crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)).then((digest) =>
      'sha256:' + Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('')
    );
  let a = 0x811c9dc5;
  let b = 0x9747b28c;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 0x01000193);
    b = Math.imul(b ^ c, 0x5bd1e995);
    b ^= b >>> 15;
  }
  return Promise.resolve('mix:' + (a >>> 0).toString(16) + (b >>> 0).toString(16) + ':' + text.length);
}

// Every kept game's head: { name, hash, game (readKept's), kept (ms) }, in name order, which is the order
// of their starts.
function allHeads() {
  return inGames([GameHeads], 'readonly', (heads) => heads.getAll());
}

// The names of every game kept with its text, heads or not.
function allNames() {
  return inGames([GameTexts], 'readonly', (texts) => texts.getAllKeys());
}

function gameText(name) {
  return inGames([GameTexts], 'readonly', (texts) => texts.get(name));
}

// The verdicts kept for the hashes given, by hash (a hash without one is left out).
function verdictsFor(hashes) {
  return inGames([Verdicts], 'readonly', (verdicts) => {
    const found = {};
    for (const hash of new Set(hashes)) requested(verdicts.get(hash), (v) => v && v.hash === hash && (found[hash] = v));
    return found;
  });
}

function keepVerdicts(list) {
  return inGames([Verdicts], 'readwrite', (verdicts) => {
    for (const verdict of list) verdicts.put(verdict, verdict.hash);
  });
}

function dropGames(names) {
  return inGames([GameTexts, GameHeads], 'readwrite', (texts, heads) => {
    for (const name of names) {
      texts.delete(name);
      heads.delete(name);
    }
  });
}

// Puts the game's text and head under name, in one transaction: both or neither.
function putGame(name, text, game, hash) {
  return inGames([GameTexts, GameHeads], 'readwrite', (texts, heads) => {
    texts.put(text, name);
    heads.put({ name, hash, game, kept: Date.now() }, name);
  });
}

// A free name for a game that started at date ("2026-12-31T09:15:02Z"): YYYY-MM-DD_HH-MM-SS.txt, then -2,
// -3 for games that started in the same second. It is taken at once with the game's first text, in the
// same transaction, so that two tabs never keep two games under one name.
function claimName(date, text, game, hash) {
  const stem = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/.test(date)
    ? date.slice(0, 10) + '_' + date.slice(11, 19).replace(/:/g, '-')
    : new Date().toISOString().slice(0, 19).replace('T', '_').replace(/:/g, '-');
  return inGames([GameTexts, GameHeads], 'readwrite', (texts, heads) => {
    const claim = { name: null };
    const tryName = (n) => {
      const name = stem + (n > 1 ? '-' + n : '') + '.txt';
      requested(heads.getKey(name), (key) => {
        if (key !== undefined) return tryName(n + 1);
        claim.name = name;
        texts.put(text, name);
        heads.put({ name, hash, game, kept: Date.now() }, name);
      });
    };
    tryName(1);
    return claim;
  }).then((claim) => claim.name);
}
