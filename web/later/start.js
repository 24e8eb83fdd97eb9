// SPDX-License-Identifier: MIT
// The later parts' start, the last: the hall of fame put below the game and filled in, the live game kept,
// and the page's end handed over (window.vrtulnikLater.ended), at once if the game is over already.

let currentHeads = [];
let showing = Promise.resolve();
const SayProgressAfterMs = 1000;

// A game kept without its head (the head's write lost, or a file put there by hand) gets one from its text.
function headsWithRepairs() {
  return Promise.all([allHeads(), allNames()]).then(([heads, names]) => {
    const known = new Set(heads.map((head) => head.name));
    const missing = names.filter((name) => !known.has(name));
    if (missing.length === 0) return heads;
    return Promise.all(
      missing.map((name) =>
        gameText(name).then((text) => {
          const body = typeof text === 'string' ? text : '';
          return hashText(body).then((hash) => putGame(name, body, readKept(body), hash));
        })
      )
    ).then(allHeads);
  });
}

// Reads the heads, replays what has no replay kept, and shows the tables; resolves with them.
function refresh() {
  showing = showing.then(() =>
    headsWithRepairs()
      .then((heads) => {
        currentHeads = heads;
        return knownReplays(heads).then((known) => {
          showFame(standings(heads, known));
          const began = Date.now();
          return replayGames(heads, known, (done, of) => {
            fameStatus.textContent = done < of && Date.now() - began >= SayProgressAfterMs ? Tf('verifying %s of %s recordings', done, of) : '';
          });
        });
      })
      .then((replays) => {
        fameStatus.textContent = '';
        const all = standings(currentHeads, replays);
        showFame(all);
        run.fameReady = true;
        return all;
      })
      .catch((e) => {
        fameStatus.textContent = T('The kept games cannot be read here (has the browser no database?).');
        console.warn('vrtulnik: ' + (e && e.message ? e.message : e));
        return null;
      })
  );
  return showing;
}

let ended = false;
function onEnded() {
  if (ended) return;
  ended = true;
  run.fameReady = false;
  stopKeeping()
    .then(refresh)
    .then((all) => {
      if (!all) return;
      showPlace(all);
      return prune(currentHeads, all).then((pruned) => pruned && refresh());
    })
    .then(() => {
      run.fameReady = true;
    });
}

// A playback taken over (T, or the button "Take over") goes on as a live game: the page shows the game's
// controls in place of the playback's, and keeps the game from then on. The program tells of it through
// Module.onLive, which is read when it happens.
function wentLive() {
  run.live = true;
  // The frames traced so far are the recording's: the player's come after them.
  run.liveAfter = run.trace.filter((record) => record.event === 'frame').length;
  document.body.classList.remove('playing');
  for (const id of ['playback', 'playback-keys']) document.getElementById(id).hidden = true;
  document.getElementById('game-keys').hidden = false;
  if (document.body.classList.contains('touch')) document.getElementById('touch').hidden = false;
}
if (window.Module) Module.onLive = wentLive;

const styleSheet = element('style', '', FameStyle);
document.head.appendChild(styleSheet);
fame.append(saying(element('h2'), () => T('Hall of fame')), fameStatus, fameBody);
document.querySelector('footer').after(fame);
addFameButtons();
// The page's texts change with the language setting at once; the later parts' follow.
const languageBox = document.getElementById('setting-language');
if (languageBox) languageBox.addEventListener('change', () => {
  sayAgain();
  refresh().then((all) => all && ended && showPlace(all));
});
window.vrtulnikLater = { ended: onEnded };
if (run.done) onEnded();
else {
  startKeeping();
  refresh();
}
