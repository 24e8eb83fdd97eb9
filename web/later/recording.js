// SPDX-License-Identifier: MIT
// What a kept recording says of itself, read from its text alone (nothing is replayed here): its seed,
// adapter and start, the report it claims, how it ended, and the comments of a daily, resumed or taken-over
// game; and the daily game's seed of a day, the program's own function of the date.

const RecordingMark = '# vrtulnik recording';
const Trailer = '# end of recording';
const FigureNames = ['enemies', 'hits', 'shots', 'enemy-rate', 'shot-rate', 'lives'];

// The six figures of a report line ("enemies=12 hits=6 ... lives=0") by name, or null when it is not one.
function readFigures(text) {
  const figures = {};
  const words = text.trim().split(/\s+/);
  if (words.length < FigureNames.length) return null;
  for (const [i, name] of FigureNames.entries()) {
    const m = new RegExp('^' + name + '=(-?[0-9]{1,9})$').exec(words[i]);
    if (!m) return null;
    figures[name] = Number(m[1]);
  }
  return figures;
}

// The kept game the recording's whole text tells of: readable false (and error why) for a file that is no
// recording of the game; cut when its last line is not the trailer (the tab closed while it played);
// endedByQuit when its last event is a quit.
function readKept(text) {
  const game = { readable: false, error: '', seed: null, adapter: 'vga', date: '', report: null, cut: true,
    endedByQuit: false, daily: null, resumedAt: null, takenOver: null };
  const lines = text.split('\n');
  if (lines[0].replace(/\r$/, '') !== RecordingMark) {
    game.error = T('not a recording of the game');
    return game;
  }
  let lastEvent = '';
  let end = lines.length;
  while (end > 0 && lines[end - 1].trim() === '') --end;
  game.cut = lines[end - 1].replace(/\r$/, '') !== Trailer;
  for (const raw of lines) {
    const line = raw.replace(/\r$/, '');
    let m;
    if ((m = /^# ([a-z-]+): (.*)$/.exec(line))) {
      const [, key, value] = m;
      if (key === 'date') game.date = value;
      else if (key === 'report') game.report = readFigures(value);
      else if (key === 'daily') game.daily = value;
      else if (key === 'resumed-at') game.resumedAt = value;
      else if (key === 'taken-over') game.takenOver = value;
    } else if ((m = /^seed ([0-9]{1,20})\s*$/.exec(line))) game.seed = m[1];
    else if ((m = /^adapter (vga|ega)\s*$/.exec(line))) game.adapter = m[1];
    else if (/^[0-9]/.test(line)) lastEvent = line;
  }
  game.endedByQuit = /^[0-9]+ quit\s*$/.test(lastEvent);
  game.readable = game.seed !== null;
  if (!game.readable) game.error = T('the recording has no seed');
  return game;
}

// Ended neither by Esc nor by the loss of the last helicopter: it can be continued, and is not ranked.
const unfinished = (game) => game.cut || game.endedByQuit;

// The day's seed: SplitMix64 of the days since 1970-01-01, as the program computes it; null for a text
// that is no date YYYY-MM-DD.
const Bits64 = (1n << 64n) - 1n;
function dailySeed(day) {
  const m = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/.exec(day || '');
  if (!m) return null;
  const [year, month, date] = [+m[1], +m[2], +m[3]];
  const ms = Date.UTC(year, month - 1, date);
  const check = new Date(ms);
  if (year < 1970 || check.getUTCFullYear() !== year || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== date)
    return null;
  let z = (BigInt(ms / 86400000) + 0x9e3779b97f4a7c15n) & Bits64;
  z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & Bits64;
  z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & Bits64;
  return (z ^ (z >> 31n)).toString();
}

// Today's date (UTC), as the daily game takes it.
const today = () => new Date().toISOString().slice(0, 10);
