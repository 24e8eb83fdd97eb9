#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The layers as the build enforces them: the include check on a tree of deliberate wrong includes and on
the real one, and where SDL is linked and loaded.

Usage: test_layers.py ROOT PROGRAM
"""
import os
import re
import subprocess
import sys
import unittest

ROOT = PROGRAM = None


def check(src):
    return subprocess.run(["cmake", f"-DSRC={src}", "-P", os.path.join(ROOT, "cmake", "check_layers.cmake")],
                          capture_output=True, text=True, timeout=60)


def needed(path):
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def libraries_loaded(*args):
    """The shared objects the dynamic loader opened for a run of the program, by the loader's own log."""
    env = dict(os.environ, LD_DEBUG="files")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    result = subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=60, env=env)
    return result, set(re.findall(r"calling init: (\S+)", result.stderr))


class LayerCheckTest(unittest.TestCase):
    def test_every_wrong_include_of_the_bad_tree_stops_the_check_with_its_file_and_line(self):
        result = check(os.path.join(ROOT, "tests", "build", "bad_tree"))
        self.assertNotEqual(result.returncode, 0)
        expected = [
            ("game/hra.cpp:2", "SDL belongs to the window host alone"),
            ("game/hra.cpp:4", "the rules reach no host and no run tool"),
            ("objects/bod.cpp:2", "the rules use the C++ standard library only"),
            ("objects/bod.cpp:4", "the objects know nothing of the game"),
            ("platform/painter/raster.cpp:2", "libpng belongs to the PNG writer alone"),
            ("platform/painter/raster.cpp:4", "the painter knows only bitmaps"),
            ("platform/hosts/host_sdl.cpp:2", "the platform's own headers belong to the window's display file alone"),
            ("platform/hosts/host_sdl.cpp:3", "the platform's own headers belong to the window's display file alone"),
            ("platform/hosts/window_geometry.cpp:2", "SDL belongs to the window host alone"),
            ("run/trace.cpp:2", "SDL belongs to the window host alone"),
            ("run/trace.cpp:4", "the run tools reach no host"),
            ("platform/quit.cpp:2", "Windows' headers belong to the seam's Windows implementation"),
            ("system/posix/files.cpp:2", "Windows' headers belong to the seam's Windows implementation"),
            ("system/posix/files.cpp:4", "the Windows implementation's helpers are its own"),
        ]
        found = re.findall(r"^\s+(\S+:\d+): #include \S+: (.*)$", result.stderr, re.M)
        self.assertEqual(len(found), len(expected), result.stderr)
        for (place, why), (want_place, want_why) in zip(sorted(found), sorted(expected)):
            self.assertEqual(place, want_place)
            self.assertTrue(why.startswith(want_why), f"{place}: {why}")
        # The allowed includes of the tree (input/mys.cpp, host_sdl_keys.cpp, the rest of each file) are not named.
        self.assertNotIn("input/mys.cpp", result.stderr)
        self.assertNotIn("host_sdl_keys.cpp", result.stderr)
        self.assertNotIn("host_sdl_display_x11.cpp", result.stderr)
        self.assertNotIn("host_sdl_display_windows.cpp", result.stderr)
        self.assertNotIn("system/windows/files.cpp", result.stderr)
        self.assertNotIn("host_sdl.cpp:5", result.stderr)
        self.assertNotIn("hra.cpp:5", result.stderr)

    def test_the_real_tree_passes(self):
        result = check(os.path.join(ROOT, "src"))
        self.assertEqual(result.returncode, 0, result.stderr)


class SdlPlaceTest(unittest.TestCase):
    def test_only_the_window_module_links_sdl(self):
        module = os.path.join(os.path.dirname(PROGRAM), "vrtulnik-window.so")
        self.assertFalse([n for n in needed(PROGRAM) if "SDL" in n], needed(PROGRAM))
        self.assertTrue([n for n in needed(module) if n.startswith("libSDL2")], needed(module))

    def test_a_headless_run_loads_no_sdl_and_a_window_run_does(self):
        result, loaded = libraries_loaded("--headless", "--seed", "1", "--frames", "2")
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertFalse([n for n in loaded if "SDL" in n or "vrtulnik-window" in n], loaded)
        # A window run without a display still opens the module (and SDL with it) before the graphics fail.
        result, loaded = libraries_loaded("--seed", "1")
        self.assertEqual(result.returncode, 1, result.stderr[-2000:])
        self.assertTrue([n for n in loaded if "libSDL2" in n], loaded)
        self.assertTrue([n for n in loaded if n.endswith("vrtulnik-window.so")], loaded)


def main():
    global ROOT, PROGRAM
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(2))
    ROOT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
