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
    return text.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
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

function finish(code, error) {
  // The committed file is the whole trace, its exit record included.
  const whole = error === undefined ? readTrace() : null;
  if (whole && whole.length >= run.trace.length) run.trace.splice(0, run.trace.length, ...whole);
  run.exitCode = code;
  run.error = error === undefined ? null : String(error);
  run.done = true;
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
    ? 'Novou hru nabizi tlacitko Hrat znovu; zaznam hry lze prehrat i v programu vrtulnik.'
    : 'Novou hru nabizi tlacitko Hrat znovu.';
  if (typeof Module !== 'undefined') offerRecording();
  // Not focused: a key still pressed after the report must not start a new game by itself.
  end.hidden = false;
}
