#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The window module is checked before it is loaded, one row a case: a module of another build, one cut
short, one with a byte changed or added, a pipe, a folder or a device in its place, and none at all, beside
the program and in the install's module folder. Each ends the run at once (a pipe is never waited for) with
one line on stderr that names the module's path, nothing on stdout, exit code 1, and no output file left
behind: no trace, no recording, no temporary, no .part.

    module.py BINARY

The program is copied into a folder of the test's own whose name holds control bytes (the line must show
them escaped), with the module of its build (BINARY's folder) changed as each row says. The window's runs
have a real X server (Xvfb), so that a module that were loaded would open its window, and the module of the
build itself, copied beside the program, must still open it.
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
from vrtulnik_test.trace import read_records as trace_records  # noqa: E402
from vrtulnik_test.xserver import XServer  # noqa: E402

PROGRAM = None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STAMP_TOOL = os.path.join(SOURCE, "cmake", "stamp_module.py")
MODULE = "vrtulnik-window.so"
# Long enough for any refusal; a module that were loaded plays on in its window until the time is up.
ROW_TIMEOUT = 10
PREFIX = "vrtulnik: cannot load the window: "


def shown(path):
    """A path of ASCII as a message shows it: its control bytes as \\xNN."""
    return "".join(c if 0x20 <= ord(c) < 0x7F else f"\\x{ord(c):02x}" for c in path)


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    raise KeyError(name)


def rows(build):
    """(name, where the bad module goes: "beside" the program or "installed" in the install's folder, how it
    is made from the build's module, the words the line must hold after the path)."""
    module = os.path.join(build, MODULE)
    with open(module, "rb") as f:
        data = f.read()

    def copy(path):
        shutil.copyfile(module, path)

    def other_build(path):
        copy(path)
        subprocess.run([sys.executable, STAMP_TOOL, "--identity", "0.9.0", "0123456789abcdef", path], check=True)

    def cut(size):
        def make(path):
            with open(path, "wb") as f:
                f.write(data[:size])
        return make

    def changed(path):
        # One bit of a byte three quarters in, far from the stamp near the start.
        at = len(data) * 3 // 4
        with open(path, "wb") as f:
            f.write(data[:at] + bytes([data[at] ^ 0x01]) + data[at + 1:])

    def grown(path):
        with open(path, "wb") as f:
            f.write(data + b"\0")

    return [
        ("a module of another build", "beside", other_build, "is from another build of vrtulnik (0.9.0,"),
        ("a module cut short after its stamp", "beside", cut(len(data) // 2), "bytes"),
        ("a module cut short before its stamp", "beside", cut(4096), "has no build stamp"),
        ("a module with one byte changed", "beside", changed, "checksum"),
        ("a module with a byte added", "beside", grown, "bytes"),
        ("a pipe in its place", "beside", os.mkfifo, "is not a regular file"),
        ("a folder in its place", "beside", os.mkdir, "is not a regular file"),
        ("a link to /dev/zero in its place", "beside", lambda path: os.symlink("/dev/zero", path),
         "is not a regular file"),
        ("a module cut short in the install's folder", "installed", cut(len(data) // 2), "bytes"),
        ("no module: the install's folder is named", "installed", None, "is missing"),
    ]


class ModuleCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("Xvfb") is None or shutil.which("xdotool") is None:
            raise unittest.SkipTest("no Xvfb or xdotool for the window runs")
        cls.display = XServer(1024, 768, window_manager=False, prefix="vrtulnik-module-x-")
        # Under LeakSanitizer the window's libraries are held as in the fault tests: no GL driver, D-Bus's
        # connection suppressed, and the suppressions used not listed on stderr.
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-display.supp")
        lsan = [os.environ.get("LSAN_OPTIONS"), "suppressions=" + supp, "print_suppressions=0"]
        cls.display.env.update(SDL_RENDER_DRIVER="software", SDL_FRAMEBUFFER_ACCELERATION="0",
                               LSAN_OPTIONS=":".join(filter(None, lsan)))
        cls.build = os.path.dirname(PROGRAM)
        # The install's layout below a folder whose name holds an escape sequence and a tab: the program in
        # its folder of programs, the module's folder where the build puts it relative to that.
        cls.root = os.path.join(tempfile.mkdtemp(prefix="vrtulnik-module-"), "game\x1b[31m\tfolder")
        prefix = cache_value(cls.build, "CMAKE_INSTALL_PREFIX")
        bindir = cache_value(cls.build, "VRTULNIK_GAMES_BINDIR")
        libdir = cache_value(cls.build, "CMAKE_INSTALL_LIBDIR")
        module_dir = os.path.relpath(os.path.join(prefix, libdir, "vrtulnik"), os.path.join(prefix, bindir))
        cls.bin = os.path.join(cls.root, "bin")
        cls.installed = os.path.normpath(os.path.join(cls.bin, module_dir))
        os.makedirs(cls.bin)
        os.makedirs(cls.installed)
        cls.program = os.path.join(cls.bin, "vrtulnik")
        shutil.copy2(PROGRAM, cls.program)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
        shutil.rmtree(os.path.dirname(cls.root), ignore_errors=True)

    def setUp(self):
        self.out = tempfile.mkdtemp(prefix="vrtulnik-module-out-")
        self.addCleanup(shutil.rmtree, self.out, True)
        # The player's folders apart from the outputs', which must stay empty.
        home = tempfile.mkdtemp(prefix="vrtulnik-module-home-")
        self.addCleanup(shutil.rmtree, home, True)
        self.env = dict(self.display.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))

    def clear(self):
        """No module beside the program nor in the install's folder, and nothing in the outputs' folder."""
        for folder in (self.bin, self.installed):
            path = os.path.join(folder, MODULE)
            if os.path.isdir(path) and not os.path.islink(path):
                os.rmdir(path)
            elif os.path.lexists(path):
                os.unlink(path)
        for name in os.listdir(self.out):
            path = os.path.join(self.out, name)
            shutil.rmtree(path) if os.path.isdir(path) else os.unlink(path)

    def start(self, *args):
        return subprocess.Popen([self.program, "--scale", "1", "--trace", os.path.join(self.out, "t.jsonl"),
                                 "--record", os.path.join(self.out, "r.rec"), *args], cwd=self.out, env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_each_bad_module_is_refused_with_one_line_and_nothing_left(self):
        for name, where, make, words in rows(self.build):
            with self.subTest(name):
                self.clear()
                path = os.path.join(self.bin if where == "beside" else self.installed, MODULE)
                if make is not None:
                    make(path)
                proc = self.start("--seed", "1")
                started = time.monotonic()
                try:
                    out, err = proc.communicate(timeout=ROW_TIMEOUT)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    out, err = proc.communicate()
                    self.fail(f"still running after {ROW_TIMEOUT} s; stderr: {err!r}")
                err = err.decode(errors="replace")
                self.assertEqual((proc.returncode, err.count("\n")), (1, 1), f"stderr: {err!r}")
                self.assertTrue(err.startswith(PREFIX + shown(path) + " "), f"stderr: {err!r}")
                self.assertIn(words, err)
                self.assertEqual(out, b"")
                # Nothing was opened: no output, whole or half-written, no temporary, no .part.
                self.assertEqual(os.listdir(self.out), [])
                # The refusal comes at once, however long the module takes to read.
                self.assertLess(time.monotonic() - started, 5)
                # What was in the module's place is as it was.
                self.assertTrue(os.path.lexists(path) or make is None)

    def test_the_builds_own_module_is_checked_and_opens_the_window(self):
        for where in ("beside", "installed"):
            with self.subTest(where):
                self.clear()
                shutil.copyfile(os.path.join(self.build, MODULE),
                                os.path.join(self.bin if where == "beside" else self.installed, MODULE))
                proc = self.start("--seed", "1")
                self.addCleanup(lambda p=proc: p.poll() is None and (p.kill(), p.wait()))
                found = self.display.call("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vrtulnik",
                                          timeout=30)
                self.assertEqual(found.returncode, 0, "no window: " + found.stderr)
                proc.send_signal(signal.SIGTERM)
                out, err = proc.communicate(timeout=30)
                self.assertEqual(proc.returncode, 128 + signal.SIGTERM, err)
                self.assertEqual(err, b"")
                self.assertEqual(trace_records(os.path.join(self.out, "t.jsonl"))[-1],
                                 {"event": "exit", "code": 128 + signal.SIGTERM})
                self.assertEqual(sorted(os.listdir(self.out)), ["r.rec", "t.jsonl"])


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
