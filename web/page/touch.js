// SPDX-License-Identifier: MIT
// Touch: a finger on the picture leads the pointer (or, as on a touchpad, moves it by its own motion), the
// touch buttons give the driver's buttons and keys, and Konec ends the game only when meant.

// How long a press of Konec ends the game by itself, and how long its question waits for the second tap.
const LongPressMs = 600;
const AskMs = 3000;
// The key a tap on the picture types at the report: any key leaves it.
const TapKey = 13;

function enterTouchMode() {
  if (touchMode) return;
  touchMode = true;
  document.body.classList.add('touch');
  // A playback's own buttons are its controls: the game's would do nothing.
  document.getElementById('touch').hidden = Boolean(playback) || run.done;
  showPointerHint();
  layout();
}

function touchProgram() {
  return window.Module && Module._vrtulnik_touch_point ? Module : null;
}

function touchKey(code) {
  if (touchProgram()) Module._vrtulnik_touch_key(code);
}

function atReport() {
  return !run.done && run.trace.some((record) => record.event === 'report');
}

// A finger on the picture puts the pointer under it, and a drag takes it along; as a touchpad (the
// setting) it moves the pointer by the finger's motion at the kept speed, so that the finger never covers
// the helicopter. The page neither scrolls nor zooms, and no mouse event follows (so no pointer lock and
// no click). At the report a tap leaves it.
function bindTouchCanvas() {
  let finger = null;
  let last = null;
  const follow = (event) => {
    const program = touchProgram();
    if (program && settings.touchpad) {
      const speed = settings.touchpadSpeed / 100;
      program._vrtulnik_touch_motion((event.clientX - last.x) * speed, (event.clientY - last.y) * speed);
    } else if (program) {
      program._vrtulnik_touch_point(event.clientX, event.clientY);
    }
    last = { x: event.clientX, y: event.clientY };
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch') return;
    event.preventDefault();
    enterTouchMode();
    finger = event.pointerId;
    canvas.setPointerCapture(event.pointerId);
    last = { x: event.clientX, y: event.clientY };
    if (atReport()) touchKey(TapKey);
    else follow(event);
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

// Konec types Esc at a second tap while it asks "Opravdu konec?", or at a press held long; at the report
// a tap leaves it at once, as any key does.
function bindEndButton() {
  const button = document.getElementById('touch-end');
  let asking = null;
  let holding = null;
  const calm = () => {
    clearTimeout(asking);
    asking = null;
    button.textContent = T('End');
  };
  const quit = () => {
    calm();
    touchKey(EscKey);
  };
  bindTouchButton(
    button,
    () => {
      holding = setTimeout(() => {
        holding = null;
        quit();
      }, LongPressMs);
    },
    () => {
      // A press held long has typed its Esc already.
      if (holding === null) return;
      clearTimeout(holding);
      holding = null;
      if (asking !== null || atReport()) return quit();
      button.textContent = T('Really end?');
      asking = setTimeout(calm, AskMs);
    }
  );
}

function bindTouchButtons() {
  const button = (id, driverButton) =>
    bindTouchButton(
      document.getElementById(id),
      () => touchProgram() && Module._vrtulnik_touch_button(driverButton, 1),
      () => touchProgram() && Module._vrtulnik_touch_button(driverButton, 0)
    );
  const key = (id, code) => bindTouchButton(document.getElementById(id), () => touchKey(code));
  button('touch-bomb', LeftButton);
  button('touch-shot', RightButton);
  key('touch-faster', 'a'.charCodeAt(0));
  key('touch-slower', 'z'.charCodeAt(0));
  bindEndButton();
}

// A touch screen shows its buttons from the start; a finger anywhere shows them later too.
function touchScreen() {
  return (navigator.maxTouchPoints || 0) > 0 || matchMedia('(pointer: coarse)').matches;
}
