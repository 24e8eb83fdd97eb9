// SPDX-License-Identifier: MIT
// Away: the game waits while the page is hidden or another window has the focus; what the host asks of
// the page.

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
  if (held) say(T('Paused: the game waits until you come back to the page.'));
  else if (started) sayGame(started);
}
