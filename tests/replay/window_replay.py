#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A real window game, recorded, replayed headless and in a window: the same game every time.

The game runs under Xvfb at scale 1; xdotool moves the pointer fast and irregularly and clicks in the
middle of pauses. Its recording must replay headless into exactly the trace the window wrote, screen
hashes included, and a window replay of it must give that trace again. The game is played PLAY_RATE times
faster than the real clock, with its input as dense in game time as on the real clock: what is recorded is
game time either way.
"""
import random
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support" / "py"))
from vrtulnik_test import xwd  # noqa: E402
from vrtulnik_test.run_env import FAST_CLOCK_RATE, with_clock_rate  # noqa: E402
from vrtulnik_test.xserver import XServer  # noqa: E402

ReportBlue = 0x0000AA
# Sixteen seconds of game time in four of the real clock, with about as many events as twelve seconds of the
# real clock gave (each of xdotool's calls takes its own real time); the random play's pauses shrink with it.
PLAY_RATE = 4
PLAY_SECONDS = 16


def fail(message):
    print(f"window-replay: FAILED: {message}")
    sys.exit(1)


def main():
    binary = sys.argv[1]
    rng = random.Random(2026)
    with tempfile.TemporaryDirectory() as tmp, XServer() as x:
        tmp = Path(tmp)
        record, played, headless, replayed = (tmp / n for n in ("game.txt", "played.jsonl", "headless.jsonl",
                                                               "replayed.jsonl"))
        game = subprocess.Popen([binary, "--scale", "1", "--seed", "77", "--record", record, "--trace", played],
                                env=with_clock_rate(x.env, PLAY_RATE), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True)
        window = x.find_window(game)
        x.xdotool("windowactivate", "--sync", window, check=False)
        end = time.time() + PLAY_SECONDS / PLAY_RATE
        while time.time() < end:
            x.xdotool("mousemove", "--window", window, rng.randrange(0, 640), rng.randrange(0, 480))
            if rng.random() < 0.15:
                button = rng.choice([1, 3])
                x.xdotool("mousedown", button)
                time.sleep(rng.uniform(0.0, 0.4) / PLAY_RATE)
                x.xdotool("mouseup", button)
            if rng.random() < 0.05:
                x.xdotool("key", rng.choice(["a", "z", "Up", "Left"]))
            time.sleep(rng.uniform(0.0, 0.03) / PLAY_RATE)
        # Esc can be lost to a key in the same frame (the game's rule), so press it until the report shows.
        def report_shown():
            # All three helicopters may be lost in the random play, and a key then ends the report.
            if game.poll() is not None:
                return True
            try:
                return xwd.capture(window, x.display).at(165, 125) == ReportBlue
            except subprocess.CalledProcessError:
                return False  # the window is being redrawn or moved; look again

        deadline = time.time() + 60
        while not report_shown():
            if time.time() > deadline:
                fail("the report never showed")
            x.xdotool("key", "Escape")
            wait_until = time.time() + 0.5
            while time.time() < wait_until and not report_shown():
                time.sleep(0.05)
        if game.poll() is None:
            x.xdotool("key", "space")
        try:
            out, err = game.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            game.kill()
            fail("the window game did not end")
        if game.returncode != 0:
            fail(f"the window game ended with {game.returncode}: {err}")
        frames = played.read_text().count('"event":"frame"')
        if frames < 20:
            fail(f"only {frames} frames were played")

        r = subprocess.run([binary, "--headless", "--script", record, "--trace", headless], capture_output=True,
                           text=True, timeout=120)
        if r.returncode != 0:
            fail(f"headless replay exited {r.returncode}: {r.stderr}")
        if headless.read_text() != played.read_text():
            v = subprocess.run([binary, "--headless", "--script", record, "--verify", played], capture_output=True,
                               text=True, timeout=120)
            fail(f"headless replay differs: {v.stderr.strip()}")

        # The replay is played by game time, which may run faster than the real clock: it proves nothing about it.
        # Its window keeps the last picture, the trace complete, until a key.
        replay = subprocess.Popen([binary, "--scale", "1", "--script", record, "--trace", replayed],
                                  env=with_clock_rate(x.env, FAST_CLOCK_RATE), stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        try:
            x.dismiss_held_playback(replay, replayed.exists, timeout=300)
            _, err = replay.communicate(timeout=60)
        except (subprocess.TimeoutExpired, RuntimeError):
            replay.kill()
            fail("the window replay did not end")
        if replay.returncode != 0:
            fail(f"window replay exited {replay.returncode}: {err}")
        if replayed.read_text() != played.read_text():
            fail("the window replay differs from the game it replays")
        print(f"window-replay: ok ({frames} frames, {len(record.read_text().splitlines())} recorded lines)")
        print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
