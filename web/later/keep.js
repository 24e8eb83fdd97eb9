// SPDX-License-Identifier: MIT
// The live game kept: the growing recording now and then while it plays (and whenever the page is hidden or
// left), so that a tab closed mid-game leaves an unfinished game, and the whole recording at its end. A
// playback keeps nothing, unless the player took it over; a continued game takes the place of the
// unfinished one it came from. The setting "Keep games" (kept as vrtulnik.keep-games, yes or no, as the
// page's other settings are) turns keeping off; the newest 1,000 games are kept, and never one that stands
// in a table.

const KeepEveryMs = 5000;
const KeepLimit = 1000;
const KeepSetting = 'vrtulnik.keep-games';
// The game this page keeps: its name once taken, the text last kept, and the chain of writes in flight,
// one after another.
const keeping = { name: page.resumeFrom ? page.resumeFrom.name : null, last: '', writes: Promise.resolve() };
if (keeping.name) run.kept = keeping.name;

function keepsGames() {
  try {
    return localStorage.getItem(KeepSetting) !== 'no';
  } catch (e) {
    return true;
  }
}

function setKeepsGames(on) {
  try {
    localStorage.setItem(KeepSetting, on ? 'yes' : 'no');
  } catch (e) {
    // Kept for this visit only: the box says what holds.
  }
}

// The recording as the program holds it now: the whole file once the game is over, else the part written
// so far (whole frames only); null when there is none.
function recordingNow() {
  for (const name of [page.recordFile, page.recordFile + '.part']) {
    try {
      return page.readText(name);
    } catch (e) {
      // Not (or no longer) there.
    }
  }
  return null;
}

// Keeps the recording as it stands, once the one before is written; resolves when it is.
function keepNow() {
  keeping.writes = keeping.writes.then(() => {
    if (!keepsGames()) return;
    const text = recordingNow();
    // A game without a single event yet is a page opened and left: nothing was played.
    if (text === null || text === keeping.last || !/\n[0-9]+ /.test(text)) return;
    // A playback's recording is the game played back, not the player's, until the player takes it over.
    if (page.playback && !/\n# taken-over: /.test(text)) return;
    keeping.last = text;
    const game = readKept(text);
    return hashText(text).then((hash) =>
      keeping.name ? putGame(keeping.name, text, game, hash) : claimName(game.date, text, game, hash).then((name) => {
        keeping.name = name;
        run.kept = name;
      })
    );
  }).catch((e) => console.warn('vrtulnik: the game could not be kept: ' + (e && e.message ? e.message : e)));
  return keeping.writes;
}

// The oldest games beyond the newest KeepLimit go, but none in a table and not the game just kept.
function prune(heads, standing) {
  if (heads.length <= KeepLimit) return Promise.resolve(false);
  const kept = new Set(standing.ranked.map((head) => head.name));
  kept.add(keeping.name);
  const old = heads
    .map((head) => head.name)
    .filter((name) => !kept.has(name))
    .sort()
    .slice(0, heads.length - KeepLimit);
  return old.length ? dropGames(old).then(() => true) : Promise.resolve(false);
}

let keepTimer = 0;
function startKeeping() {
  keepTimer = setInterval(keepNow, KeepEveryMs);
  document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && keepNow());
  window.addEventListener('pagehide', keepNow);
  keepNow();
}

function stopKeeping() {
  clearInterval(keepTimer);
  return keepNow();
}
