#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Faults from outside: a full disk under every output, a console nobody reads or that is not there,
signals in the middle of a game, in the report's wait and before the game starts, memory running out,
and the display lost under a window game.

    faults.py BINARY [CLASS...]   (the test classes to run; all of them without)

A full disk must cost the output only: one clear line on stderr, the game goes on to its normal end
(exit 0), and no file is left under the final name unless it is whole; what was there before stays.
A signal ends the game cleanly: the report is drawn, the trace and the screenshot are complete, the
exit code is 128 + n; before the game starts it ends the run at once, leaving no file. Memory running
out ends the run with "Runtime error 203: out of memory" and exit 203, leaving no file. A lost display
ends it with one line and exit 1, the trace and the recording complete.

The full disk comes three ways: /dev/full (every write fails with ENOSPC), a file-size limit (the write
fails part-way with EFBIG, as on a disk that fills up during the game), and, when this runs as root and
may mount one, a real tmpfs of 128 KiB. Signals are sent to a headless game that would run for days,
while a long script loads and while an open waits for a pipe's other end, and, under an X server of the
test's own (Xvfb), to a window game while it pauses and while its report waits for a key, both with real
input and playing a script back. The display is lost three ways: the X server ends, the client is killed
(XKillClient) and another client destroys the window.
"""
import ctypes
import ctypes.util
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "py"))
from vrtulnik_test.run_env import headless_env  # noqa: E402
from vrtulnik_test.disk import mount_small_tmpfs  # noqa: E402
from vrtulnik_test.trace import read_records as trace_records  # noqa: E402
from vrtulnik_test.xserver import XServer  # noqa: E402

PROGRAM = None
TIMEOUT = 60
PNG_MAGIC = b"\x89PNG\r\n\x1a\n"
# Past x 32767 the helicopter is drawn off the screen where nothing can reach it: a game that lasts.
LASTING = "seed 9\n0 move 40000 200\n"
# Ten million events: some 80 MB of script, that takes most of a second to load and 128 MB to hold.
LONG_SCRIPT = b"seed 9\n" + b"0 key a\n" * 10_000_000
# Far below what the long script needs, far above what a short game needs (some 7 MB).
MEMORY_LIMIT = 32 * 1024 * 1024
RECORDING_END = "# end of recording\n"
OUT_OF_MEMORY = b"Runtime error 203: out of memory\n"
DISPLAY_LOST = b"vrtulnik: the display was lost\n"
# Each asks for a quit; by default most would end the process at once, SIGQUIT with a core.
QUIT_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
                signal.SIGALRM)


def children_of(parent):
    """The processes whose parent is the process parent, as /proc lists them."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The name in parentheses may hold spaces; the parent's id is the second field after it.
        if int(stat.rsplit(")", 1)[1].split()[1]) == parent:
            found.append(int(entry))
    return found


def limit_file_size(limit):
    # SIGXFSZ keeps its default here (subprocess restores it): the program itself must ignore it, so that the
    # write fails with EFBIG instead of ending the process.
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def limit_memory(limit):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def close_descriptors(*fds):
    def apply():
        for fd in fds:
            os.close(fd)
    return apply


def sanitized():
    """AddressSanitizer reserves terabytes of address space at start-up: no RLIMIT_AS can be set under it."""
    with open(PROGRAM, "rb") as f:
        return b"__asan_init" in f.read()


def wait_until_open(proc, path, what):
    """Waits until the process proc has path open (it is reading it), failing if it ends first."""
    path = os.path.realpath(path)
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise AssertionError(f"the program ended (code {proc.returncode}) before it opened {what}")
        try:
            for fd in os.listdir(f"/proc/{proc.pid}/fd"):
                try:
                    if os.readlink(f"/proc/{proc.pid}/fd/{fd}") == path:
                        return
                except OSError:
                    pass
        except OSError:
            pass
        time.sleep(0.002)
    raise AssertionError(f"the program never opened {what}")


def open_bytes(proc, folder, inputs):
    """What the files in folder other than inputs that proc has open hold. They are found through /proc, as an
    output's temporary has no name until its commit."""
    folder = os.path.realpath(folder)
    total = 0
    try:
        fds = os.listdir(f"/proc/{proc.pid}/fd")
    except OSError:
        return 0
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{proc.pid}/fd/{fd}")
            if os.path.dirname(target) == folder and os.path.basename(target) not in inputs:
                total += os.stat(f"/proc/{proc.pid}/fd/{fd}").st_size
        except OSError:
            pass
    return total


def wait_until_written(proc, folder, inputs, size):
    """Waits until the files in folder other than inputs that proc has open hold more than size bytes, failing
    if proc ends first."""
    def written():
        return open_bytes(proc, folder, inputs)
    deadline = time.monotonic() + TIMEOUT
    while written() <= size:
        if proc.poll() is not None:
            raise AssertionError(f"the program ended (code {proc.returncode}) before it wrote {size} bytes")
        if time.monotonic() > deadline:
            raise AssertionError(f"the program wrote no more than {size} bytes in {TIMEOUT} s")
        time.sleep(0.001)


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

    def assert_only(self, *names):
        """The folder holds these files and nothing else: no output, whole or half-written, no temporary."""
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(names))

    def assert_trace_complete(self, path, code):
        """Every line of the trace is a record (nothing else landed in it), and it ends with its exit record."""
        records = trace_records(path)
        self.assertEqual(records[0]["event"], "start")
        self.assertEqual(records[-1], {"event": "exit", "code": code})
        return records

    def assert_recording_complete(self, path):
        with open(path) as f:
            text = f.read()
        # The header names the seed the game was played with; the trailer says the recording is whole.
        self.assertIn("\nseed 9\n", "\n" + text, text[:200])
        self.assertTrue(text.endswith(RECORDING_END), text[-200:])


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

    def test_help_and_version_into_a_full_disk_are_an_error(self):
        for option in ("--help", "--version"):
            with self.subTest(option=option):
                with open("/dev/full", "wb") as full:
                    proc = subprocess.run([PROGRAM, option], stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT,
                                          cwd=self.dir, env=headless_env())
                self.assertEqual(proc.returncode, 1, proc.stderr)
                self.assert_one_line(proc.stderr, "vrtulnik: ", option[2:], "No space left on device")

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
        disk = self.path("disk")
        mount_small_tmpfs(self, disk)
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
        for sig in QUIT_SIGNALS:
            with self.subTest(signal=sig.name):
                trace, end = self.path(f"{sig.name}.jsonl"), self.path(f"{sig.name}.png")
                before = set(os.listdir(self.dir))
                proc = subprocess.Popen([PROGRAM, "--headless", "--script", script, "--frames", "4294967295",
                                         "--trace", trace, "--screenshot", end], cwd=self.dir, env=headless_env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                # Under way: its trace has passed the first few dozen frames (some 500 bytes each), which the
                # trace's temporary shows as it reaches the disk a block at a time.
                wait_until_written(proc, self.dir, before, 32 * 1024)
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


    def test_a_signal_ends_a_verification_and_the_copies_it_runs(self):
        # Recordings whose replays last: the helicopter out of reach, the quit far off in game time.
        games = os.path.join(self.dir, "games")
        os.mkdir(games)
        for i in range(3):
            with open(os.path.join(games, f"lasting-{i}.rec"), "w") as f:
                f.write("# vrtulnik recording\nseed 9\nadapter vga\n0 move 40000 200\n999999999 quit\n"
                        "# report: enemies=0 hits=0 shots=0 enemy-rate=0 shot-rate=0 lives=3\n# exit: 0\n"
                        "# end of recording\n")
        proc = subprocess.Popen([PROGRAM, "--verify-all", games], cwd=self.dir, env=headless_env(),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        copies = []
        deadline = time.monotonic() + TIMEOUT
        while len(copies) < 2 and time.monotonic() < deadline and proc.poll() is None:
            copies = children_of(proc.pid)
            time.sleep(0.02)
        self.assertGreaterEqual(len(copies), 2, "the verification runs copies of the program")
        proc.send_signal(signal.SIGTERM)
        out, err = proc.communicate(timeout=TIMEOUT)
        self.assertEqual(proc.returncode, 128 + signal.SIGTERM, err)
        self.assertEqual(out, b"", "a verification cut short judges nothing")
        self.assertEqual(err, b"")
        # Every copy has ended with it, and none is left running on.
        for pid in copies:
            self.assertFalse(os.path.exists(f"/proc/{pid}"), f"copy {pid} outlived the verification")


class Console(Scratch):
    """The console may be missing or read by nobody: the game goes on, and never writes it into a file."""

    def reference(self, seed):
        """The trace of the game with another seed: verifying against it differs at the first record."""
        path = self.path(f"reference-{seed}.jsonl")
        proc = self.run_game("--headless", "--script", self.script, "--seed", str(seed), "--frames", "30",
                             "--trace", path)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        return path

    def setUp(self):
        super().setUp()
        self.script = self.write("game.script", "0 move 40000 200\n")

    def test_a_closed_standard_descriptor_is_never_taken_by_an_output(self):
        # Each row once had the console's line or a message in the trace: the first files opened took the
        # lowest free numbers, the closed ones.
        reference = self.reference(10)
        rows = [
            ("stdout", (1,), [], 0),
            ("stderr", (2,), ["--record", "/dev/full"], 0),
            ("stdout and stderr", (1, 2), ["--verify", reference], 3),
            ("all three", (0, 1, 2), ["--verify", reference], 3),
        ]
        for name, fds, args, code in rows:
            with self.subTest(closed=name):
                trace = self.path("trace.jsonl")
                proc = self.run_game("--headless", "--script", self.script, "--seed", "9", "--frames", "30",
                                     "--trace", trace, *args, preexec=close_descriptors(*fds))
                self.assertEqual(proc.returncode, code, proc.stderr)
                self.assert_trace_complete(trace, code)

    def test_a_console_nobody_reads_costs_nothing(self):
        # A pipe whose reader is gone before the first line: the write meets EPIPE (the program ignores
        # SIGPIPE, which subprocess restores to its default here).
        trace, recording = self.path("trace.jsonl"), self.path("game.txt")
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            proc = subprocess.run([PROGRAM, "--headless", "--script", self.script, "--seed", "9", "--frames", "30",
                                   "--trace", trace, "--record", recording], stdout=write_end, stderr=subprocess.PIPE,
                                  timeout=TIMEOUT, cwd=self.dir, env=headless_env())
        finally:
            os.close(write_end)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(proc.stderr, b"")
        self.assert_trace_complete(trace, 0)
        self.assert_recording_complete(recording)
        self.assert_only("game.script", "trace.jsonl", "game.txt")

    def test_a_trace_into_a_pipe_nobody_reads_is_refused_and_the_game_goes_on(self):
        # With another output to write (a headless run with none left ends at once: GoneOutputs).
        read_end, write_end = os.pipe()
        os.close(read_end)
        recording = self.path("game.txt")
        try:
            proc = subprocess.run([PROGRAM, "--headless", "--script", self.script, "--seed", "9", "--frames", "30",
                                   "--trace", f"/dev/fd/{write_end}", "--record", recording], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT, cwd=self.dir, env=headless_env(),
                                  pass_fds=(write_end,))
        finally:
            os.close(write_end)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assert_one_line(proc.stderr, "vrtulnik: ", "trace")
        self.assert_recording_complete(recording)


class GoneOutputs(Scratch):
    """A headless run whose every output has gone ends at once, with one line: 141 (128 + SIGPIPE, as a shell
    expects) for a closed pipe, 0 for a full disk as for any failed output. Its game would last for days."""

    def lasting(self, *outputs, stdout=subprocess.DEVNULL, script=LASTING):
        script = self.write("game.script", script)
        return subprocess.Popen([PROGRAM, "--headless", "--script", script, "--frames", "4294967295", *outputs],
                                cwd=self.dir, env=headless_env(), stdout=stdout, stderr=subprocess.PIPE)

    def ended(self, proc, what):
        """The stderr lines of a run that must end of itself; the game would run for days, so that it ended at
        all is the proof, and the timeout only keeps a failure short."""
        try:
            err = proc.communicate(timeout=TIMEOUT)[1]
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            self.fail(f"still playing {TIMEOUT} s after {what} was gone")
        return err

    def test_a_pipe_its_reader_closed_ends_the_run_with_141(self):
        # As `--trace - | head -c1` or `--gif - | head -c6`: the reader takes the first bytes and goes.
        for option, first, line in (("--trace", b"{", "vrtulnik: /dev/stdout: cannot write the trace"),
                                    ("--gif", b"GIF89a", "vrtulnik: -: cannot write the clip")):
            with self.subTest(option):
                proc = self.lasting(option, "-", stdout=subprocess.PIPE)
                self.assertEqual(proc.stdout.read(len(first)), first)
                proc.stdout.close()
                proc.stdout = None
                err = self.ended(proc, "its only output")
                self.assertEqual(proc.returncode, 141, err)
                lines = err.decode(errors="replace").splitlines()
                # The console line goes to stderr while the output takes standard output.
                self.assertEqual(lines[0], "External graphics driver registered.")
                self.assertEqual(len(lines), 2, lines)
                self.assertTrue(lines[1].startswith(line), lines)
                self.assert_only("game.script")

    def test_a_full_disk_under_every_output_ends_the_run(self):
        disk = self.path("disk")
        mount_small_tmpfs(self, disk)
        # An event every frame for some minutes, so that the recording meets the full disk too.
        events = "".join(f"{10 * i} move {40000 + i % 100} {i % 480}\n" for i in range(20000))
        proc = self.lasting("--trace", os.path.join(disk, "trace.jsonl"), "--record", os.path.join(disk, "game.txt"),
                            script="seed 9\n" + events)
        err = self.ended(proc, "every output")
        self.assertEqual(proc.returncode, 0, err)
        text = err.decode(errors="replace")
        self.assertEqual(text.count("\n"), 2, text)
        self.assertIn("No space left on device", text)
        self.assertIn("the game ends", text)
        self.assertEqual(os.listdir(disk), [])

    def test_an_output_that_is_left_keeps_the_game_going(self):
        # The trace's reader goes at once; the recording is still written, so the game plays to its end.
        read_end, write_end = os.pipe()
        os.close(read_end)
        script = self.write("game.script", LASTING)
        recording = self.path("game.txt")
        try:
            proc = subprocess.run([PROGRAM, "--headless", "--script", script, "--frames", "300", "--trace", "-",
                                   "--record", recording], stdout=write_end, stderr=subprocess.PIPE,
                                  timeout=TIMEOUT, cwd=self.dir, env=headless_env())
        finally:
            os.close(write_end)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assert_recording_complete(recording)
        self.assertIn(b"# exit: 0\n", open(recording, "rb").read())


class Crashes(Scratch):
    """A run killed where it cannot clean up (SIGKILL, a crash) leaves no temporary of its outputs: they have
    no name until their commit. Only the recording's NAME.part stays, which is meant to."""

    def test_sigkill_mid_game_leaves_no_temporary_beside_the_outputs(self):
        script = self.write("game.script", LASTING)
        before = set(os.listdir(self.dir))
        proc = subprocess.Popen([PROGRAM, "--headless", "--script", script, "--frames", "4294967295",
                                 "--trace", self.path("trace.jsonl"), "--screenshot", self.path("end.png"),
                                 "--shot", "4000000000:" + self.path("shot.png"), "--record", self.path("game.txt")],
                                cwd=self.dir, env=headless_env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wait_until_written(proc, self.dir, before, 32 * 1024)
        proc.send_signal(signal.SIGKILL)
        proc.communicate(timeout=TIMEOUT)
        self.assertEqual(proc.returncode, -signal.SIGKILL)
        self.assert_only("game.script", "game.txt.part")


class StartUpSignals(Scratch):
    """A signal before the game starts ends the run there, quietly, with 128 + n and no file left."""

    @classmethod
    def setUpClass(cls):
        cls.long_dir = tempfile.mkdtemp(prefix="vrtulnik-faults-long-")
        cls.long_script = os.path.join(cls.long_dir, "long.script")
        with open(cls.long_script, "wb") as f:
            f.write(LONG_SCRIPT)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.long_dir, ignore_errors=True)

    def outputs(self):
        return ["--trace", self.path("trace.jsonl"), "--record", self.path("game.txt"),
                "--screenshot", self.path("end.png"), "--shot", "1:" + self.path("shot.png")]

    def end_by_signal(self, proc, sig):
        proc.send_signal(sig)
        out, err = proc.communicate(timeout=TIMEOUT)
        self.assertEqual(proc.returncode, 128 + sig, err)
        self.assertEqual((out, err), (b"", b""))

    def test_a_signal_while_a_long_script_loads(self):
        proc = subprocess.Popen([PROGRAM, "--headless", "--script", self.long_script, *self.outputs()], cwd=self.dir,
                                env=headless_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        wait_until_open(proc, self.long_script, "the script")
        self.end_by_signal(proc, signal.SIGTERM)
        self.assert_only()

    def test_a_signal_while_an_open_waits_for_the_other_end_of_a_pipe(self):
        # Opening a named pipe waits for its other end: the signal must cut the wait short. The recording
        # is opened after the trace, whose temporary is then there and must go.
        script = self.write("game.script", LASTING)
        rows = [("the reference to verify", "--verify"), ("the recording", "--record")]
        for name, option in rows:
            with self.subTest(waiting_for=name):
                fifo = self.path(option[2:] + ".fifo")
                os.mkfifo(fifo)
                args = ["--headless", "--script", script, "--trace", self.path("trace.jsonl"), option, fifo]
                proc = subprocess.Popen([PROGRAM, *args], cwd=self.dir, env=headless_env(), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
                self.addCleanup(lambda p=proc: p.poll() is None and (p.kill(), p.wait()))
                try:
                    time.sleep(0.5)
                    self.assertIsNone(proc.poll(), "the open did not wait")
                    self.end_by_signal(proc, signal.SIGUSR1)
                    self.assert_only("game.script", os.path.basename(fifo))
                finally:
                    os.unlink(fifo)


class OutOfMemory(Scratch):
    """Memory running out, at any point: the old runtime's line, exit 203, no file left."""

    @classmethod
    def setUpClass(cls):
        if sanitized():
            raise unittest.SkipTest("AddressSanitizer's address space does not fit under any RLIMIT_AS")

    def test_out_of_memory_while_the_script_loads(self):
        script = self.write("long.script", LONG_SCRIPT)
        proc = self.run_game("--headless", "--script", script, "--trace", self.path("trace.jsonl"),
                             "--record", self.path("game.txt"), "--screenshot", self.path("end.png"),
                             preexec=limit_memory(MEMORY_LIMIT))
        self.assertEqual(proc.returncode, 203, proc.stderr)
        self.assertEqual((proc.stdout, proc.stderr), (b"", OUT_OF_MEMORY))
        self.assert_only("long.script")

    def test_out_of_memory_during_play_with_the_outputs_open(self):
        # The reference is read as the game goes, a record a frame: its frames agree with the game's for
        # 20,000 frames, then comes a record of almost 1 MiB. The game is stopped early in those frames,
        # its address space capped just above what it holds, and let go: the long record cannot be read.
        script = self.write("game.script", LASTING)
        full = self.path("full.jsonl")
        proc = self.run_game("--headless", "--script", script, "--frames", "20000", "--trace", full)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(full, "rb") as f:
            lines = f.read().splitlines(keepends=True)
        os.unlink(full)
        reference = self.write("reference.jsonl", b"".join(lines[:20001]) + b'{"event":"frame","frame":20001,"pad":"' +
                               b"x" * (900 * 1024) + b'"}\n')
        args = ["--headless", "--script", script, "--frames", "40000", "--verify", reference,
                "--trace", self.path("trace.jsonl"), "--record", self.path("game.txt")]
        proc = subprocess.Popen([PROGRAM, *args], cwd=self.dir, env=headless_env(), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        inputs = {"game.script", "reference.jsonl"}

        def written():
            # The recording's header is some 50 bytes; the trace reaches its file 4 KiB at a time.
            return open_bytes(proc, self.dir, inputs)
        deadline = time.monotonic() + TIMEOUT
        while written() <= 4096 and proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.001)
        # The outputs are open and the trace has its first frames: the game is under way.
        os.kill(proc.pid, signal.SIGSTOP)
        try:
            self.assertIsNone(proc.poll(), "the game ended before it was stopped")
            with open(f"/proc/{proc.pid}/status") as f:
                held = next(int(line.split()[1]) for line in f if line.startswith("VmSize:")) * 1024
            resource.prlimit(proc.pid, resource.RLIMIT_AS, (held + 256 * 1024, resource.RLIM_INFINITY))
        finally:
            os.kill(proc.pid, signal.SIGCONT)
        out, err = proc.communicate(timeout=TIMEOUT)
        self.assertEqual(proc.returncode, 203, err)
        self.assertEqual(err, OUT_OF_MEMORY)
        self.assert_only(*inputs)


class Display(XServer):
    """An X server of the test's own, without a window manager, for games under LeakSanitizer."""

    def __init__(self):
        super().__init__(1024, 768, window_manager=False, prefix="vrtulnik-faults-x-")
        # Under LeakSanitizer the desktop's own libraries must not read as leaks of the game: no GL driver
        # (SDL's software renderer), and D-Bus's connection suppressed.
        self.env["SDL_RENDER_DRIVER"] = "software"
        self.env["SDL_FRAMEBUFFER_ACCELERATION"] = "0"
        # The figures of the suppressions used would be lines of stderr of their own.
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-display.supp")
        self.env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + supp,
                                                          "print_suppressions=0"]))


class WindowSignals(Scratch):
    """In a window the game waits in real time: a frame is five pauses, the report waits for a key."""

    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
        if missing:
            raise unittest.SkipTest("no " + " or ".join(missing) + " for the window runs")
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def start(self, *args):
        trace = self.path("trace.jsonl")
        if os.path.exists(trace):
            os.unlink(trace)
        proc = subprocess.Popen([PROGRAM, "--scale", "1", "--trace", trace, *args], cwd=self.dir,
                                env=self.display.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        found = self.display.call("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vrtulnik")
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
                self.display.call("xdotool", "windowfocus", "--sync", window)
                self.display.call("xdotool", "key", "Escape")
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


def destroy_window(display_name, window):
    """Destroys window from a connection of our own, as another client on the desktop could."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display_name.encode())
    if not connection:
        raise RuntimeError("cannot open " + display_name)
    xlib.XDestroyWindow(connection, int(window))
    xlib.XSync(connection, 0)
    xlib.XCloseDisplay(connection)


class LostDisplay(Scratch):
    """The display goes away under a game: it ends as any run ends, its outputs committed, with exit 1."""

    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
        if ctypes.util.find_library("X11") is None:
            missing.append("libX11")
        if missing:
            raise unittest.SkipTest("no " + " or ".join(missing) + " for the window runs")

    def test_a_lost_display_ends_the_game_with_its_outputs_whole(self):
        def server_ends(display, window):
            display.xvfb.kill()

        def client_killed(display, window):
            self.assertEqual(display.call("xdotool", "windowkill", window).returncode, 0)

        def window_destroyed(display, window):
            destroy_window(display.env["DISPLAY"], window)

        script = self.write("game.script", LASTING)
        for how in (server_ends, client_killed, window_destroyed):
            with self.subTest(how=how.__name__):
                display = Display()
                self.addCleanup(display.close)
                trace, recording = self.path(f"{how.__name__}.jsonl"), self.path(f"{how.__name__}.txt")
                proc = subprocess.Popen([PROGRAM, "--scale", "1", "--script", script, "--trace", trace,
                                         "--record", recording], cwd=self.dir, env=display.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.addCleanup(lambda p=proc: p.poll() is None and (p.kill(), p.wait()))
                found = display.call("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vrtulnik")
                self.assertEqual(found.returncode, 0, "no window: " + found.stderr)
                # A few frames into the game.
                time.sleep(1.5)
                self.assertIsNone(proc.poll(), "the game ended by itself")
                how(display, found.stdout.split()[0])
                out, err = proc.communicate(timeout=TIMEOUT)
                self.assertEqual(proc.returncode, 1, err)
                self.assertEqual(err, DISPLAY_LOST)
                records = self.assert_trace_complete(trace, 1)
                self.assertTrue([r for r in records if r["event"] == "frame"])
                self.assert_recording_complete(recording)
        self.assert_only("game.script", *(f"{how}.{ext}" for how in ("server_ends", "client_killed",
                                                                        "window_destroyed") for ext in ("jsonl", "txt")))


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    PROGRAM = os.path.abspath(sys.argv[1])
    # The classes named after the program, or all of them.
    module = sys.modules[__name__]
    loader = unittest.defaultTestLoader
    suite = unittest.TestSuite([loader.loadTestsFromName(name, module) for name in sys.argv[2:]]) \
        if len(sys.argv) > 2 else loader.loadTestsFromModule(module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
