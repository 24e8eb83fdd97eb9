#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows build under Wine, each suite in a Wine prefix of its own.

    test_windows.py WINDOWS_BUILD LINUX_PROGRAM [SUITE...]

WINDOWS_BUILD is the folder of vrtulnik.exe, vrtulnikw.exe, the window module and the packages
(build-windows); LINUX_PROGRAM the Linux build (build/vrtulnik), whose traces the Windows build must
match byte for byte. The suites: golden (the golden games), outputs (the outputs' promises: over an older
file, a read-only target, an output that is an input, a full disk, Ctrl+C), window (a real window on an X
server of the suite's own), install (the installer, the installed program, the uninstaller), module (the
window module's check before it is loaded). Each suite's time is printed, and last a line "N passed, N
failed".
"""
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TESTS, "support", "py"))
from vrtulnik_test import png, wine, xwd  # noqa: E402
from vrtulnik_test.disk import mount_small_tmpfs  # noqa: E402
from vrtulnik_test.xserver import XServer, missing_tools  # noqa: E402

BUILD = LINUX = None
TIMEOUT = 120
GOLDEN = sorted(glob.glob(os.path.join(TESTS, "golden", "*.script")))
# Past x 32767 the helicopter is drawn off the screen where nothing can reach it: a game that lasts.
LASTING = "seed 9\n0 move 40000 200\n"


def program(name="vrtulnik.exe"):
    return os.path.join(BUILD, name)


def version():
    with open(os.path.join(os.path.dirname(TESTS), "CMakeLists.txt")) as f:
        return re.search(r"project\(vrtulnik VERSION ([0-9.]+)", f.read()).group(1)


def records(path):
    with open(path, "rb") as f:
        return [json.loads(line) for line in f.read().splitlines() if line]


def linux_run(folder, *args):
    """The Linux build's run of the same command, in its own folder: its exit code, output and files."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([LINUX, *map(str, args)], cwd=folder, env=env, capture_output=True, timeout=TIMEOUT)


class WineSuite(unittest.TestCase):
    """A prefix of the suite's own, and a scratch folder per test."""

    PERSISTENT = True
    DISPLAY = None

    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp(prefix=f"vrtulnik-{cls.__name__.lower()}-")
        cls.wine = wine.WinePrefix(cls.top, persistent=cls.PERSISTENT, display=cls.DISPLAY)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        shutil.rmtree(cls.top, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=f"{self._testMethodName}-", dir=self.top)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)

    def game(self, *args, exe="vrtulnik.exe", **kwargs):
        return self.wine.run(program(exe), *args, cwd=self.dir, **kwargs)


class Golden(WineSuite):
    """Every golden game plays into the Linux build's trace, byte for byte, with its exit code and output."""

    def test_the_golden_games_play_into_the_linux_builds_traces(self):
        self.assertTrue(GOLDEN, "no golden games found")
        for script in GOLDEN:
            name = os.path.splitext(os.path.basename(script))[0]
            with self.subTest(game=name):
                ours = self.game("--headless", "--script", script, "--trace", self.path(f"{name}.win.jsonl"))
                theirs = linux_run(self.dir, "--headless", "--script", script, "--trace", self.path(f"{name}.jsonl"))
                self.assertEqual(ours.returncode, theirs.returncode, ours.stderr)
                self.assertEqual(ours.stderr, theirs.stderr)
                # Standard output is binary, as on Linux: no \r before a \n.
                self.assertEqual(ours.stdout, theirs.stdout)
                with open(self.path(f"{name}.win.jsonl"), "rb") as a, open(self.path(f"{name}.jsonl"), "rb") as b:
                    self.assertTrue(a.read() == b.read(), f"{name}: the traces differ")

    def test_a_screenshot_and_a_shot_are_the_linux_builds_bytes(self):
        script = GOLDEN[0]
        args = ("--headless", "--script", script, "--screenshot", "end.png", "--shot", "3:three.png")
        ours = self.game(*args)
        self.assertEqual(ours.returncode, 0, ours.stderr)
        theirs = tempfile.mkdtemp(dir=self.dir)
        self.assertEqual(linux_run(theirs, *args).returncode, 0)
        for name in ("end.png", "three.png"):
            with open(self.path(name), "rb") as a, open(os.path.join(theirs, name), "rb") as b:
                self.assertTrue(a.read() == b.read(), f"{name} differs")


    def test_verify_all_replays_a_folder_in_copies_of_the_program_as_linux_does(self):
        # A name with a space and a letter beyond ASCII, which each copy's command line must carry whole.
        games = self.path("hry a výsledky")
        os.makedirs(games)
        for name in ("bombing_vga", "keys_ega", "lost_ega"):
            made = linux_run(self.dir, "--headless", "--script", os.path.join(TESTS, "golden", f"{name}.script"),
                             "--record", os.path.join(games, f"{name} ř.rec"))
            self.assertEqual(made.returncode, 0, made.stderr)
        with open(os.path.join(games, "bombing_vga ř.rec")) as f:
            good = f.read()
        with open(os.path.join(games, "forged.rec"), "w") as f:
            f.write(good.replace("hits=6 ", "hits=8 ", 1))
        with open(os.path.join(games, "notes.txt"), "w") as f:
            f.write("seed 4\n")
        ours = self.game("--verify-all", games)
        theirs = linux_run(self.dir, "--verify-all", games)
        self.assertEqual((ours.returncode, ours.stdout, ours.stderr), (theirs.returncode, theirs.stdout, theirs.stderr))
        self.assertEqual(ours.returncode, 1)
        lines = ours.stdout.decode().splitlines()
        self.assertEqual(lines, ["bombing_vga ř.rec: verified", "forged.rec: not verified: its report says hits=8, "
                                 "its replay gives 6", "keys_ega ř.rec: verified", "lost_ega ř.rec: verified",
                                 "notes.txt: not a recording: its first line is not '# vrtulnik recording'"])


class Languages(WineSuite):
    """The messages' language on Windows: the same own lookup of the locale's variables, no system locale."""

    def test_the_messages_follow_the_locale_and_language_as_on_linux(self):
        for language, env in (("en", {"LANG": "C"}), ("cs", {"LANG": "cs_CZ.UTF-8"}), ("cs", {"LANGUAGE": "cs"})):
            for args in (["--bogus"], ["--headless", "--script", "nothere.txt"], ["--help"]):
                with self.subTest(env=env, args=args):
                    base = {k: v for k, v in self.wine.env.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
                    ours = self.game(*args, env=dict(base, **env))
                    linux = subprocess.run([LINUX, "--language", language, *args], cwd=self.dir, capture_output=True,
                                           timeout=TIMEOUT)
                    self.assertEqual((ours.returncode, ours.stdout, ours.stderr),
                                     (linux.returncode, linux.stdout, linux.stderr))


class Outputs(WineSuite):
    """The outputs' promises on Windows: whole files or the older one, never a torn one or a temporary."""

    def test_outputs_over_older_files_are_replaced_whole(self):
        script = GOLDEN[0]
        for name in ("trace.jsonl", "game.txt", "end.png"):
            self.write(name, "the previous file\n")
        done = self.game("--headless", "--script", script, "--trace", "trace.jsonl", "--record", "game.txt",
                         "--screenshot", self.path("end.png"))
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(sorted(os.listdir(self.dir)), ["end.png", "game.txt", "trace.jsonl"])
        theirs = tempfile.mkdtemp(dir=self.top)
        linux_run(theirs, "--headless", "--script", script, "--trace", "trace.jsonl", "--record", "game.txt",
                  "--screenshot", "end.png")
        for name in ("trace.jsonl", "end.png"):
            with open(self.path(name), "rb") as a, open(os.path.join(theirs, name), "rb") as b:
                self.assertTrue(a.read() == b.read(), f"{name} differs from the Linux build's")
        # A recording's header says where it was made (host, system, date, command); its events are the game.
        with open(self.path("game.txt"), "rb") as a, open(os.path.join(theirs, "game.txt"), "rb") as b:
            ours, linux = ([line for line in f.read().splitlines() if not line.startswith(b"#")] for f in (a, b))
        self.assertEqual(ours, linux)
        self.assertTrue(ours, "the recording holds no event")

    def test_a_read_only_target_is_refused_at_the_start_and_left_as_it_was(self):
        target = self.write("readonly.jsonl", "the previous file\n")
        attrib = self.wine.run("cmd", "/c", "attrib", "+r", target.replace("/", "\\"))
        self.assertEqual(attrib.returncode, 0, attrib.stderr)
        done = self.game("--headless", "--script", self.write("s.txt", LASTING), "--frames", "5", "--trace", target)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertEqual(done.stdout, b"")
        text = done.stderr.decode(errors="replace")
        self.assertEqual(text.count("\n"), 1, text)
        self.assertTrue(text.startswith("vrtulnik: ") and "readonly.jsonl" in text, text)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"the previous file\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["readonly.jsonl", "s.txt"])

    def test_an_output_that_is_an_input_or_another_output_is_refused(self):
        script = self.write("game.txt", LASTING)
        # The same file by another spelling: a drive path with backslashes and another case.
        other = "Z:" + self.path("GAME.TXT").replace("/", "\\")
        # Two outputs that are not there yet: the same name, relative and as a drive path.
        again = "Z:" + self.path("t.jsonl").replace("/", "\\")
        for args, names in ((("--script", script, "--trace", other), ("--script", "--trace")),
                            (("--script", script, "--trace", "t.jsonl", "--record", again), ("--trace", "--record"))):
            with self.subTest(args=args):
                done = self.game("--headless", "--frames", "5", *args)
                self.assertEqual(done.returncode, 2, done.stderr)
                text = done.stderr.decode(errors="replace")
                self.assertEqual(text.count("\n"), 1, text)
                self.assertIn("are the same file", text)
                for name in names:
                    self.assertIn(name, text)
                with open(script) as f:
                    self.assertEqual(f.read(), LASTING)
                self.assertEqual(os.listdir(self.dir), ["game.txt"])

    def test_a_full_disk_keeps_the_older_file_and_leaves_no_temporary(self):
        disk = self.path("disk")
        mount_small_tmpfs(self, disk)
        self.wine.map_drive("x", disk)
        with open(os.path.join(disk, "trace.jsonl"), "wb") as f:
            f.write(b"the previous file\n")
        # The trace of 400 frames is far larger than the disk: the disk fills up during the game.
        done = self.game("--headless", "--script", self.write("s.txt", LASTING), "--frames", "400",
                         "--trace", "X:\\trace.jsonl")
        self.assertEqual(done.returncode, 0, done.stderr)
        text = done.stderr.decode(errors="replace")
        self.assertEqual(text.count("\n"), 1, text)
        self.assertTrue(text.startswith("vrtulnik: ") and "trace" in text, text)
        with open(os.path.join(disk, "trace.jsonl"), "rb") as f:
            self.assertEqual(f.read(), b"the previous file\n", "a torn file under the final name")
        self.assertEqual(os.listdir(disk), ["trace.jsonl"])

    def test_ctrl_c_in_the_middle_of_a_game_ends_it_with_130_and_its_outputs_whole(self):
        script = self.write("s.txt", LASTING)
        proc = self.wine.popen(program(), "--headless", "--script", script, "--frames", "4294967295",
                               "--trace", "trace.jsonl", "--record", "game.txt", "--screenshot", "end.png",
                               cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Wine has started the program once its temporaries are there.
        deadline = time.monotonic() + TIMEOUT
        while not any(n.startswith(".vrtulnik") or n.endswith(".part") for n in os.listdir(self.dir)):
            self.assertIsNone(proc.poll(), "the game ended before the interrupt")
            self.assertLess(time.monotonic(), deadline, "the game did not start")
            time.sleep(0.05)
        time.sleep(0.5)
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=TIMEOUT)
        self.assertEqual(proc.returncode, 130, err)
        self.assertEqual(err, b"")
        trace = records(self.path("trace.jsonl"))
        self.assertEqual([r["event"] for r in trace[-2:]], ["report", "exit"])
        self.assertEqual(trace[-1]["code"], 130)
        frames = [r for r in trace if r["event"] == "frame"]
        self.assertGreater(len(frames), 10)
        self.assertNotEqual(frames[-1]["Key"], 27, "an Esc, not the interrupt, ended the game")
        with open(self.path("end.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["end.png", "game.txt", "s.txt", "trace.jsonl"])
        # The recording replays on Linux into the same trace.
        again = linux_run(self.dir, "--headless", "--script", "game.txt", "--verify", "trace.jsonl")
        self.assertEqual(again.returncode, 0, again.stderr)


class Window(WineSuite):
    """The window program under Wine on an X server of the suite's own, with a window manager."""

    OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
</openbox_config>
"""

    @classmethod
    def setUpClass(cls):
        missing = missing_tools("openbox", "xwd")
        if missing:
            raise unittest.SkipTest(f"missing {', '.join(missing)}")
        cls.x = XServer(1280, 1024, openbox_rc=cls.OPENBOX_RC, prefix="vrtulnik-winx-")
        cls.DISPLAY = cls.x.display
        super().setUpClass()
        cls.env = cls.wine.env

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.x.close()

    def start(self, *args, exe="vrtulnik.exe"):
        self.stderr = open(self.path("stderr.txt"), "wb")
        proc = self.wine.popen(program(exe), *args, env=self.env, cwd=self.dir, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.addCleanup(lambda: (proc.poll() is None and proc.kill(), proc.wait(), self.stderr.close()))
        window = self.wait("the game's window", lambda: self.find_window(proc), proc)
        return proc, window

    def find_window(self, proc):
        found = self.x.xdotool("search", "--onlyvisible", "--name", "^Vrtulnik", check=False).split()
        return int(found[0]) if found else None

    def wait(self, what, probe, proc=None, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            result = probe()
            if result:
                return result
            if proc is not None and proc.poll() is not None:
                raise AssertionError(f"the program ended ({proc.returncode}) while waiting for {what}")
            if time.monotonic() > deadline:
                raise AssertionError(f"gave up after {timeout} s waiting for {what}")
            time.sleep(0.1)

    def size(self, window):
        values = dict(line.split("=", 1) for line in self.x.xdotool("getwindowgeometry", "--shell", window).split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def test_the_first_frames_are_drawn_as_the_headless_game_draws_them(self):
        # A replay that ends in the report, which waits a minute for the script's next key: the picture stands.
        script = self.write("s.txt", "seed 5\n0 move 300 200\n1500 key esc\n61500 key space\n")
        proc, window = self.start("--scale", "1", "--script", script, "--shot", "2:two.png", "--trace", "trace.jsonl")
        self.wait("the shot of frame 2", lambda: os.path.exists(self.path("two.png")), proc)
        theirs = tempfile.mkdtemp(dir=self.dir)
        linux_run(theirs, "--headless", "--script", script, "--shot", "2:two.png", "--screenshot", "end.png")
        with open(self.path("two.png"), "rb") as a, open(os.path.join(theirs, "two.png"), "rb") as b:
            self.assertTrue(a.read() == b.read(), "the window's shot of frame 2 differs from the headless one")
        # The report on the screen is the headless game's last picture, pixel for pixel.
        want = png.read_indexed_rgb(os.path.join(theirs, "end.png"))

        def shown():
            image = xwd.capture(window, self.x.display)
            return (image.width, image.height) == (640, 480) and image.rgb == want
        self.wait("the report on the screen as the headless game drew it", shown, proc)

    def test_f12_a_resize_and_a_close_keep_their_files_in_the_windows_folders(self):
        proc, window = self.start("--scale", "1", "--trace", "trace.jsonl", exe="vrtulnikw.exe")
        self.x.xdotool("windowactivate", window, check=False)
        self.x.xdotool("key", "--window", window, "F12")
        shots = self.wine.pictures("Vrtulnik")
        self.wait("a screenshot in Pictures\\Vrtulnik",
                  lambda: os.path.isdir(shots) and any(n.endswith(".png") for n in os.listdir(shots)), proc)
        self.x.xdotool("windowsize", window, 1280, 960)
        settings = self.wine.app_data("Vrtulnik", "settings")

        def kept():
            try:
                with open(settings) as f:
                    return re.search(r"^\s*scale\s*=\s*2\s*$", f.read(), re.M)
            except FileNotFoundError:
                return None
        self.wait("scale 2 kept in %APPDATA%\\Vrtulnik\\settings", kept, proc)
        self.x.xdotool("windowactivate", window, check=False)
        self.x.xdotool("key", "alt+F4")
        self.assertEqual(proc.wait(timeout=TIMEOUT), 0)
        trace = records(self.path("trace.jsonl"))
        self.assertEqual([r["event"] for r in trace[-2:]], ["report", "exit"])
        self.assertEqual(trace[-1]["code"], 0)


class Install(WineSuite):
    """The installer, silent, for the current user; the program from where it went; the uninstaller."""

    PERSISTENT = False
    KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vrtulnik"

    def test_install_run_and_uninstall_keeping_the_players_files(self):
        setup = program(f"vrtulnik-{version()}-win64-setup.exe")
        self.assertTrue(os.path.exists(setup), f"{setup} is missing: make windows-package")
        done = self.wine.run(setup, "/S")
        self.wine.wait_idle()
        self.assertEqual(done.returncode, 0, done.stderr)
        home = self.wine.local_app_data("Programs", "Vrtulnik")
        for name in ("vrtulnik.exe", "vrtulnikw.exe", "vrtulnik-window.dll", "uninstall.exe", "README.txt",
                     "LICENSE.txt"):
            self.assertTrue(os.path.isfile(os.path.join(home, name)), name)
        self.assertTrue(os.listdir(os.path.join(home, "licenses")))
        link = self.wine.app_data("Microsoft", "Windows", "Start Menu", "Programs", "Vrtulnik.lnk")
        self.assertTrue(os.path.isfile(link), "no Start-menu entry")
        with open(link, "rb") as f:
            target = f.read().lower()
        self.assertTrue(b"vrtulnikw.exe" in target or "vrtulnikw.exe".encode("utf-16-le") in target,
                        "the Start-menu entry does not start vrtulnikw.exe")
        entry = self.wine.reg_query(self.KEY)
        self.assertIsNotNone(entry, "no uninstall entry under HKCU")
        self.assertIn("uninstall.exe", entry)
        self.assertIn(version(), entry)

        # The installed program plays a golden game as the build does.
        script = GOLDEN[0]
        ran = self.wine.run(os.path.join(home, "vrtulnik.exe"), "--headless", "--script", script, "--trace",
                            self.path("trace.jsonl"))
        self.assertEqual(ran.returncode, 0, ran.stderr)
        linux_run(self.dir, "--headless", "--script", script, "--trace", self.path("linux.jsonl"))
        with open(self.path("trace.jsonl"), "rb") as a, open(self.path("linux.jsonl"), "rb") as b:
            self.assertTrue(a.read() == b.read(), "the installed program's trace differs")
        self.wine.wait_idle()

        # The player's settings and screenshots, which the game wrote, outlive the program.
        os.makedirs(self.wine.app_data("Vrtulnik"), exist_ok=True)
        os.makedirs(self.wine.pictures("Vrtulnik"), exist_ok=True)
        self.write_file(self.wine.app_data("Vrtulnik", "settings"), "scale = 2\n")
        self.write_file(self.wine.pictures("Vrtulnik", "vrtulnik-1.png"), "picture")
        done = self.wine.run(os.path.join(home, "uninstall.exe"), "/S")
        self.wine.wait_idle()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertFalse(os.path.exists(home), f"left behind: {os.listdir(home) if os.path.isdir(home) else ''}")
        self.assertFalse(os.path.exists(link), "the Start-menu entry was left")
        self.assertIsNone(self.wine.reg_query(self.KEY), "the uninstall entry was left")
        self.wine.wait_idle()
        self.assertTrue(os.path.isfile(self.wine.app_data("Vrtulnik", "settings")))
        self.assertTrue(os.path.isfile(self.wine.pictures("Vrtulnik", "vrtulnik-1.png")))

    def test_the_portable_zip_holds_what_the_installer_installs_and_runs_where_it_is_unpacked(self):
        name = f"vrtulnik-{version()}-win64"
        unpacked = self.path("unpacked")
        done = subprocess.run(["unzip", "-q", program(f"{name}.zip"), "-d", unpacked], capture_output=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.listdir(unpacked), [name])
        folder = os.path.join(unpacked, name)
        files = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)
        for wanted in ("vrtulnik.exe", "vrtulnikw.exe", "vrtulnik-window.dll", "README.txt", "LICENSE.txt",
                       "licenses/sdl2/LICENSE.txt", "licenses/libpng/LICENSE", "licenses/zlib/LICENSE",
                       "licenses/giflib/COPYING"):
            self.assertIn(wanted, files)
        with open(os.path.join(folder, "LICENSE.txt"), "rb") as f:
            self.assertIn(b"\r\n", f.read(), "LICENSE.txt without Windows line ends")
        ran = self.wine.run(os.path.join(folder, "vrtulnik.exe"), "--version")
        self.wine.wait_idle()
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertIn(version().encode(), ran.stdout)

    @staticmethod
    def write_file(path, text):
        with open(path, "w") as f:
            f.write(text)


class Module(WineSuite):
    """vrtulnik.exe checks vrtulnik-window.dll before it loads it, as the Linux program checks its module."""

    MODULE = "vrtulnik-window.dll"
    STAMP_TOOL = os.path.join(os.path.dirname(TESTS), "cmake", "stamp_module.py")

    def packaged(self, name):
        """A file as the package has it: the programs and the module stripped, the module stamped again."""
        path = os.path.join(BUILD, "package", f"vrtulnik-{version()}-win64", name)
        self.assertTrue(os.path.isfile(path), f"{path} is missing: make windows-package")
        return path

    def folder_with(self, make):
        """A folder of the package's vrtulnik.exe with what make puts in the module's place."""
        folder = tempfile.mkdtemp(prefix="game-", dir=self.dir)
        shutil.copyfile(self.packaged("vrtulnik.exe"), os.path.join(folder, "vrtulnik.exe"))
        with open(self.packaged(self.MODULE), "rb") as f:
            data = f.read()
        if make is not None:
            make(os.path.join(folder, self.MODULE), data)
        return folder

    def run_window(self, folder):
        out = tempfile.mkdtemp(prefix="out-", dir=self.dir)
        done = self.wine.run(os.path.join(folder, "vrtulnik.exe"), "--seed", "1", "--trace", "t.jsonl", "--record",
                             "r.rec", cwd=out, timeout=60)
        self.wine.wait_idle()
        return done, out

    def test_each_bad_module_is_refused_with_one_line_and_nothing_left(self):
        def write(data):
            def make(path, _):
                with open(path, "wb") as f:
                    f.write(data)
            return make

        def other_build(path, data):
            write(data)(path, data)
            subprocess.run([sys.executable, self.STAMP_TOOL, "--identity", "0.9.0", "0123456789abcdef", path],
                           check=True)

        def changed(path, data):
            at = len(data) * 3 // 4
            write(data[:at] + bytes([data[at] ^ 1]) + data[at + 1:])(path, data)

        rows = [
            ("a module of another build", other_build, "is from another build of vrtulnik (0.9.0,"),
            ("a module cut short before its stamp", lambda path, data: write(data[:4096])(path, data),
             "has no build stamp"),
            ("a module cut short after its stamp", lambda path, data: write(data[:len(data) * 7 // 8])(path, data),
             "bytes, not the"),
            ("a module with one byte changed", changed, "checksum"),
            ("a folder in its place", lambda path, data: os.mkdir(path), "is not a regular file"),
            ("no module", None, "is missing"),
        ]
        for name, make, words in rows:
            with self.subTest(name):
                folder = self.folder_with(make)
                done, out = self.run_window(folder)
                err = done.stderr.decode(errors="replace")
                self.assertEqual((done.returncode, err.count("\n")), (1, 1), err)
                self.assertTrue(err.startswith("vrtulnik: cannot load the window: "), err)
                # The module's path, as Windows names it, beside the program.
                self.assertIn(os.path.basename(folder) + "\\" + self.MODULE + " ", err)
                self.assertIn(words, err)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(os.listdir(out), [])

    def test_the_packaged_module_stripped_and_stamped_again_is_loaded(self):
        # No display in this prefix: the module is checked and loaded, and SDL finds no screen.
        done, out = self.run_window(self.folder_with(lambda path, data: shutil.copyfile(self.packaged(self.MODULE),
                                                                                        path)))
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(b"BGI Error: Graphics not initialized", done.stdout)
        self.assertNotIn(b"cannot load the window", done.stderr)
        self.assertEqual(sorted(os.listdir(out)), ["r.rec", "t.jsonl"])


SUITES = {"golden": Golden, "languages": Languages, "outputs": Outputs, "window": Window, "install": Install,
          "module": Module}


def main():
    global BUILD, LINUX
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BUILD, LINUX = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    names = sys.argv[3:] or list(SUITES)
    missing = wine.missing_tools()
    if missing:
        sys.exit(f"test_windows: missing {', '.join(missing)} (scripts/install-deps.sh windows installs it)")
    passed = failed = 0
    for name in names:
        started = time.monotonic()
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(SUITES[name])
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
        bad = len(result.failures) + len(result.errors)
        # A suite whose set-up failed counts as one failure.
        ran = result.testsRun - len(result.skipped)
        passed += max(0, ran - bad)
        failed += bad
        print(f"test_windows: {name}: {max(0, ran - bad)} passed, {bad} failed, {len(result.skipped)} skipped "
              f"in {time.monotonic() - started:.1f} s", flush=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
