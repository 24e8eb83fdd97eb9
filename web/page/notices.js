// SPDX-License-Identifier: MIT
// The page's lines: the status line, the notice above the picture, the hint below it, and what the end box
// says.

function say(text, isError) {
  status.textContent = text;
  status.classList.toggle('error', Boolean(isError));
}

function showNotice(lines) {
  if (lines.length === 0) return;
  notice.textContent = 'V adrese: ' + lines.join('; ') + '. Plati vychozi hodnota.';
  notice.hidden = false;
}

function showPointerHint() {
  if (scripted || playback || run.done) return;
  if (touchMode) hint.textContent = 'Prst na obrazu vede vrtulnik; Bomba a Strela strileji, Konec ukonci hru.';
  else
    hint.textContent =
      document.pointerLockElement === canvas
        ? 'Mys je zachycena: prvni Esc ji uvolni, hru ukonci az dalsi Esc.'
        : 'Kliknutim do obrazu se mys zachyti. Zachycenou mys uvolni prvni Esc, hru ukonci az dalsi Esc.';
}

function sayGame(record) {
  const name = record.adapter === 'ega' ? 'EGA 640x350' : 'VGA 640x480';
  const what = scripted ? 'Skript na virtualnich hodinach' : playback ? 'Zaznam ' + playback.name : 'Hra';
  say(what + ' - seminko ' + record.seed + ' - ' + name);
}

function refuseRecording(text) {
  notice.textContent = 'Zaznam nelze prehrat: ' + text;
  notice.hidden = false;
}

// What the end box says: text in Czech, and the program's own line, if any, as the detail.
function endMessage(code, error) {
  if (playback && code === 2 && !started) return { text: 'Zaznam nelze prehrat: ' + playbackError(lastError), detail: null };
  if (error !== undefined && !started) return { text: 'Skript se nepodarilo nacist.', detail: String(error) };
  if (error !== undefined) return { text: 'Program skoncil chybou.', detail: String(error) };
  if (code === 2 && !started) return { text: 'Skript nelze prehrat: je v nem chyba.', detail: lastError };
  if (code !== 0) return { text: 'Program skoncil s kodem ' + code + '.', detail: lastError };
  return { text: scripted ? 'Skript dobehl.' : playback ? 'Zaznam dobehl.' : 'Hra skoncila.', detail: null };
}

// The program's line about the recording, naming the visitor's file rather than the page's copy of it.
function playbackError(line) {
  const text = String(line || 'neznama chyba').replace(/^vrtulnik: /, '');
  return text.split(PlaybackFile).join(playback.name);
}
