// SPDX-License-Identifier: MIT
// Playing a recording: the slider and title of a playback, and a recording chosen or dropped on the
// picture handed to a fresh page.

// The playback's keys are the host's, and so are its buttons, which name the key each stands for; the
// slider and the line beside it show where it stands, and while the slider is dragged, where it goes.
const seekSlider = document.getElementById('seek');
const playbackText = document.getElementById('playback-text');
let sliding = false;

// m:ss, as the host's title gives a time.
const clockText = (ms) => Math.floor(ms / 60000) + ':' + String(Math.floor(ms / 1000) % 60).padStart(2, '0');

function showPlayback(position, length, paused, title) {
  run.playback = { position, length, paused, title };
  document.title = 'Vrtulnik - ' + title;
  seekSlider.max = String(length);
  if (!sliding) {
    playbackText.textContent = title;
    seekSlider.value = String(position);
  }
}

function bindSlider() {
  seekSlider.addEventListener('input', () => {
    sliding = true;
    playbackText.textContent = Tf('seek to %s / %s', clockText(+seekSlider.value), clockText(+seekSlider.max));
  });
  // The seek happens where the slider is let go.
  seekSlider.addEventListener('change', () => {
    sliding = false;
    if (window.Module && Module._vrtulnik_playback_seek) Module._vrtulnik_playback_seek(Number(seekSlider.value));
    seekSlider.blur(); // the arrows and Space belong to the playback
  });
  for (const button of document.querySelectorAll('#playback button')) {
    button.addEventListener('click', () => {
      button.blur();
      if (window.Module && Module._vrtulnik_playback_key)
        passString(button.dataset.key, (key) => Module._vrtulnik_playback_key(key));
    });
  }
}

// A chosen recording is played by a fresh page: whatever runs now ends, and the playback starts from a
// clean program with the recording's own seed and adapter. The file itself goes to that page through the
// site's database, which keeps a File of any size as it is: it is never read into one string here.
// A recording handed over with resume is not played back: its game goes on live.
function playRecording(file, resume) {
  keepRecording(file).then(
    () => {
      try {
        sessionStorage.setItem(PlaybackKey, JSON.stringify({ name: file.name, resume }));
      } catch (e) {
        refuseRecording(Tf('the browser does not let %s go to the next page.', file.name));
        return;
      }
      location.assign(location.pathname);
    },
    () => refuseRecording(Tf('the browser does not let %s go to the next page (has it no database?).', file.name))
  );
}

// The recording a page before this one handed over, taken once: a reload is a new game again. Its name is
// here at once; its file, in the database, is read when the program is ready for it (takeRecordingFile).
function takeRecording() {
  try {
    const item = sessionStorage.getItem(PlaybackKey);
    sessionStorage.removeItem(PlaybackKey);
    const value = item === null ? null : JSON.parse(item);
    return value && typeof value.name === 'string' ? { name: value.name, resume: value.resume === true } : null;
  } catch (e) {
    return null;
  }
}

// The site's database of handed-over recordings, one at most, under PlaybackKey.
const RecordingStore = 'recordings';

function withRecordingStore(use) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('vrtulnik', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore(RecordingStore);
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      const transaction = db.transaction(RecordingStore, 'readwrite');
      const request = use(transaction.objectStore(RecordingStore));
      transaction.oncomplete = () => {
        db.close();
        resolve(request.result);
      };
      transaction.onerror = transaction.onabort = () => {
        db.close();
        reject(transaction.error);
      };
    };
  });
}

function keepRecording(file) {
  return withRecordingStore((store) => store.put(file, PlaybackKey));
}

// The handed-over file, removed from the database as it is taken.
function takeRecordingFile() {
  return withRecordingStore((store) => {
    const request = store.get(PlaybackKey);
    store.delete(PlaybackKey);
    return request;
  });
}

function bindRecordingChoice() {
  const input = document.getElementById('recording-file');
  const button = document.getElementById('choose-recording');
  button.addEventListener('click', () => {
    button.blur();
    input.click();
  });
  input.addEventListener('change', () => {
    if (input.files.length === 1) playRecording(input.files[0]);
    input.value = '';
  });
  const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
  stage.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    stage.classList.add('dropping');
  });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    stage.classList.remove('dropping');
    const files = event.dataTransfer.files;
    if (files.length === 1) playRecording(files[0]);
    else refuseRecording(T('drop only one file.'));
  });
}
