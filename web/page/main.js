// SPDX-License-Identifier: MIT
// The start, the last part: every part bound, the kind of run chosen (a game, a scripted game, a playback),
// the program loaded.

bindFullscreen();
bindScreenshot();
bindTouchCanvas();
bindTouchButtons();
watchAway();
watchDevicePixels();
watchRatio();
window.addEventListener('resize', layout);
document.addEventListener('pointerlockchange', showPointerHint);
showNotice(address.ignored);
bindSlider();
bindRecordingChoice();
const scriptUrl = params.get('script');
scripted = scriptUrl !== null;
// A recording the address names plays as a picked one does; a handed-over one may be a game to go on with.
const playUrl = scripted ? null : params.get('play');
const handed = scripted ? null : playUrl !== null ? { name: playUrl.replace(/^.*\//, ''), url: playUrl } : takeRecording();
if (handed && handed.resume) resumeFrom = handed;
else playback = handed;
if (playback) {
  // A playback, like a scripted game, reads none of the player's settings, and the game sees no input.
  document.getElementById('settings').hidden = true;
  document.getElementById('playback').hidden = false;
  // The game's controls do nothing in a playback: its keys are listed instead.
  document.getElementById('game-keys').hidden = true;
  document.getElementById('playback-keys').hidden = false;
  document.body.classList.add('playing');
  if (touchScreen()) enterTouchMode();
  hint.textContent = T(
    'Playing a recording: Space pause, + and - speed, arrows 10 s, PgUp and PgDn 60 s, Home the start.'
  );
} else if (!scripted) {
  // Scripted runs, like headless ones, never read the player's settings.
  loadSettings();
  bindSettingToggles();
  if (touchScreen()) enterTouchMode();
} else {
  document.getElementById('settings').hidden = true;
}
layout();
showPointerHint();
registerWorker();
if (scripted) fetchScript(scriptUrl);
else loadProgram(null);
