// SPDX-License-Identifier: MIT
// The page around the program: reads the address (?seed=N&adapter=vga|ega, and for tools ?script=URL&frames=N),
// starts the program, lays the canvas out in whole device pixels, holds the game while the page is away,
// gives a touch screen its buttons, keeps the player's settings, plays back a recording the visitor
// chooses or drops on the picture, and offers fullscreen, a screenshot and, at the end, a new game.
// window.vrtulnik shows the run to tools: trace (the trace records so far, parsed), done, exitCode, and in a
// playback playback (position and length in ms of game time, paused, title).
//
// The page's script is the files of web/page/, joined by the build in the order web/CMakeLists.txt lists
// them inside one function, in strict mode, and minified into the site's page.js: each file's top-level
// names are the others' too. This one, the first: what every other part shares (the program's files, the
// picture's size, the driver's codes, window.vrtulnik, the page's elements and the run's state).

const GameDir = '/game';
const ScriptFile = GameDir + '/script.txt';
const TraceFile = GameDir + '/trace.jsonl';
const RecordFile = GameDir + '/zaznam.txt';
const ShotFile = GameDir + '/snimek.png';
const PlaybackFile = GameDir + '/prehravany-zaznam.txt';
// A recording chosen on the page travels to the fresh page that plays it in the tab's own storage.
const PlaybackKey = 'vrtulnik.prehrat';
// The picture's shape on the screen whatever the adapter: EGA's 350 rows were shown at 4:3 too.
const PictureWidth = 640;
const PictureHeight = 480;
const MaxSeed = 18446744073709551615n;
const MaxFrames = 18446744073709551615n;
// The driver's buttons and the PC's characters that the touch buttons give.
const LeftButton = 0;
const RightButton = 1;
const EscKey = 27;

// A trace record parsed. The start record's seed stays the text the program wrote: a JavaScript number
// holds whole numbers exactly only up to 2^53, and a seed is any 64-bit number.
function parseRecord(text) {
  return JSON.parse(text.startsWith('{"event":"start",') ? text.replace(/"seed":([0-9]+)/, '"seed":"$1"') : text);
}

const params = new URLSearchParams(location.search);
const run = (window.vrtulnik = { trace: [], done: false, exitCode: null, firstDrawMs: null, error: null });

const canvas = document.getElementById('canvas');
const stage = document.getElementById('stage');
const status = document.getElementById('status');
const hint = document.getElementById('hint');
const notice = document.getElementById('notice');
const pauseBox = document.getElementById('pause');
const fullscreenButton = document.getElementById('fullscreen');
const screenshotButton = document.getElementById('screenshot');
const end = document.getElementById('end');

let scripted = false;
// The recording this page plays back ({ name }, and url for one the address names), or null.
let playback = null;
// The unfinished game this page continues live ({ name }), or null.
let resumeFrom = null;
let started = null; // the start record: the seed and the adapter in use
let lastError = null; // the program's last line on stderr
let touchMode = false;
