// SPDX-License-Identifier: MIT
// The end: the whole trace taken, the end box shown with the next game's addresses and the game's recording.

function gameAddress(seed) {
  const next = new URLSearchParams();
  if (seed !== undefined) next.set('seed', seed);
  const adapter = started ? started.adapter : address.machine.adapter;
  if (adapter) next.set('adapter', adapter);
  const query = next.toString();
  return query ? '?' + query : location.pathname;
}

function readTrace() {
  try {
    const text = readText(TraceFile);
    return text.split('\n').filter((line) => line !== '').map(parseRecord);
  } catch (e) {
    return null;
  }
}

function offerRecording() {
  try {
    const record = readText(RecordFile);
    const link = document.getElementById('record');
    link.href = URL.createObjectURL(new Blob([record], { type: 'text/plain' }));
    link.hidden = false;
  } catch (e) {
    // A scripted game records nothing.
  }
}

// The run's end for tools: the whole trace, the code, done. A playback says it before its last picture's
// hold, which a key or a click on the picture ends; the end box follows.
function settle(code, error) {
  // The committed file is the whole trace, its exit record included.
  const whole = error === undefined ? readTrace() : null;
  if (whole && whole.length >= run.trace.length) run.trace.splice(0, run.trace.length, ...whole);
  run.exitCode = code;
  run.error = error === undefined ? null : String(error);
  run.done = true;
}

function finish(code, error) {
  settle(code, error);
  canvas.classList.add('ended');
  pauseBox.hidden = true;
  const message = endMessage(code, error);
  document.getElementById('end-text').textContent = message.text;
  const detail = document.getElementById('end-detail');
  detail.textContent = message.detail || '';
  detail.hidden = !message.detail;
  say(message.text, error !== undefined || code !== 0);
  document.getElementById('again').href = gameAddress();
  // The same game again only where one ran.
  const same = document.getElementById('same');
  same.hidden = !started;
  if (started) same.href = gameAddress(started.seed);
  hint.textContent = started
    ? T("The Play again button offers a new game; the game's recording also plays in the program vrtulnik.")
    : T('The Play again button offers a new game.');
  if (typeof Module !== 'undefined') offerRecording();
  // The game is kept, and its place said, by the later parts, which come now if the game was too short.
  loadLater();
  if (window.vrtulnikLater) vrtulnikLater.ended();
  // The game's touch buttons are done with.
  document.getElementById('touch').hidden = true;
  // Not focused: a key still pressed after the report must not start a new game by itself.
  end.hidden = false;
  layout();
}

// The end box hides nothing of the report, which fills the picture's middle half: it goes below the
// picture where the stage has room, else beside it, else over the picture's lowest quarter, else beside
// the report inside the picture, else below the picture over the controls that follow the stage, as long
// as it stays in the window (a small phone, whose picture takes the whole stage); where none has room,
// at the stage's foot.
function placeEnd() {
  if (end.hidden) return;
  const s = stage.getBoundingClientRect();
  const p = canvas.getBoundingClientRect();
  const report = { left: p.left + p.width / 4, top: p.top + p.height / 4, right: p.right - p.width / 4,
    bottom: p.bottom - p.height / 4 };
  const m = 8;
  // Each place: its left (null: centred in the stage), its top (null: at the stage's foot), its width, and
  // whether it may reach past the stage as far as the window's edges.
  const places = [
    [null, p.bottom + m, s.width - 2 * m],
    [p.right + m, p.top, s.right - p.right - 2 * m],
    [s.left + m, p.top, p.left - s.left - 2 * m],
    [null, null, s.width - 2 * m],
    [report.right + m, p.top + m, p.right - report.right - 2 * m],
    // A phone held sideways leaves narrow margins beside its picture: the box may take the picture's edge
    // beside the report together with the margin.
    [report.right + m, p.top + m, s.right - report.right - 2 * m],
    [s.left + m, p.top + m, report.left - s.left - 2 * m],
    [null, p.bottom + m, s.width - 2 * m, true],
    [null, null, s.width - 2 * m],
  ];
  for (const [i, [left, top, room, pastStage]] of places.entries()) {
    end.style.maxWidth = Math.max(room, 0) + 'px';
    end.style.left = '0px';
    const box = end.getBoundingClientRect();
    const x = left === null ? s.left + (s.width - box.width) / 2 : left;
    const y = top === null ? s.bottom - m - box.height : top;
    end.style.left = x - s.left + 'px';
    end.style.top = y - s.top + 'px';
    const clear =
      x + box.width <= report.left || x >= report.right || y + box.height <= report.top || y >= report.bottom;
    const bounds = pastStage ? { left: 0, top: 0, right: innerWidth, bottom: innerHeight } : s;
    const inside = x >= bounds.left && x + box.width <= bounds.right + 0.5 && y >= bounds.top &&
      y + box.height <= bounds.bottom + 0.5;
    if (i === places.length - 1 || (room >= 120 && clear && inside)) return;
  }
}
