#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""--verify as a whole program: a reference that cannot be read, at the start and during the game; a game
ended by a signal, recorded and replayed against its own trace; the memory a long reference takes; a shot
the game never reached.

    verify.py BINARY

A reference that cannot be read is exit 2 with one line naming it, at once when its first record cannot be
read, and after a clean end of the game (report drawn, trace complete) when a later one cannot. A recording
of a game that a signal ended replays into a trace that verifies against the original's: exit 0.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "py"))
from vrtulnik_test.run_env import headless_env  # noqa: E402
from vrtulnik_test.trace import read_records as records  # noqa: E402

PROGRAM = None
TIMEOUT = 60
# Past x 32767 the helicopter is drawn off the screen where nothing can reach it: a game that lasts.
LASTING = "seed 9\n0 move 40000 200\n"
# A loader of the whole reference would hold every byte of it; a reader of one line at a time does not grow
# past its buffers.
FLAT_GROWTH_KB = 2 * 1024


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vrtulnik-verify-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return self.path(name)

    def run_game(self, *args):
        started = time.monotonic()
        r = subprocess.run([PROGRAM, *args], capture_output=True, timeout=TIMEOUT, cwd=self.dir, env=headless_env())
        return r, time.monotonic() - started

    def assert_one_line(self, err, *words):
        text = err.decode(errors="replace")
        self.assertEqual(text.count("\n"), 1, text)
        self.assertTrue(text.startswith("vrtulnik: "), text)
        for w in words:
            self.assertIn(w, text)

    def bytes_written(self, proc):
        """What proc's outputs hold so far: the files in the folder, and the temporaries it has open there,
        which have no name until their commit (found through /proc)."""
        total = 0
        for entry in os.scandir(self.dir):
            try:
                total += entry.stat().st_size
            except FileNotFoundError:  # a temporary renamed to its final name meanwhile
                pass
        folder = os.path.realpath(self.dir)
        try:
            fds = os.listdir(f"/proc/{proc.pid}/fd")
        except OSError:
            return total
        for fd in fds:
            try:
                target = os.readlink(f"/proc/{proc.pid}/fd/{fd}")
                if os.path.dirname(target) == folder and target.endswith(" (deleted)"):
                    total += os.stat(f"/proc/{proc.pid}/fd/{fd}").st_size
            except OSError:
                pass
        return total

    def lasting_game(self, sig, trace, record):
        """Plays the lasting game until sig ends it; returns its exit code."""
        script = self.write("lasting.script", LASTING)
        proc = subprocess.Popen([PROGRAM, "--headless", "--script", script, "--frames", "4294967295",
                                 "--trace", trace, "--record", record], cwd=self.dir, env=headless_env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(proc.stderr.close)
        self.addCleanup(proc.kill)
        # The signal must find the game running, its handlers in place: wait for frames in the trace, under
        # whatever name it grows.
        deadline = time.monotonic() + TIMEOUT
        while self.bytes_written(proc) < 100_000:
            self.assertIsNone(proc.poll(), "the game ended before the signal")
            self.assertLess(time.monotonic(), deadline, "the game never started")
            time.sleep(0.05)
        time.sleep(0.5)
        proc.send_signal(sig)
        _, err = proc.communicate(timeout=TIMEOUT)
        self.assertEqual(err, b"")
        return proc.returncode


class UnreadableReference(Scratch):
    def test_a_reference_whose_first_record_cannot_be_read_stops_the_run_at_once(self):
        cases = [
            ("a directory", self.dir, "cannot read the trace to verify against: Is a directory"),
            ("a line that never ends", "/dev/zero", "/dev/zero:1: a line longer than 1048576 bytes (1 MiB)"),
            ("a script given by mistake", self.write("game.script", LASTING), "game.script:1: not a trace record"),
        ]
        for name, reference, words in cases:
            with self.subTest(name):
                r, took = self.run_game("--headless", "--script", self.write("s.script", LASTING),
                                        "--frames", "4294967295", "--verify", reference)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertEqual(r.stdout, b"", "the game must not have started")
                self.assert_one_line(r.stderr, reference, words)
                self.assertLess(took, 5)

    def test_a_record_that_cannot_be_read_mid_game_ends_the_game_cleanly_with_2(self):
        script = self.write("short.script", "seed 5\n0 move 300 200\n")
        reference = self.path("reference.jsonl")
        r, _ = self.run_game("--headless", "--script", script, "--frames", "300", "--trace", reference)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(reference, "rb") as f:
            lines = f.read().splitlines(keepends=True)
        # A line too long is found as it is read, right after frame 100 agreed; a line that is no record when
        # frame 101 is compared with it, so that frame is in the trace already.
        cases = (("an overlong line", b" " * (2 << 20) + b"\n", 100), ("not a record", b"seed 5\n", 101))
        for name, bad, frames in cases:
            with self.subTest(name):
                cut = self.write("cut.jsonl", b"".join(lines[:101]) + bad + b"".join(lines[101:]))
                trace, end = self.path("run.jsonl"), self.path("end.png")
                r, _ = self.run_game("--headless", "--script", script, "--frames", "300", "--verify", cut,
                                     "--trace", trace, "--screenshot", end)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assert_one_line(r.stderr, cut + ":102: ")
                got = records(trace)
                self.assertEqual(sum(1 for x in got if x["event"] == "frame"), frames, "the frames checked, no more")
                self.assertEqual([x["event"] for x in got[-2:]], ["report", "exit"])
                self.assertEqual(got[-1]["code"], 2)
                with open(end, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


class SignalEndedGame(Scratch):
    def test_the_recording_of_a_game_a_signal_ended_verifies_against_its_trace(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                trace, record = self.path(f"{sig.name}.jsonl"), self.path(f"{sig.name}.txt")
                self.assertEqual(self.lasting_game(sig, trace, record), 128 + sig)
                self.assertEqual(records(trace)[-1], {"event": "exit", "code": 128 + sig})
                r, _ = self.run_game("--headless", "--script", record, "--verify", trace)
                self.assertEqual((r.returncode, r.stderr), (0, b""))

    def test_a_quit_that_is_not_the_scripts_does_not_stand_in_for_the_signal(self):
        trace, record = self.path("term.jsonl"), self.path("term.txt")
        self.assertEqual(self.lasting_game(signal.SIGTERM, trace, record), 128 + signal.SIGTERM)
        got = records(trace)
        frames = sum(1 for x in got if x["event"] == "frame")
        # The same frames, ended by --frames instead of the recording's quit: the exit record differs.
        lasting = self.write("again.script", LASTING)
        r, _ = self.run_game("--headless", "--script", lasting, "--frames", str(frames), "--verify", trace)
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertEqual(r.stderr.decode(), f"verify: record {len(got)}: code: expected 143, got 0\n")


class LongReference(Scratch):
    def peak_kb(self, *args):
        """The peak resident memory of the program, in kB, read from /proc as it runs (the rusage of a child
        would also count the test's own image, which the child had until its exec)."""
        proc = subprocess.Popen([PROGRAM, *args], cwd=self.dir, env=headless_env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        self.addCleanup(proc.kill)
        peak = 0
        while proc.poll() is None:
            try:
                with open(f"/proc/{proc.pid}/status") as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                pass
            time.sleep(0.01)
        err = proc.stderr.read()
        proc.stderr.close()
        self.assertEqual((proc.returncode, err), (0, b""))
        return peak

    def test_a_long_reference_is_verified_in_flat_memory(self):
        reference = self.path("long.jsonl")
        game = ["--headless", "--script", self.write("lasting.script", LASTING), "--frames", "70000"]
        r, _ = self.run_game(*game, "--trace", reference)
        self.assertEqual(r.returncode, 0, r.stderr)
        size_kb = os.path.getsize(reference) // 1024
        self.assertGreater(size_kb, 2 * FLAT_GROWTH_KB * 8)
        # The same game making the same records, written away instead of checked, is the measure.
        alone = self.peak_kb(*game, "--trace", "/dev/null")
        verifying = self.peak_kb(*game, "--verify", reference)
        self.assertLess(verifying - alone, FLAT_GROWTH_KB, f"peak {verifying} kB against {alone} kB, "
                        f"a reference of {size_kb} kB")


class ShotPastTheEnd(Scratch):
    def test_a_shot_the_game_never_reached_is_named_at_the_end(self):
        script = self.write("short.script", "seed 5\n0 move 300 200\n")
        reached, missed = self.path("reached.png"), self.path("missed.png")
        r, _ = self.run_game("--headless", "--script", script, "--frames", "5", "--shot", f"9:{missed}",
                             "--shot", f"5:{reached}")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.decode(), f"vrtulnik: {missed}: the game ended at frame 5, before frame 9\n")
        self.assertTrue(os.path.exists(reached))
        self.assertFalse(os.path.exists(missed))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
