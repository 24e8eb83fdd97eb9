// SPDX-License-Identifier: MIT
// The hall of fame below the game: the ten best finished, verified games of each adapter, ranked by hits,
// then by the exact success rate of shots (hits over bombs and shots fired, compared as fractions, not the
// report's rounded rate), then by the earlier start; the taken-over games in a table of their own, the
// day's daily games in another, and apart, never ranked, the games not verified (with why) and those not
// finished (which can be continued). Each entry plays back with one click, as a picked recording does.
// The page is one screen: the tables open below the controls, where the picture makes room for them, with
// the button "Hall of fame" among the page's buttons. After a game, the place it took is said below the
// picture.

const TableSize = 10;
const shotRate = (report) => (report.shots > 0 ? report.hits : 0);
const shotBase = (report) => (report.shots > 0 ? report.shots : 1);

// Better first: more hits, then the higher exact rate of shots, then the earlier start, then the name.
function better(a, b) {
  const ra = a.game.report;
  const rb = b.game.report;
  if (ra.hits !== rb.hits) return rb.hits - ra.hits;
  const rate = shotRate(rb) * shotBase(ra) - shotRate(ra) * shotBase(rb);
  if (rate !== 0) return rate;
  if (a.game.date !== b.game.date) return a.game.date < b.game.date ? -1 : 1;
  return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

// The kept games sorted into the tables, each head with its replay's time (replay) where one ran.
function standings(heads, replays) {
  const day = today();
  const all = { vga: [], ega: [], takenOver: [], daily: [], notVerified: [], unfinished: [] };
  for (const head of heads) {
    const game = head.game;
    const replay = replays[head.hash];
    const entry = { ...head, replay };
    if (game.readable && unfinished(game)) {
      all.unfinished.push(entry);
      continue;
    }
    const verdict = judge(game, replay);
    if (!verdict.verified) all.notVerified.push({ ...entry, why: verdict.why });
    else if (game.takenOver) all.takenOver.push(entry);
    else {
      all[game.adapter].push(entry);
      if (game.daily === day) all.daily.push(entry);
    }
  }
  for (const name of ['vga', 'ega', 'takenOver', 'daily']) all[name] = all[name].sort(better).slice(0, TableSize);
  all.unfinished.reverse();
  all.ranked = [...all.vga, ...all.ega, ...all.takenOver, ...all.daily];
  return all;
}

// The place of the game named in its table (1 to 10), or 0 when it stands in none.
function placeOf(all, name) {
  for (const table of [all.vga, all.ega, all.takenOver]) {
    const at = table.findIndex((entry) => entry.name === name);
    if (at >= 0) return at + 1;
  }
  return 0;
}

// m:ss of game time, as the playback's title gives a time.
const clockText = (ms) => Math.floor(ms / 60000) + ':' + String(Math.floor(ms / 1000) % 60).padStart(2, '0');
// The start as the recording gives it (UTC), to the minute.
const dateText = (date) => (date ? date.slice(0, 16).replace('T', ' ') + ' UTC' : '');

// A kept game handed to a fresh page that goes on with it live.
const resume = (file) => page.play(file, true);

function playButton(name, label, use) {
  const button = element('button', 'fame-play', label);
  button.type = 'button';
  button.dataset.game = name;
  button.addEventListener('click', () => {
    button.blur();
    gameText(name).then((text) => text && use(new File([text], name, { type: 'text/plain' })));
  });
  return button;
}

const FameStyle =
  '#fame{flex:none;max-height:32vh;overflow:auto;padding:0 1em .5em}#fame table{border-collapse:collapse;margin:.2em 0 .6em}' +
  '#fame-body{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,46em),1fr));gap:0 2em}' +
  '#fame-body>div{min-width:0;overflow-x:auto}#fame td.fame-date{white-space:nowrap}' +
  '#fame th,#fame td{padding:.15em .5em;text-align:right}#fame td.fame-date,#fame td.fame-why{text-align:left}' +
  '#fame tbody tr:nth-child(odd){background:rgba(255,255,255,.06)}#fame h2,#fame h3{margin:.6em 0 .2em}' +
  '#fame .fame-empty{opacity:.7}#fame h2{font-size:1.2em}#fame h3{font-size:1em}#place{font-weight:bold}';

function rankedTable(entries) {
  if (entries.length === 0) return element('p', 'fame-empty', T('No game yet.'));
  const head = element('tr', '', null, ...[T('Place'), T('Hits'), T('Enemies'), T('Shots'), T('Enemies hit'),
    T('Shots that hit'), T('Lives'), T('Time'), T('Date'), ''].map((text) => element('th', '', text)));
  const rows = entries.map((entry, i) => {
    const r = entry.game.report;
    const cells = [i + 1 + '.', r.hits, r.enemies, r.shots, r['enemy-rate'] + ' %', r['shot-rate'] + ' %', r.lives,
      entry.replay ? clockText(entry.replay.time) : ''].map((text) => element('td', '', String(text)));
    const row = element('tr', '', null, ...cells, element('td', 'fame-date', dateText(entry.game.date)),
      element('td', '', null, playButton(entry.name, T('Play'), page.play)));
    row.dataset.game = entry.name;
    return row;
  });
  return element('table', 'fame-table', null, element('thead', '', null, head), element('tbody', '', null, ...rows));
}

// The games listed apart: each with its start, what is said of it, and its buttons.
function apartList(entries, say, buttons) {
  return element('ul', 'fame-apart', null, ...entries.map((entry) => {
    const item = element('li', '', null, element('span', 'fame-date', dateText(entry.game.date) || entry.name), ' ',
      element('span', 'fame-why', say(entry)), ' ', ...buttons(entry));
    item.dataset.game = entry.name;
    return item;
  }));
}

const fame = element('section');
fame.id = 'fame';
fame.hidden = true;
const fameStatus = element('p', 'fame-status');
const fameBody = element('div');
fameBody.id = 'fame-body';
const resumeOffer = element('span', 'fame-resume');
resumeOffer.hidden = true;

// Each table a block of its own, side by side where the page is wide enough.
const block = (title, ...content) => element('div', '', null, element('h3', '', title), ...content);

function showFame(all) {
  const parts = [block('VGA', rankedTable(all.vga)), block('EGA', rankedTable(all.ega))];
  if (all.takenOver.length) parts.push(block(T('Taken-over games'), rankedTable(all.takenOver)));
  parts.push(block(Tf('Daily game %s', today()), rankedTable(all.daily)));
  if (all.notVerified.length)
    parts.push(block(T('Not verified'), apartList(all.notVerified, (entry) => entry.why,
      (entry) => [playButton(entry.name, T('Play'), page.play)])));
  if (all.unfinished.length)
    parts.push(block(T('Unfinished'), apartList(all.unfinished, () => T('not finished'),
      (entry) => [playButton(entry.name, T('Continue'), resume), ' ', playButton(entry.name, T('Play'), page.play)])));
  fameBody.replaceChildren(...parts);
  // A game cut short that is the newest of all, and not this page's own: the tab was closed mid-game.
  const last = all.unfinished[0];
  const newest = last && last.name === currentHeads.map((head) => head.name).sort().at(-1) && last.name !== keeping.name;
  resumeOffer.hidden = !newest;
  if (newest) {
    const button = playButton(last.name, T('Continue'), resume);
    button.title = T('The last game was not finished: it goes on from where it was left.');
    resumeOffer.replaceChildren(button);
  }
  run.fame = Object.fromEntries(['vga', 'ega', 'takenOver', 'daily', 'notVerified', 'unfinished'].map((name) => [
    name, all[name].map((entry) => ({ name: entry.name, why: entry.why, hits: entry.game.report && entry.game.report.hits })),
  ]));
}

// After a game: its place, below the picture, in the end box; nothing when it stands in no table.
function showPlace(all) {
  const end = document.getElementById('end');
  let place = document.getElementById('place');
  const rank = keeping.name ? placeOf(all, keeping.name) : 0;
  run.place = rank;
  if (!end || !rank) {
    if (place) place.hidden = true;
    return;
  }
  if (!place) {
    place = element('p');
    place.id = 'place';
    end.prepend(place);
  }
  place.textContent = Tf('place %s in the hall of fame', rank);
  place.hidden = false;
  // The end box has grown by a line: the page places it again, where it hides nothing of the report.
  window.dispatchEvent(new Event('resize'));
}

// The page's buttons get the hall of fame's (open and closed), the daily game's and the offer to continue;
// its settings, "Keep games".
function addFameButtons() {
  const open = saying(element('button'), () => T('Hall of fame'));
  open.type = 'button';
  open.id = 'fame-open';
  open.setAttribute('aria-expanded', 'false');
  open.addEventListener('click', () => {
    open.blur();
    fame.hidden = !fame.hidden;
    open.setAttribute('aria-expanded', String(!fame.hidden));
  });
  const daily = saying(element('button'), () => T('Daily game'));
  daily.type = 'button';
  daily.id = 'daily';
  saying(daily, () => T("Today's game: the same seed for every player, a table of its own"), 'title');
  daily.addEventListener('click', () => {
    const next = new URLSearchParams({ daily: '1' });
    const adapter = new URLSearchParams(location.search).get('adapter');
    if (adapter) next.set('adapter', adapter);
    location.assign(location.pathname + '?' + next);
  });
  const box = element('input');
  box.type = 'checkbox';
  box.id = 'setting-keepGames';
  box.checked = keepsGames();
  box.addEventListener('change', () => {
    setKeepsGames(box.checked);
    box.blur(); // Space belongs to the game
  });
  const toggle = element('label', '', null, box, ' ', saying(element('span'), () => T('Keep games')));
  document.getElementById('status').before(open, daily, toggle, resumeOffer);
}
