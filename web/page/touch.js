// SPDX-License-Identifier: MIT
// Touch: a finger on the picture leads the pointer, and the touch buttons give the driver's buttons and keys.

function enterTouchMode() {
  if (touchMode) return;
  touchMode = true;
  document.body.classList.add('touch');
  document.getElementById('touch').hidden = false;
  showPointerHint();
  layout();
}

function touchProgram() {
  return window.Module && Module._vrtulnik_touch_point ? Module : null;
}

// A finger on the picture puts the pointer under it, and a drag takes it along; the page neither scrolls
// nor zooms, and no mouse event follows (so no pointer lock and no click).
function bindTouchCanvas() {
  let finger = null;
  const follow = (event) => {
    const program = touchProgram();
    if (program) program._vrtulnik_touch_point(event.clientX, event.clientY);
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch') return;
    event.preventDefault();
    enterTouchMode();
    finger = event.pointerId;
    canvas.setPointerCapture(event.pointerId);
    follow(event);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerId === finger) follow(event);
  });
  for (const type of ['pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (event) => {
      if (event.pointerId === finger) finger = null;
    });
  }
}

// A button held down holds the game's button down; a key button types its key once a press.
function bindTouchButton(element, press, release) {
  let pointer = null;
  const let_go = (event) => {
    if (event.pointerId !== pointer) return;
    pointer = null;
    element.classList.remove('pressed');
    if (release) release();
  };
  element.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (pointer !== null) return;
    pointer = event.pointerId;
    element.setPointerCapture(event.pointerId);
    element.classList.add('pressed');
    if (event.pointerType === 'touch') enterTouchMode();
    press();
  });
  element.addEventListener('pointerup', let_go);
  element.addEventListener('pointercancel', let_go);
  element.addEventListener('lostpointercapture', let_go);
  element.addEventListener('contextmenu', (event) => event.preventDefault());
  // Keys go to the game, not to the button.
  element.addEventListener('focus', () => element.blur());
}

function bindTouchButtons() {
  const button = (id, driverButton) =>
    bindTouchButton(
      document.getElementById(id),
      () => touchProgram() && Module._vrtulnik_touch_button(driverButton, 1),
      () => touchProgram() && Module._vrtulnik_touch_button(driverButton, 0)
    );
  const key = (id, code) =>
    bindTouchButton(document.getElementById(id), () => touchProgram() && Module._vrtulnik_touch_key(code));
  button('touch-bomb', LeftButton);
  button('touch-shot', RightButton);
  key('touch-faster', 'a'.charCodeAt(0));
  key('touch-slower', 'z'.charCodeAt(0));
  key('touch-end', EscKey);
}

// A touch screen shows its buttons from the start; a finger anywhere shows them later too.
function touchScreen() {
  return (navigator.maxTouchPoints || 0) > 0 || matchMedia('(pointer: coarse)').matches;
}
