#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The place of a game just played, in a real window under Xvfb: after the report of a live game that is
kept, the window's title says where it stands in the hall of fame, and its picture is the report as ever.

1. Two games played headless are kept in the state folder and shown once by --scores, so that their verdicts
   are kept.
2. A live game in the window, played a moment and ended by Esc: while its report waits, the title is
   "Vrtulnik - 3. misto v sini slavy" (it hit no more than either), and the report's box is on the picture.
3. Once it ends, the game is kept and judged: --scores ranks it third, and the verdicts know all three.
"""
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support" / "py"))
from vrtulnik_test import xwd  # noqa: E402
from vrtulnik_test.run_env import in_language, with_clock_rate  # noqa: E402
from vrtulnik_test.waiting import waiter  # noqa: E402
from vrtulnik_test.xserver import XServer  # noqa: E402

GOLDEN = Path(__file__).resolve().parent.parent / "golden"
REPORT_BLUE = 0x0000AA


def fail(message):
    print(f"hall-of-fame-title: FAILED: {message}")
    sys.exit(1)


wait_for = waiter(fail)


def run(binary, env, *args):
    r = subprocess.run([binary, *map(str, args)], env=env, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        fail(f"vrtulnik {' '.join(map(str, args))} ended with {r.returncode}: {r.stderr}")
    return r.stdout


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp, XServer() as x:
        tmp = Path(tmp)
        state = tmp / "state"
        games = state / "vrtulnik" / "games"
        games.mkdir(parents=True)
        env = in_language(dict(x.env, XDG_STATE_HOME=str(state), HOME=str(tmp)), "cs")
        # Two finished games kept as the window would keep them: one lost its last helicopter, the other ended
        # by Esc, its report by a key. The live game started after both, so it stands third even if it hits as
        # little as the second.
        esc = tmp / "esc.script"
        esc.write_text("seed 5\nadapter vga\n0 move 100 100\n0 down left\n3000 key esc\n4000 key space\n")
        for n, script in enumerate([GOLDEN / "bombing_vga.script", esc]):
            run(binary, env, "--headless", "--script", script, "--record", games / f"2026-01-0{n + 1}_10-00-00.txt")
        table = run(binary, env, "--scores")
        if "\n2. " not in table:
            fail(f"the two kept games are not both ranked:\n{table}")

        process = subprocess.Popen([binary, "--scale", "1", "--seed", "3"], env=with_clock_rate(env, 4),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        window = x.find_window(process)
        x.xdotool("windowactivate", "--sync", window, check=False)
        time.sleep(1)

        def report_shown():
            if process.poll() is not None:
                fail("the game ended before its report was seen")
            try:
                if xwd.capture(window, x.display).at(165, 125) == REPORT_BLUE:
                    return True
            except subprocess.CalledProcessError:
                return False
            # Esc again until the report shows: the game reads a key only now and then.
            x.xdotool("key", "Escape", check=False)
            time.sleep(0.3)
            return False
        wait_for("the report", report_shown)
        title = wait_for("the place in the title", lambda: (lambda t: t if "misto" in t else None)(
            x.xdotool("getwindowname", window, check=False).strip()), timeout=20)
        if title != "Vrtulnik - 3. misto v sini slavy":
            fail(f"the title after the report is {title!r}")
        x.xdotool("key", "space", check=False)
        try:
            _, err = process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()
            fail("the window game did not end")
        if process.returncode != 0:
            fail(f"the window game ended with {process.returncode}: {err}")

        kept = sorted(p for p in games.iterdir() if not p.name.startswith("2026-01-0"))
        if len(kept) != 1:
            fail(f"the live game is not kept once: {[p.name for p in games.iterdir()]}")
        verdicts = (state / "vrtulnik" / "verdicts").read_text()
        if kept[0].name not in verdicts:
            fail(f"the live game's verdict is not kept:\n{verdicts}")
        table = run(binary, env, "--scores")
        third = [line for line in table.splitlines() if line.startswith("3.")]
        if not third or "\n4. " in table:
            fail(f"the live game does not stand third:\n{table}")
    print("hall-of-fame-title: ok")


if __name__ == "__main__":
    main()
