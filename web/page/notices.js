// SPDX-License-Identifier: MIT
// The page's lines, in the page's language: the status line, the notice above the picture, the hint below it,
// and what the end box says.

function say(text, isError) {
  status.textContent = text;
  status.classList.toggle('error', Boolean(isError));
}

function showNotice(lines) {
  if (lines.length === 0) return;
  notice.textContent = Tf('In the address: %s. The default holds.', lines.join('; '));
  notice.hidden = false;
}

function showPointerHint() {
  if (scripted || playback || run.done) return;
  if (touchMode) hint.textContent = T('A finger on the picture steers the helicopter; Bomb and Shot fire, End ends the game.');
  else
    hint.textContent =
      document.pointerLockElement === canvas
        ? T('The mouse is captured: the first Esc releases it, only the next Esc ends the game.')
        : T('A click on the picture captures the mouse. The first Esc releases a captured mouse, only the next Esc ends the game.');
}

function sayGame(record) {
  const name = record.adapter === 'ega' ? 'EGA 640x350' : 'VGA 640x480';
  const what = scripted ? T('Script on the virtual clock') : playback ? Tf('Recording %s', playback.name) : T('Game');
  say(Tf('%s - seed %s - %s', what, record.seed, name));
}

function refuseRecording(text) {
  notice.textContent = Tf('The recording cannot be played: %s', text);
  notice.hidden = false;
}

// What the end box says: text in the page's language, and the program's own line, if any, as the detail.
function endMessage(code, error) {
  if (playback && code === 2 && !started)
    return { text: Tf('The recording cannot be played: %s', playbackError(lastError)), detail: null };
  if (error !== undefined && !started) return { text: T('The script could not be loaded.'), detail: String(error) };
  if (error !== undefined) return { text: T('The program ended with an error.'), detail: String(error) };
  if (code === 2 && !started) return { text: T('The script cannot be played: it has an error.'), detail: lastError };
  if (code !== 0) return { text: Tf('The program ended with code %s.', code), detail: lastError };
  return {
    // A playback taken over (run.live) ended as the player's game.
    text: scripted ? T('The script ran to its end.') : playback && !run.live ? T('The recording ran to its end.') : T('The game is over.'),
    detail: null,
  };
}

// The program's line about the recording, naming the visitor's file rather than the page's copy of it.
function playbackError(line) {
  const text = String(line || T('unknown error')).replace(/^vrtulnik: /, '');
  return text.split(PlaybackFile).join(playback.name);
}
