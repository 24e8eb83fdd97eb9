#!/usr/bin/env python3
"""Faults from outside: a full disk under the trace, the recording and the screenshots, and signals in
the middle of a game and in the report's wait.

    faults.py BINARY

A full disk must cost the output only: one clear line on stderr, the game goes on to its normal end
(exit 0), and no file is left under the final name unless it is whole; what was there before stays.
A signal ends the game cleanly: the report is drawn, the trace and the screenshot are complete, the
exit code is 128 + n.

The full disk comes three ways: /dev/full (every write fails with ENOSPC), a file-size limit (the write
fails part-way with EFBIG, as on a disk that fills up during the game), and, when this runs as root and
may mount one, a real tmpfs of 128 KiB. Signals are sent to a headless game that would run for days,
and, under an X server of the test's own (Xvfb), to a window game while it pauses and while its report
waits for a key, both with real input and playing a script back.
"""
import json
import os
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
TIMEOUT = 60
PNG_MAGIC = b"\x89PNG\r\n\x1a\n"
# Past x 32767 the helicopter is drawn off the screen where nothing can reach it: a game that lasts.
LASTING = "seed 9\n0 move 40000 200\n"


def headless_env():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return env


def trace_records(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def limit_file_size(limit):
    def apply():
        # The signal would end the program; ignored, the write fails with EFBIG instead.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vrtulnik-faults-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode())
        return self.path(name)

    def run_game(self, *args, preexec=None, env=None):
        return subprocess.run([PROGRAM, *args], capture_output=True, timeout=TIMEOUT, cwd=self.dir,
                              env=env or headless_env(), preexec_fn=preexec)

    def assert_png(self, path):
        with open(path, "rb") as f:
            self.assertEqual(f.read(8), PNG_MAGIC, path)

    def assert_one_line(self, err, *words):
        text = err.decode(errors="replace")
        self.assertEqual(text.count("\n"), 1, text)
        for w in words:
            self.assertIn(w, text)


class FullDisk(Scratch):
    """The game goes on without the output that could not be written."""

    def game_args(self, script=LASTING):
        # A game long enough for the trace to fill a small disk: the helicopter lasts, 400 frames.
        return ["--headless", "--script", self.write("game.script", script), "--frames", "400"]

    def test_dev_full_under_each_output(self):
        cases = [
            ("--trace", ["--trace", "/dev/full"], "trace"),
            ("--record", ["--record", "/dev/full"], "/dev/full: cannot write: No space left on device"),
            ("--screenshot", ["--screenshot", "/dev/full"], "/dev/full: cannot write: No space left on device"),
            ("--shot", ["--shot", "3:/dev/full"], "/dev/full: cannot write: No space left on device"),
        ]
        for name, args, says in cases:
            with self.subTest(output=name):
                good = self.path(f"good-{name[2:]}.png")
                proc = self.run_game(*self.game_args(), *args, "--shot", "400:" + good)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assert_one_line(proc.stderr, says)
                # The game went on to its last frame: the shot taken there is whole.
                self.assert_png(good)

    def check_no_torn_file(self, size_limit, target, option, script=LASTING):
        """Runs with option aimed at target, which holds an older file; the older file must survive."""
        if not os.path.exists(target):
            with open(target, "wb") as f:
                f.write(b"the previous file\n")
        args = self.game_args(script)
        before = sorted(os.listdir(os.path.dirname(target)))
        preexec = limit_file_size(size_limit) if size_limit is not None else None
        proc = self.run_game(*args, option, target, preexec=preexec)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(proc.stdout, b"External graphics driver registered.\n")
        text = proc.stderr.decode(errors="replace")
        self.assertEqual(text.count("\n"), 1, text)
        self.assertTrue(text.startswith("vrtulnik: "), text)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"the previous file\n", "a torn file under the final name")
        # No temporary is left beside it.
        self.assertEqual(sorted(os.listdir(os.path.dirname(target))), before)
        return text

    def test_file_size_limit_mid_trace_keeps_the_previous_trace(self):
        text = self.check_no_torn_file(64 * 1024, self.path("trace.jsonl"), "--trace")
        self.assertIn("trace", text)

    def test_file_size_limit_mid_recording_keeps_the_previous_recording(self):
        # A recording is small; many events make it large.
        events = "".join(f"{10 * i} move {40000 + i % 100} {i % 480}\n" for i in range(20000))
        text = self.check_no_torn_file(64 * 1024, self.path("game.txt"), "--record", "seed 9\n" + events)
        self.assertIn("recording", text)

    def test_file_size_limit_mid_screenshot_keeps_the_previous_picture(self):
        # The screenshot is some 4 KiB; a limit of 1 KiB stops it part-way.
        text = self.check_no_torn_file(1024, self.path("end.png"), "--screenshot")
        self.assertIn("end.png: cannot write", text)

    def test_a_real_full_file_system(self):
        if os.geteuid() != 0 or shutil.which("mount") is None:
            self.skipTest("mounting a small tmpfs needs root")
        disk = self.path("disk")
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs", disk], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a tmpfs here: " + mounted.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, ["umount", disk], capture_output=True)
        # The trace of 400 frames is far larger than the disk: the disk fills up during the game.
        text = self.check_no_torn_file(None, os.path.join(disk, "trace.jsonl"), "--trace")
        self.assertIn("trace", text)
        # Now a disk already full to the last block, and a screenshot.
        with open(os.path.join(disk, "end.png"), "wb") as f:
            f.write(b"the previous file\n")
        with open(os.path.join(disk, "filler"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * 4096)
            except OSError:
                pass
        text = self.check_no_torn_file(None, os.path.join(disk, "end.png"), "--screenshot")
        self.assertIn("No space left on device", text)


class HeadlessSignals(Scratch):
    """A headless game never waits, so the signal lands wherever the game is; it must end cleanly."""

    def test_signals_end_a_headless_game_with_128_plus_n(self):
        script = self.write("game.script", LASTING)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                trace, end = self.path(f"{sig.name}.jsonl"), self.path(f"{sig.name}.png")
                proc = subprocess.Popen([PROGRAM, "--headless", "--script", script, "--frames", "4294967295",
                                         "--trace", trace, "--screenshot", end], cwd=self.dir, env=headless_env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                time.sleep(0.5)
                self.assertIsNone(proc.poll(), "the game ended before the signal")
                proc.send_signal(sig)
                out, err = proc.communicate(timeout=TIMEOUT)
                self.assertEqual(proc.returncode, 128 + sig, err)
                self.assertEqual(err, b"")
                records = trace_records(trace)
                self.assertEqual([r["event"] for r in records[-2:]], ["report", "exit"])
                self.assertEqual(records[-1]["code"], 128 + sig)
                frames = [r for r in records if r["event"] == "frame"]
                self.assertGreater(len(frames), 10)
                # The quit ended the loop, not an Esc or the lives.
                self.assertNotEqual(frames[-1]["Key"], 27)
                self.assertEqual(records[-2]["Lives"], 3)
                self.assert_png(end)


class Display:
    """An X server of the test's own on a display number it picks itself."""

    def __init__(self, log_dir):
        self.log = open(os.path.join(log_dir, "xvfb.log"), "w")
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                          "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                         stdout=self.log, stderr=self.log)
        finally:
            os.close(write_end)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.close()
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        self.env["DISPLAY"] = ":" + number.decode().strip()
        # Under LeakSanitizer the desktop's own libraries must not read as leaks of the game: no GL driver
        # (SDL's software renderer), and D-Bus's connection suppressed.
        self.env["SDL_RENDER_DRIVER"] = "software"
        self.env["SDL_FRAMEBUFFER_ACCELERATION"] = "0"
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-display.supp")
        self.env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + supp]))

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT)

    def close(self):
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        self.log.close()


class WindowSignals(Scratch):
    """In a window the game waits in real time: a frame is five pauses, the report waits for a key."""

    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
        if missing:
            raise unittest.SkipTest("no " + " or ".join(missing) + " for the window runs")
        cls.log_dir = tempfile.mkdtemp(prefix="vrtulnik-faults-x-")
        cls.display = Display(cls.log_dir)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
        shutil.rmtree(cls.log_dir, ignore_errors=True)

    def start(self, *args):
        trace = self.path("trace.jsonl")
        if os.path.exists(trace):
            os.unlink(trace)
        proc = subprocess.Popen([PROGRAM, "--scale", "1", "--trace", trace, *args], cwd=self.dir,
                                env=self.display.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        found = self.display.xdotool("search", "--sync", "--onlyvisible", "--name", "^Vrtulnik")
        self.assertEqual(found.returncode, 0, "no window: " + found.stderr)
        window = found.stdout.split()[0]
        return proc, trace, window

    def end(self, proc, trace, sig, after):
        """Sends sig; the game must end at once, cleanly, with its report drawn."""
        proc.send_signal(sig)
        sent = time.monotonic()
        out, err = proc.communicate(timeout=TIMEOUT)
        took = time.monotonic() - sent
        self.assertEqual(proc.returncode, 128 + sig, err)
        # Noticed within a pause or within the report's short waits, not after a whole wait for a key.
        self.assertLess(took, 2.0)
        records = trace_records(trace)
        self.assertEqual([r["event"] for r in records[-2:]], ["report", "exit"])
        self.assertEqual(records[-1]["code"], 128 + sig)
        frames = [r for r in records if r["event"] == "frame"]
        self.assertTrue(frames)
        # Where the signal came: Key 27 in the last frame means the loop had ended by Esc and the
        # report was waiting; any other key means the quit ended the loop between two frames.
        self.assertEqual(frames[-1]["Key"] == 27, after == "report")
        return records

    def test_signal_mid_pause_ends_the_game_at_the_frame_it_interrupts(self):
        script = self.write("game.script", LASTING)
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                proc, trace, _ = self.start("--script", script)
                # The game is under way: a frame is 275 ms, all but microseconds of it in its pauses.
                time.sleep(1.5)
                self.end(proc, trace, sig, "pause")

    def test_signal_in_the_report_ends_its_wait_for_a_key(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                proc, trace, window = self.start("--seed", "9")
                time.sleep(0.5)
                self.display.xdotool("windowfocus", "--sync", window)
                self.display.xdotool("key", "Escape")
                # One frame at most and the report is drawn and waiting.
                time.sleep(1.5)
                self.assertIsNone(proc.poll(), "the report did not wait for a key")
                self.end(proc, trace, sig, "report")

    def test_signal_in_the_report_of_a_replay_ends_its_wait_for_the_next_scripted_key(self):
        # The report would wait a minute of real time for the script's next key.
        script = self.write("game.script", LASTING + "500 key esc\n60000 key x\n")
        proc, trace, _ = self.start("--script", script)
        time.sleep(2.5)
        self.assertIsNone(proc.poll(), "the report did not wait for the scripted key")
        self.end(proc, trace, signal.SIGTERM, "report")


def main():
    global PROGRAM
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    PROGRAM = os.path.abspath(sys.argv[1])
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
