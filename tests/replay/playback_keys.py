#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A recording played in a real window under Xvfb, driven by the viewer's keys.

Space pauses and resumes, + and - change the speed, the arrows, PgUp/PgDn and Home seek. A playback without
seeks writes exactly the headless replay's trace, at any speed; 16x plays the game many times faster than
1x; a pause holds the position; every frame a seeking playback writes is the fresh game's frame, and the
picture a seek back lands on while paused is the --shot of that frame. The playback's clock runs CLOCK_RATE
times faster than the real one: the keys and the speeds are mechanics of game time.
"""
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support" / "py"))
from vrtulnik_test import xwd  # noqa: E402
from vrtulnik_test.png import read_indexed  # noqa: E402
from vrtulnik_test.run_env import in_language, with_clock_rate  # noqa: E402
from vrtulnik_test.trace import read_records  # noqa: E402
from vrtulnik_test.xserver import XServer  # noqa: E402

SCRIPT = Path(__file__).resolve().parent.parent / "golden" / "buttons_sweep_vga.script"
TITLE = re.compile(r"^Vrtulnik - prehravani (\d+):(\d\d) / (\d+):(\d\d), (\S+)$")
# Four times the real clock, not more: at 16x the game then runs 64 seconds a second, and the rates are still
# read off the title's whole seconds, looked at every 50 ms, to within a few per cent.
CLOCK_RATE = 4
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


def fail(message):
    print(f"playback-keys: FAILED: {message}")
    sys.exit(1)


class Playback:
    def __init__(self, x, binary, trace):
        self.x, self.trace = x, trace
        self.process = subprocess.Popen([binary, "--scale", "1", "--script", SCRIPT, "--trace", trace],
                                        env=in_language(with_clock_rate(x.env, CLOCK_RATE), "cs"),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = x.find_window(self.process)
        x.xdotool("windowactivate", "--sync", self.window, check=False)

    def title(self):
        return self.x.xdotool("getwindowname", self.window, check=False).strip()

    def state(self):
        """(position in whole seconds, the speed or 'pauza'), or None for a title that is not the playback's."""
        m = TITLE.match(self.title())
        return (int(m.group(1)) * 60 + int(m.group(2)), m.group(5)) if m else None

    def key(self, *names):
        for name in names:
            self.x.xdotool("key", "--clearmodifiers", name)
            time.sleep(0.05)

    def wait(self, what, test, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                fail(f"the playback ended ({self.process.returncode}) while waiting for {what}")
            state = self.state()
            if state and test(*state):
                return state
            time.sleep(0.05)
        fail(f"no {what}; the title says {self.title()!r}")

    def turn_after(self, second):
        """Waits for the title's position to pass second; gives the position and the real time it was seen."""
        at, _ = self.wait(f"the position past {second} s", lambda at, speed: at > second)
        return at, time.monotonic()

    def finish(self, timeout=120):
        """The playback's end: its last picture stays, the trace complete, until a key."""
        try:
            self.x.dismiss_held_playback(self.process, self.trace.exists, timeout=timeout)
            out, err = self.process.communicate(timeout=timeout)
        except (subprocess.TimeoutExpired, RuntimeError):
            self.process.kill()
            fail("the playback did not end")
        if self.process.returncode != 0:
            fail(f"the playback ended with {self.process.returncode}: {err}")
        return out


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp, XServer() as x:
        tmp = Path(tmp)
        headless, plain, seeking = tmp / "headless.jsonl", tmp / "plain.jsonl", tmp / "seeking.jsonl"
        r = subprocess.run([binary, "--headless", "--script", SCRIPT, "--trace", headless], capture_output=True,
                           text=True, timeout=120)
        if r.returncode != 0:
            fail(f"the headless replay ended with {r.returncode}: {r.stderr}")
        fresh = {rec["frame"]: rec for rec in read_records(headless) if rec["event"] == "frame"}

        # Without seeks: pausing and the speed change when frames are seen, never what they are.
        game = Playback(x, binary, plain)
        first, _ = game.wait("the playback's title at 1x", lambda at, speed: speed == "1x")
        # Each rate is game time over real time, both taken where the title's second turns over: there the game
        # time is that whole second, to within a frame, where a second read at any moment may be off by one.
        first, began = game.turn_after(first)
        at, ended = game.turn_after(first + 3)
        slow_rate = (at - first) / (ended - began)
        game.key("space")
        held, _ = game.wait("the pause in the title", lambda at, speed: speed == "pauza")
        # As long as two seconds of play at 1x would take.
        time.sleep(2 / CLOCK_RATE)
        if game.state() != (held, "pauza"):
            fail(f"the position moved during the pause: {held} s, then {game.title()!r}")
        game.key("space", "plus", "plus", "minus", "plus", "plus", "plus")
        start, _ = game.wait("16x in the title", lambda at, speed: speed == "16x")
        start, began = game.turn_after(start)
        at, ended = game.turn_after(start + 29)
        fast_rate = (at - start) / (ended - began)
        game.finish()
        if not 6 * slow_rate < fast_rate < 32 * slow_rate:
            fail(f"16x played {fast_rate:.1f} s of game a second, 1x {slow_rate:.2f}")
        if plain.read_text() != headless.read_text():
            v = subprocess.run([binary, "--headless", "--script", SCRIPT, "--verify", plain], capture_output=True,
                               text=True, timeout=120)
            fail(f"the playback's trace is not the headless replay's: {v.stderr.strip()}")

        # Seeks, paused: on 10 s, back 20 s (run again from the start), then the picture; then Home.
        game = Playback(x, binary, seeking)
        game.key("plus", "plus", "plus", "plus")
        game.wait("40 s played", lambda at, speed: at >= 40)
        game.key("space")
        paused, _ = game.wait("the pause in the title", lambda at, speed: speed == "pauza")
        game.key("Right")
        on, _ = game.wait("a seek 10 s on", lambda at, speed: at >= paused + 10 and speed == "pauza")
        if on > paused + 11:
            fail(f"a seek 10 s on from {paused} s went to {on} s")
        game.key("Left", "Left")
        back, _ = game.wait("a seek 20 s back", lambda at, speed: at <= on - 19 and speed == "pauza")
        if back < on - 21:
            fail(f"a seek 20 s back from {on} s went to {back} s")
        time.sleep(1 / CLOCK_RATE)
        if game.state() != (back, "pauza"):
            fail(f"the playback did not stay paused where it landed: {game.title()!r}")
        picture = xwd.capture(game.window, x.display)
        game.key("Home")
        game.wait("the start", lambda at, speed: at == 0 and speed == "pauza")
        game.key("space", "Next")  # PgDn at the start: nowhere to go
        game.wait("the playback running again", lambda at, speed: speed == "16x")
        game.key("Prior")
        game.wait("a seek 60 s on", lambda at, speed: at >= 60)
        # The game's start-up line is the console's once, however often a seek back ran the game again.
        if game.finish().splitlines() != ["External graphics driver registered."]:
            fail("the console's lines were written again by a seek back")

        trace = read_records(seeking)
        seeks = [rec for rec in trace if rec["event"] == "seek"]
        if [rec["event"] for rec in (trace[0], trace[-1])] != ["start", "exit"] or trace[-1]["code"] != 0:
            fail("the seeking playback's trace does not run from start to exit 0")
        if len(seeks) < 4:
            fail(f"{len(seeks)} seek records, for four seeks")
        for rec in trace:
            if rec["event"] == "frame" and rec != fresh[rec["frame"]]:
                fail(f"frame {rec['frame']} after a seek is not the fresh game's")
        landed = [rec for rec in seeks if rec["to"] > 0 and rec["to"] < rec["from"]][-1]["to"]
        shot = tmp / "shot.png"
        r = subprocess.run([binary, "--headless", "--script", SCRIPT, "--shot", f"{landed}:{shot}"],
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            fail(f"the shot of frame {landed} ended with {r.returncode}: {r.stderr}")
        expected = [[PALETTE[i] for i in row] for row in read_indexed(shot)[3]]
        if picture.rgb != expected:
            wrong = sum(a != b for row, want in zip(picture.rgb, expected) for a, b in zip(row, want))
            picture.write_png(tmp / "window.png")
            fail(f"the window after the seek back differs from frame {landed}'s shot in {wrong} pixels")
        print(f"playback-keys: ok (1x {slow_rate:.2f}, 16x {fast_rate:.1f} s a second; landed on frame {landed})")
        print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
