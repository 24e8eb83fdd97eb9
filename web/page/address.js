// SPDX-License-Identifier: MIT
// The address: the values of ?seed, ?adapter and ?frames checked, what the program is started with, and a
// Czech line for each value that is ignored.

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
  seed: 'cislo od 0 do ' + MaxSeed,
  adapter: 'vga nebo ega',
  frames: 'cislo od 1 vyse',
};

// The machine the address asks for, and a Czech line for each value that is ignored.
function readAddress() {
  const machine = {};
  const ignored = [];
  for (const name of Object.keys(AddressChecks)) {
    if (!params.has(name)) continue;
    const value = params.get(name);
    const checked = AddressChecks[name](value);
    if (checked === null) ignored.push(name + '=' + value + ' neplati (ma byt ' + AddressRanges[name] + ')');
    else machine[name] = checked;
  }
  return { machine, ignored };
}
const address = readAddress();
