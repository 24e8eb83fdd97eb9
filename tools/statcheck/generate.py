#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The statcheck's games: headless scripts of every kind of input, made from one seed.

    generate.py --seed S [--games N] [--out DIR]

Game n of a run depends only on the run's seed and n, so any one game can be made again on its own.
Most games are short (a few hundred frames), some run for thousands and a few for tens of thousands of
frames, on both adapters. Between them they hold every event and key the script format names, raw
characters and scan codes, bursts that fill the keyboard buffer, pointers far outside the screen, the
seed and adapter in the header or on the command line, comments, blank lines, tabs, CRLF line ends and
the recording form; they end by the end of the script, a scripted quit, Esc (then the report), lost
helicopters or a cut by --frames.
"""
import argparse
import dataclasses
import pathlib
import sys

MASK64 = (1 << 64) - 1
FRAME_MS = 5 * 55  # a frame's five pauses at the starting FrameDelay
MAX_TIME = (1 << 63) - 1
# Most games take a seed of 32 bits, one in 200 a seed of all 64 (as the clock's milliseconds are).
MAX_NARROW_SEED = (1 << 32) - 1

BUTTONS = ("left", "right", "middle")
NAMED_KEYS = ("space", "esc", "enter", "backspace", "tab", "up", "down", "left", "right", "home", "end",
              "pgup", "pgdn", "ins", "del", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10")
# Keys that end the game: Esc itself, its raw code, and the extended keys that reach 27 (scan 155 wraps
# to it; scan 27 when it is flushed raw behind another key).
ENDING_KEYS = {"esc", "char 27", "scan 155", "scan 27"}
# Keys that lower FrameDelay (a, A, their codes, and scan 193, which wraps to 65): a game without --frames
# takes few of them, so that its frames stay near what its script's time spans.
FASTER_KEYS = {"a", "A", "char 65", "char 97", "scan 193"}
FASTER_BUDGET = 8
# Places on and around the edges of both screens, and of the 16-bit words.
EDGE_X = (0, 1, 10, 11, 627, 628, 629, 638, 639, 640, 32767, 32768, 65535)
EDGE_Y = (0, 49, 50, 58, 59, 60, 240, 249, 344, 345, 349, 350, 429, 479, 480, 32767, 32768, 65535)

KINDS = (("short", 840, 40, 700), ("medium", 130, 1000, 5000), ("long", 30, 10000, 40000))
ENDINGS = (("script", 25), ("quit", 20), ("esc", 25), ("frames", 30))


class SplitMix64:
    """The game's own generator, so that the games do not depend on the Python that makes them."""

    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        return ((self.next() >> 32) * n) >> 32

    def between(self, low, high):
        """low to high, both included."""
        return low + self.below(high - low + 1)

    def chance(self, per_thousand):
        return self.below(1000) < per_thousand

    def pick(self, items):
        return items[self.below(len(items))]

    def weighted(self, table):
        """The name of a (name, weight, ...) row, by weight."""
        roll = self.below(sum(row[1] for row in table))
        for row in table:
            if roll < row[1]:
                return row
            roll -= row[1]
        raise AssertionError("weights")


@dataclasses.dataclass
class Game:
    number: int
    run_seed: int
    kind: str  # short, medium, long
    ending: str  # script, quit, esc, frames
    args: list  # the options besides --headless, --script and --trace
    text: str  # the script

    @property
    def name(self):
        return f"{self.number:04d}"


def game_state_seed(run_seed, number):
    """The generator state of game number: a mix of the run's seed, then the number added."""
    return (SplitMix64(run_seed).next() + number) & MASK64


class Events:
    """A script's event lines in time order, and what the script holds so far."""

    def __init__(self, rng, allow_ending_keys, faster_budget):
        self.rng = rng
        self.lines = []
        self.time = 0
        self.allow_ending_keys = allow_ending_keys
        self.faster_left = faster_budget
        self.held = set()

    def add(self, text):
        self.lines.append((self.time, text))

    def advance(self, ms):
        self.time += ms

    def move(self):
        r = self.rng
        roll = r.below(100)
        if roll < 70:
            x, y = r.between(0, 639), r.between(0, 479)
        elif roll < 90:
            x, y = r.pick(EDGE_X), r.pick(EDGE_Y)
        else:
            x, y = r.between(0, 65535), r.between(0, 65535)
        self.add(f"move {x} {y}")

    def hide(self):
        # Past x 32767 the helicopter is drawn off the screen, where nothing reaches it: a long game keeps
        # its helicopters there most of the time.
        self.add(f"move {self.rng.between(32768, 65535)} {self.rng.between(0, 65535)}")

    def button(self):
        r = self.rng
        name = r.pick(BUTTONS)
        # Mostly a press and its release; sometimes a lone release or a second press.
        if name in self.held and r.chance(850):
            self.held.discard(name)
            self.add(f"up {name}")
        elif r.chance(100):
            self.add(f"up {name}")
        else:
            self.held.add(name)
            self.add(f"down {name}")

    def key_name(self):
        r = self.rng
        roll = r.below(100)
        if roll < 30:
            name = r.pick(NAMED_KEYS)
        elif roll < 45:
            name = r.pick(("a", "A", "z", "Z"))
        elif roll < 70:
            code = r.between(33, 126)
            name = chr(code) if code != ord("#") else "char 35"
        elif roll < 85:
            name = f"char {r.between(1, 255)}"
        else:
            name = f"scan {r.between(0, 255)}"
        if name in ENDING_KEYS and not self.allow_ending_keys:
            return "z"
        if name in FASTER_KEYS:
            if self.faster_left == 0:
                return "Z"
            self.faster_left -= 1
        return name

    def key(self):
        self.add(f"key {self.key_name()}")

    def burst(self):
        # Keys and buttons within a millisecond or two: the keyboard buffer of 15 overflows, a frame acts on
        # the first key and drops the rest raw.
        for _ in range(self.rng.between(2, 20)):
            if self.rng.chance(800):
                self.key()
            else:
                self.button()
            self.advance(self.rng.below(3))


def play(events, span_ms, hiding):
    """Fills events with play up to span_ms of game time; hiding: mostly off the screen."""
    r = events.rng
    while events.time < span_ms:
        roll = r.below(1000)
        if hiding and roll < 600:
            events.hide()
            gap = r.between(5, 60) * FRAME_MS
        elif roll < 650:
            events.move()
            gap = r.between(0, 3) * FRAME_MS + r.below(FRAME_MS)
        elif roll < 850:
            events.button()
            gap = r.below(2 * FRAME_MS)
        elif roll < 970:
            events.key()
            gap = r.below(3 * FRAME_MS)
        elif roll < 990:
            events.burst()
            gap = r.below(FRAME_MS)
        else:
            # A stretch with no input at all.
            gap = r.between(10, 100) * FRAME_MS
        # Now and then two events at the same time.
        events.advance(0 if r.chance(50) else gap)


def make_game(run_seed, number):
    """Game number of the run seeded run_seed."""
    r = SplitMix64(game_state_seed(run_seed, number))
    kind, _, min_frames, max_frames = r.weighted(KINDS)
    ending = r.weighted(ENDINGS)[0]
    frames = r.between(min_frames, max_frames)
    cut = ending == "frames"
    # Short games may end on Esc at any moment; longer ones only where their plan says.
    events = Events(r, allow_ending_keys=kind == "short" and ending != "esc",
                    faster_budget=1000 if cut else FASTER_BUDGET)
    if r.chance(300):
        events.add("move 320 200")
    play(events, frames * FRAME_MS, hiding=kind == "long" or (kind == "medium" and r.chance(500)))

    args = []
    if ending == "quit":
        events.add("quit")
        # What follows a quit is never acted on, but it is read.
        if r.chance(300):
            events.advance(r.between(0, 5 * FRAME_MS))
            events.key()
    elif ending == "esc":
        events.add("key esc")
        # The report waits for a key; some games give it one, others end with none left.
        for _ in range(r.below(4)):
            events.advance(r.below(3 * FRAME_MS))
            if r.chance(500):
                events.move()
            else:
                events.key()
    elif cut:
        # The cut may come before the script's end or long after it, with the game left alone since.
        args += ["--frames", str(max(1, frames + r.between(-frames // 2, frames // 2)))]
        if r.chance(100):
            # An event at the last time a script can hold, which only the cut ends the waiting for.
            events.lines.append((MAX_TIME, "key x"))

    options, header = machine(r)
    return Game(number, run_seed, kind, ending, args + options, script_text(r, header, events.lines))


def machine(r):
    """The game's seed and adapter: the options that give them, and the header lines that do."""
    seed = r.next() if r.chance(200) else r.below(MAX_NARROW_SEED + 1)
    adapter = r.pick(("vga", "ega"))
    header = {}
    out = []
    # The seed: in the header, on the command line, or in both (the same value), any 64-bit one either way.
    where = r.below(3)
    if where in (0, 2):
        header["seed"] = seed
    if where in (1, 2):
        out += ["--seed", str(seed)]
    # The adapter: in the header, on the command line, in both, or nowhere (then VGA).
    where = r.below(4)
    if where in (0, 2):
        header["adapter"] = adapter
    if where in (1, 2):
        out += ["--adapter", adapter]
    if where == 3 and adapter == "ega":
        header["adapter"] = adapter
    return out, header


def script_text(r, header, lines):
    """The script's text: the header, then the events in time order, in one of the spellings a reader
    accepts."""
    recording = r.chance(100)
    crlf = r.chance(100)
    out = ["# vrtulnik recording"] if recording else []
    if not recording and r.chance(500):
        out.append("# a statcheck game")
    header = list(header.items())
    if len(header) == 2 and r.chance(500):
        header.reverse()
    out += [f"{k} {v}" for k, v in header]
    for time, text in lines:
        line = f"{time} {text}"
        roll = r.below(1000)
        if roll < 20:
            line = line.replace(" ", "\t")
        elif roll < 40:
            line = "  " + line.replace(" ", "  ") + " "
        elif roll < 50:
            line += "  # a comment"
        elif roll < 55:
            out.append("")
        elif roll < 58:
            out.append("# a comment line")
        out.append(line)
    if recording:
        out.append("# end of recording")
    end = "\r\n" if crlf else "\n"
    return end.join(out) + end


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, required=True, help="the run's seed")
    parser.add_argument("--games", type=int, default=1000)
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("."))
    options = parser.parse_args(argv)
    options.out.mkdir(parents=True, exist_ok=True)
    for n in range(1, options.games + 1):
        game = make_game(options.seed, n)
        (options.out / f"{game.name}.script").write_bytes(game.text.encode())
        print(game.name, game.kind, game.ending, " ".join(game.args))
    return 0


if __name__ == "__main__":
    sys.exit(main())
