// SPDX-License-Identifier: MIT
// The player's settings, kept by the browser's local storage: the keys of the settings' one table that the
// page keeps (PageSettingKeys, which the build writes from src/platform/machine_settings.hpp just before
// this part), read at the start of a game and written by their checkboxes.

// Each key is kept under "vrtulnik." and the name the settings file gives it ("vrtulnik.pause-when-away"),
// and is settings.<name> and the checkbox #setting-<name> by the name in the script's own case
// (pauseWhenAway). As the desktop's: the game waits while the page is away; quick clicks are the player's
// own business.
const StoragePrefix = 'vrtulnik.';
const scriptName = (name) => name.replace(/-([a-z])/g, (_, letter) => letter.toUpperCase());

// How each kind is kept: a yes or no as the settings file writes it, and read as the file reads it (true and
// false too, which is what the page wrote before); a number as its digits, within the key's range. Any other
// text stored is no value.
const SettingKinds = {
  'yes-no': {
    read: (text) => (['yes', 'true'].includes(text) ? true : ['no', 'false'].includes(text) ? false : undefined),
    write: (value) => (value ? 'yes' : 'no'),
  },
  number: {
    read: (text, key) => (/^[0-9]{1,9}$/.test(text) && +text >= key.min && +text <= key.max ? +text : undefined),
    write: (value) => String(value),
  },
  // One of the key's words, kept as itself.
  word: {
    read: (text, key) => (key.words.includes(text) ? text : undefined),
    write: (value) => value,
  },
};

const settings = Object.fromEntries(PageSettingKeys.map((key) => [scriptName(key.name), key.default]));

function loadSettings() {
  try {
    for (const key of PageSettingKeys) {
      const text = localStorage.getItem(StoragePrefix + key.name);
      const value = text === null ? undefined : SettingKinds[key.kind].read(text, key);
      if (value !== undefined) settings[scriptName(key.name)] = value;
    }
  } catch (e) {
    // Storage refused (a private window, say): the defaults hold for this visit.
  }
}

function saveSetting(key, value) {
  settings[scriptName(key.name)] = value;
  try {
    localStorage.setItem(StoragePrefix + key.name, SettingKinds[key.kind].write(value));
  } catch (e) {
    // Kept for this visit only.
  }
}

// A yes-or-no key is its checkbox, a number its field (a number out of range is put back), a word its list
// (each option's value a word). The language takes effect at once on the page's own texts, and on the
// program's lines at the next game.
function bindSettingToggles() {
  for (const key of PageSettingKeys) {
    const name = scriptName(key.name);
    const box = document.getElementById('setting-' + name);
    if (!box) continue;
    if (key.kind === 'word') {
      box.value = settings[name];
      box.addEventListener('change', () => {
        saveSetting(key, box.value);
        if (key.name === 'language') {
          pageLanguage = askedLanguage();
          translatePage();
          showPointerHint();
        }
        box.blur();
      });
      continue;
    }
    const yesNo = key.kind === 'yes-no';
    const show = () => (yesNo ? (box.checked = settings[name]) : (box.value = String(settings[name])));
    show();
    box.addEventListener('change', () => {
      const value = yesNo ? box.checked : SettingKinds.number.read(box.value, key);
      if (value !== undefined) saveSetting(key, value);
      show();
      box.blur(); // Space belongs to the game
    });
  }
}
