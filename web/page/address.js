// SPDX-License-Identifier: MIT
// The address: the values of ?seed, ?adapter and ?frames checked, what the program is started with, and a
// line for each value that is ignored, in the page's language.

// Checks one value of the address; the value to pass on, or null with the reason why not.
const AddressChecks = {
  seed(value) {
    // Kept as text: a JavaScript number would change the digits of a seed above 2^53.
    if (!/^[0-9]{1,20}$/.test(value)) return null;
    const n = BigInt(value);
    return n <= MaxSeed ? n.toString() : null;
  },
  adapter(value) {
    return value === 'vga' || value === 'ega' ? value : null;
  },
  frames(value) {
    if (!/^[0-9]{1,20}$/.test(value)) return null;
    const n = BigInt(value);
    return n >= 1n && n <= MaxFrames ? n.toString() : null;
  },
};
const AddressRanges = {
  seed: () => Tf('a number from 0 to %s', MaxSeed),
  adapter: () => T('vga or ega'),
  frames: () => T('a number from 1 up'),
};

// The machine the address asks for, and a line for each value that is ignored.
function readAddress() {
  const machine = {};
  const ignored = [];
  for (const name of Object.keys(AddressChecks)) {
    if (!params.has(name)) continue;
    const value = params.get(name);
    const checked = AddressChecks[name](value);
    if (checked === null) ignored.push(Tf('%s=%s is not valid (it should be %s)', name, value, AddressRanges[name]()));
    else machine[name] = checked;
  }
  // The page's language is the page's own, never the program's machine (language.js reads it).
  const lang = params.get('lang');
  if (lang !== null && !PageLanguages.includes(lang))
    ignored.push(Tf('%s=%s is not valid (it should be %s)', 'lang', lang, 'en, cs'));
  return { machine, ignored };
}
const address = readAddress();
