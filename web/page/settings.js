// SPDX-License-Identifier: MIT
// The player's settings, kept by the browser's local storage: one row per setting, read at the start of a
// game and written by its checkbox (#setting-<name>).

// Each setting: its name on the page (settings.<name>, the checkbox's id), its key in the storage, its kind
// (how it is stored) and its value while none is stored. As the desktop's: the game waits while the page
// is away; quick clicks are the player's own business.
const SettingKeys = [
  { name: 'pauseWhenAway', key: 'vrtulnik.pause-when-away', kind: 'boolean', default: true },
  { name: 'holdClicks', key: 'vrtulnik.hold-clicks', kind: 'boolean', default: false },
];

// How each kind is kept: a yes or no as the text "true" or "false"; any other text stored is not a value.
const SettingKinds = {
  boolean: {
    read: (text) => (text === 'true' ? true : text === 'false' ? false : undefined),
    write: (value) => String(value),
  },
};

const settings = Object.fromEntries(SettingKeys.map((row) => [row.name, row.default]));

function loadSettings() {
  try {
    for (const row of SettingKeys) {
      const value = SettingKinds[row.kind].read(localStorage.getItem(row.key));
      if (value !== undefined) settings[row.name] = value;
    }
  } catch (e) {
    // Storage refused (a private window, say): the defaults hold for this visit.
  }
}

function saveSetting(row, value) {
  settings[row.name] = value;
  try {
    localStorage.setItem(row.key, SettingKinds[row.kind].write(value));
  } catch (e) {
    // Kept for this visit only.
  }
}

function bindSettingToggles() {
  for (const row of SettingKeys) {
    const box = document.getElementById('setting-' + row.name);
    box.checked = settings[row.name];
    box.addEventListener('change', () => {
      saveSetting(row, box.checked);
      box.blur(); // Space belongs to the game
    });
  }
}
