#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A clip and the standard streams: its progress on standard error when that is a terminal (a
pseudo-terminal here), rewritten in place at most a few times a second and erased at the end; nothing when
it is not one; and `--gif -` into a pipe, byte for byte the clip a file gets.

    clip_streams.py BINARY
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "py"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import busy_game  # noqa: E402
from vrtulnik_test.run_env import headless_env  # noqa: E402

BINARY = None
# The busy game's first frames at scale 2: a clip of them takes some seconds, well past the half second
# before the progress shows.
FRAMES = 3000


class ClipStreams(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.script = os.path.join(cls.dir.name, "busy.script")
        with open(cls.script, "w") as f:
            f.write(busy_game.script_text(busy_game.DETOURS))
        with open(cls.script) as f:
            cls.last_event = max(int(line.split()[0]) for line in f if line[:1].isdigit())

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def game(self, *more):
        return [BINARY, "--headless", "--script", self.script, "--frames", str(FRAMES), "--gif-scale", "2", *more]

    def run_on_terminal(self, args):
        """Runs args with standard error a pseudo-terminal; everything written there, and the wall time."""
        master, slave = pty.openpty()
        started = time.monotonic()
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=slave,
                                   env=headless_env())
        os.close(slave)
        written = b""
        while True:
            ready, _, _ = select.select([master], [], [], 60)
            if not ready:
                process.kill()
                self.fail("the program wrote nothing for a minute")
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the last writer closed the terminal
                break
            if not chunk:
                break
            written += chunk
        code = process.wait(60)
        os.close(master)
        return code, written.decode(), time.monotonic() - started

    def test_a_long_clip_cut_by_frames_shows_its_game_time_and_size_on_a_terminal_and_erases_the_line(self):
        clip = os.path.join(self.dir.name, "tty.gif")
        code, err, wall = self.run_on_terminal(self.game("--gif", clip))
        self.assertEqual(code, 0, err)
        self.assertTrue(err.endswith("\r\x1b[K"), repr(err[-80:]))
        self.assertNotIn("\n", err, "the progress is one line, written over")
        updates = re.findall(r"\rvrtulnik: (.*?)\x1b\[K", err)
        self.assertGreaterEqual(len(updates), 1, repr(err))
        self.assertLessEqual(len(updates), wall * 4 + 1, "at most four times a second")
        # --frames ends the game long before the script's last event, so no share of the script is shown (it
        # would never near 100 %): the game time so far, which only grows and stays within the frames' time.
        times = []
        for line in updates:
            m = re.fullmatch(re.escape(clip) + r": (\d+):(\d\d) of game, (\d+)\.(\d) MiB", line)
            self.assertIsNotNone(m, line)
            times.append(int(m.group(1)) * 60 + int(m.group(2)))
        self.assertEqual(times, sorted(times), "the game time only grows")
        self.assertLess(times[-1], self.last_event // 1000)
        self.assertGreater(os.path.getsize(clip), 0)

    def test_a_clip_shows_no_progress_where_standard_error_is_no_terminal(self):
        r = subprocess.run(self.game("--gif", os.path.join(self.dir.name, "pipe.gif")), stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, env=headless_env(), timeout=120)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, b"")

    def test_a_clip_on_the_standard_output_into_a_pipe_is_the_clip_a_file_gets(self):
        args = [BINARY, "--headless", "--script", self.script, "--frames", "500"]
        clip = os.path.join(self.dir.name, "file.gif")
        subprocess.run(args + ["--gif", clip], check=True, stdout=subprocess.DEVNULL, env=headless_env(), timeout=60)
        process = subprocess.Popen(args + ["--gif", "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=headless_env(), cwd=self.dir.name)
        out, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, err)
        with open(clip, "rb") as f:
            self.assertTrue(out == f.read(), "the same bytes")
        self.assertTrue(out.startswith(b"GIF89a") and out.endswith(b";"))
        self.assertEqual(err.decode(), "External graphics driver registered.\n",
                         "the console's line leaves the standard output to the clip")
        self.assertFalse(os.path.exists(os.path.join(self.dir.name, "-")), "no file named -")


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
