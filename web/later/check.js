// SPDX-License-Identifier: MIT
// Verification: each kept game's recording is replayed by the page's own program, a second instance of it
// in a worker (check-worker.js), headless with --check, and what the replay gives is compared with the
// report the recording carries. What a replay gave is kept by the hash of the text it was given, so that
// a table shown again replays only the games it has not seen.

// What one --check line says: { figures, time, frames } for a recording replayed, { figures: null } for one
// whose replay drew no report, { unreadable: why } for one the program could not read; the file's number
// (its name is N.txt) as index.
function readCheckLine(line) {
  let m = /^check: replayed (.*) time=([0-9]+) frames=([0-9]+) (.*?)([0-9]+)\.txt$/.exec(line);
  if (m) return { index: Number(m[5]), replay: { figures: readFigures(m[1]), time: Number(m[2]), frames: Number(m[3]) } };
  m = /^check: no-report (.*?)([0-9]+)\.txt$/.exec(line);
  if (m) return { index: Number(m[2]), replay: { figures: null } };
  m = /^check: unreadable (.*?)([0-9]+)\.txt: (.*)$/.exec(line);
  if (m) return { index: Number(m[2]), replay: { unreadable: m[3] } };
  return null;
}

// Replays the texts in a worker: the replay of each, by its place in texts (missing where the program
// said nothing of it).
function replayInWorker(texts) {
  return new Promise((resolve) => {
    const worker = new Worker('check-worker.js');
    const done = (replays) => {
      worker.terminate();
      resolve(replays);
    };
    worker.onmessage = (event) => {
      const replays = [];
      for (const line of event.data.lines) {
        const read = readCheckLine(line);
        if (read && read.index < texts.length) replays[read.index] = read.replay;
      }
      if (event.data.error) console.warn('vrtulnik: a replay stopped: ' + event.data.error);
      done(replays);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      console.warn('vrtulnik: the replaying worker failed: ' + event.message);
      done([]);
    };
    worker.postMessage({ texts });
  });
}

// How many workers replay at once: the machine's cores but one for the page, four at most.
const replayers = () => Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));

// Replays the heads' games that have no replay kept (heads with their texts read), spread over the
// workers, keeping what each gave; progress(done, of) is told as they come in. Resolves with the replays
// by hash, old and new.
function replayGames(heads, known, progress) {
  const todo = heads.filter((head) => !(head.hash in known) && head.game.readable && !head.game.cut);
  const unique = [...new Map(todo.map((head) => [head.hash, head])).values()];
  if (unique.length === 0) return Promise.resolve(known);
  const count = Math.min(replayers(), unique.length);
  const batches = Array.from({ length: count }, () => []);
  unique.forEach((head, i) => batches[i % count].push(head));
  let done = 0;
  progress(0, unique.length);
  return Promise.all(
    batches.map((batch) =>
      Promise.all(batch.map((head) => gameText(head.name)))
        .then((texts) => replayInWorker(texts.map((text) => text || '')))
        .then((replays) => {
          const found = [];
          batch.forEach((head, i) => {
            if (!replays[i]) return;
            known[head.hash] = replays[i];
            found.push({ hash: head.hash, replay: replays[i] });
          });
          done += batch.length;
          progress(done, unique.length);
          return keepVerdicts(found);
        })
    )
  ).then(() => known);
}

// The replays kept for the heads, by hash.
function knownReplays(heads) {
  return verdictsFor(heads.map((head) => head.hash)).then((found) =>
    Object.fromEntries(Object.entries(found).map(([hash, verdict]) => [hash, verdict.replay]))
  );
}

// A game's standing by what its replay gave (undefined: none ran): verified, or not with why, in the page's
// language.
function judge(game, replay) {
  if (!game.readable) return { verified: false, why: game.error };
  if (game.cut) return { verified: false, why: T('the recording was cut short') };
  if (!game.report) return { verified: false, why: T('the recording has no report') };
  if (!replay) return { verified: false, why: T('the recording could not be replayed here') };
  if (replay.unreadable) return { verified: false, why: replay.unreadable };
  if (!replay.figures) return { verified: false, why: T('the replay gave no report') };
  for (const name of FigureNames)
    if (replay.figures[name] !== game.report[name])
      return { verified: false, why: Tf('%s: the recording says %s, its replay gives %s', name, game.report[name], replay.figures[name]) };
  if (game.daily !== null) {
    const seed = dailySeed(game.daily);
    if (seed === null) return { verified: false, why: Tf('the daily game\'s date %s is no date', game.daily) };
    if (seed !== game.seed) return { verified: false, why: Tf('the seed is not the daily game\'s of %s', game.daily) };
  }
  return { verified: true, why: '' };
}
