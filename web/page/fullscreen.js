// SPDX-License-Identifier: MIT
// Fullscreen: its button and Alt+Enter; and no context menu over the picture.

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
}

function bindFullscreen() {
  fullscreenButton.addEventListener('click', () => {
    fullscreenButton.blur(); // Space and Enter belong to the game, not to the button
    toggleFullscreen();
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? T('Leave fullscreen') : T('Fullscreen');
    layout();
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
}
