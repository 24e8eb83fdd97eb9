#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Kept games, played in real windows under Xvfb: every live game lands in the folder of kept games, and
what was kept replays into exactly the frames that were played, a resumed game and a taken-over one too.

1. A live game closed by a signal is kept under its start time, ending with its quit, and its headless
   replay writes the live game's trace.
2. Two games ended by signals at the same moment both land, under two names.
3. --resume plays the last unfinished game unseen and goes on live; the continued game notes where its live
   play began, the unfinished one is gone, and the continued recording replays headless into the old game's
   frames up to there and the live frames after.
4. T in a playback takes the game over: the kept game notes the file and the frame, and replays headless into
   the trace the window wrote.
5. A game whose kept file cannot be made is one warning, and the game goes on.

The game's clock runs faster than the real one: what is recorded and compared is game time either way.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support" / "py"))
from vrtulnik_test import xwd  # noqa: E402
from vrtulnik_test.run_env import in_language, with_clock_rate  # noqa: E402
from vrtulnik_test.trace import read_records  # noqa: E402
from vrtulnik_test.waiting import waiter  # noqa: E402
from vrtulnik_test.xserver import XServer  # noqa: E402

SCRIPT = Path(__file__).resolve().parent.parent / "golden" / "buttons_sweep_vga.script"
PLAY_RATE = 4
KEPT_NAME = re.compile(r"^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-\d+)?\.txt$")
REPORT_BLUE = 0x0000AA


def fail(message):
    print(f"kept-games: FAILED: {message}")
    sys.exit(1)


wait_for = waiter(fail)


class Game:
    """The program in a window on x, with args; its trace goes to trace."""

    def __init__(self, x, binary, state, trace, *args):
        self.x, self.trace = x, trace
        env = in_language(with_clock_rate(dict(x.env, XDG_STATE_HOME=str(state)), PLAY_RATE), "en")
        self.process = subprocess.Popen([binary, "--scale", "1", "--trace", trace, *map(str, args)], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = x.find_window(self.process)
        x.xdotool("windowactivate", "--sync", self.window, check=False)

    def title(self):
        return self.x.xdotool("getwindowname", self.window, check=False).strip()

    def play(self, seconds):
        """Moves the pointer across the field and clicks, for seconds of the real clock."""
        end, step = time.monotonic() + seconds, 0
        while time.monotonic() < end:
            step += 1
            self.x.xdotool("mousemove", "--window", self.window, 100 + step * 37 % 440, 80 + step * 53 % 240,
                           check=False)
            if step % 5 == 0:
                self.x.xdotool("click", "1" if step % 10 else "3", check=False)
            time.sleep(0.02)

    def end_by_escape(self):
        """Esc until the report shows, then a key: the game's own end."""
        def over():
            if self.process.poll() is not None:
                return True
            try:
                return xwd.capture(self.window, self.x.display).at(165, 125) == REPORT_BLUE
            except subprocess.CalledProcessError:
                return False
        deadline = time.monotonic() + 60
        while not over():
            if time.monotonic() > deadline:
                fail("the report never showed")
            self.x.xdotool("key", "Escape", check=False)
            time.sleep(0.3)
        if self.process.poll() is None:
            self.x.xdotool("key", "space", check=False)
        return self.finish()

    def finish(self, timeout=60):
        try:
            _, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the window game did not end")
        return self.process.returncode, err


def headless_trace(binary, recording, trace):
    r = subprocess.run([binary, "--headless", "--allow-cut", "--script", recording, "--trace", trace],
                       capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        fail(f"the headless replay of {recording.name} ended with {r.returncode}: {r.stderr}")
    return read_records(trace)


def kept(state):
    folder = state / "vrtulnik" / "games"
    return sorted(folder.iterdir()) if folder.exists() else []


def frames(records):
    return [r for r in records if r["event"] == "frame"]


def comment(path, key):
    for line in path.read_text().splitlines():
        if line.startswith(f"# {key}: "):
            return line[len(key) + 4:]
    return None


def verified(binary, state):
    """Every game of the kept folder replays into its own report."""
    r = subprocess.run([binary, "--verify-all", state / "vrtulnik" / "games"], capture_output=True, text=True,
                       timeout=120, env=in_language(dict(os.environ), "en"))
    if r.returncode != 0 or not r.stdout.strip().endswith(": verified"):
        fail(f"the kept games are not verified ({r.returncode}): {r.stdout}{r.stderr}")


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp, XServer() as x:
        tmp = Path(tmp)
        state = tmp / "state"

        # 1. A live game, closed by a signal, is kept; its replay is the game that was played.
        live = Game(x, binary, state, tmp / "live.jsonl", "--seed", "5")
        live.play(2)
        live.process.send_signal(signal.SIGTERM)
        code, err = live.finish()
        if code != 128 + signal.SIGTERM:
            fail(f"the live game ended with {code}: {err}")
        files = kept(state)
        if len(files) != 1 or not KEPT_NAME.match(files[0].name):
            fail(f"the kept folder holds {[f.name for f in files]}, not one game named by its start")
        first = files[0]
        if first.read_text() .splitlines()[-1] != "# end of recording" or comment(first, "exit") != "143":
            fail("the kept game is not a whole recording that ended with the signal's code")
        live_trace = read_records(tmp / "live.jsonl")
        replayed = headless_trace(binary, first, tmp / "live-replay.jsonl")
        if replayed[:-1] != live_trace[:-1] or len(frames(live_trace)) < 10:
            fail("the kept game does not replay into the frames that were played")

        # 2. Two games ended at the same moment both land.
        pair = [Game(x, binary, state, tmp / f"pair{i}.jsonl", "--seed", str(10 + i)) for i in range(2)]
        time.sleep(1)
        for game in pair:
            game.process.send_signal(signal.SIGTERM)
        for game in pair:
            game.finish()
        names = [f.name for f in kept(state)]
        if len(names) != 3 or any(n.endswith(".part") for n in names) or len(set(names)) != 3:
            fail(f"two games ended at once did not both land: {names}")
        seeds = sorted(comment(state / "vrtulnik" / "games" / n, "command") for n in names)
        if not all(s and "--seed" in s for s in seeds):
            fail(f"a kept game lacks its command line: {seeds}")
        for f in kept(state):
            if f != first:
                f.unlink()

        # 3. --resume: the last unfinished game goes on live, and replaces the unfinished one.
        resumed = Game(x, binary, state, tmp / "resumed.jsonl", "--resume")
        wait_for("the live game after the unseen run", lambda: "playback" not in resumed.title())
        resumed.play(2)
        code, err = resumed.end_by_escape()
        if code != 0:
            fail(f"the resumed game ended with {code}: {err}")
        files = kept(state)
        if first in files or len(files) != 1:
            fail(f"the unfinished game was not replaced: {[f.name for f in files]}")
        continued = files[0]
        at = comment(continued, "resumed-at")
        if at is None or not at.isdigit():
            fail("the continued game does not say where its live play began")
        at = int(at)
        window_trace = read_records(tmp / "resumed.jsonl")
        seeks = [r for r in window_trace if r["event"] == "seek"]
        if len(seeks) != 1 or seeks[0]["to"] != at:
            fail(f"the unseen run did not land on frame {at}: {seeks}")
        whole = headless_trace(binary, continued, tmp / "continued.jsonl")
        old = {r["frame"]: r for r in frames(replayed)}
        if [r for r in frames(whole) if r["frame"] <= at] != [old[f] for f in sorted(old) if f <= at]:
            fail("the continued game's first part is not the unfinished game")
        after = [r for r in window_trace if r["event"] in ("frame", "report") and r.get("frame", at + 1) > at]
        if [r for r in whole if r["event"] in ("frame", "report") and r.get("frame", at + 1) > at] != after:
            fail("the continued game's live part does not replay into the frames that were played")
        if len([r for r in after if r["event"] == "frame"]) < 10:
            fail("too few live frames after the resume")
        verified(binary, state)
        continued.unlink()

        # 4. T takes a playback over.
        taken = Game(x, binary, state, tmp / "taken.jsonl", "--script", SCRIPT)
        wait_for("the playback's title", lambda: "playback" in taken.title())
        time.sleep(1)
        x.xdotool("key", "t", check=False)
        wait_for("the live game after T", lambda: "playback" not in taken.title())
        taken.play(2)
        code, err = taken.end_by_escape()
        if code != 0:
            fail(f"the taken-over game ended with {code}: {err}")
        files = kept(state)
        if len(files) != 1:
            fail(f"the taken-over game was not kept: {[f.name for f in files]}")
        note = comment(files[0], "taken-over")
        m = re.fullmatch(r"buttons_sweep_vga\.script at (\d+)", note or "")
        if not m:
            fail(f"the taken-over game's note is {note!r}")
        window_trace = read_records(tmp / "taken.jsonl")
        whole = headless_trace(binary, files[0], tmp / "taken-replay.jsonl")
        if whole[:-1] != window_trace[:-1]:
            fail("the taken-over game does not replay into the frames that were played")
        verified(binary, state)
        took = int(m.group(1))
        script = {r["frame"]: r for r in frames(headless_trace(binary, SCRIPT, tmp / "script.jsonl"))}
        if any(r != script[r["frame"]] for r in frames(whole) if r["frame"] <= took):
            fail("the taken-over game's first part is not the playback's")
        if len([r for r in frames(whole) if r["frame"] > took]) < 10:
            fail("too few live frames after the take-over")
        # 5. A kept game that cannot be written is one warning, and the game goes on.
        blocked = tmp / "blocked"
        blocked.mkdir()
        (blocked / "vrtulnik").write_text("a file where the folder of kept games would be\n")
        lost = Game(x, binary, blocked, tmp / "lost.jsonl", "--seed", "6")
        lost.play(1)
        lost.process.send_signal(signal.SIGTERM)
        code, err = lost.finish()
        warnings = [line for line in err.splitlines() if "keeping" in line]
        if code != 128 + signal.SIGTERM or len(warnings) != 1 or len(frames(read_records(tmp / "lost.jsonl"))) < 5:
            fail(f"a game that could not be kept did not go on with one warning ({code}): {err}")

        print(f"kept-games: ok (resumed at frame {at} of {len(old)}, taken over at frame {took})")
        print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
