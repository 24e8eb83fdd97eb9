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


def check(*args):
    return subprocess.run([sys.executable, os.path.join(ROOT, "cmake", "check_layers.py"), *args],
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


# Every complaint the check makes about the bad tree: the place, the include exactly as written (None for a
# folder), and a part of why. Each hole has a file of its own; the tree's other includes are allowed.
BAD_TREE = [
    # A rule reaching the window's library and a host.
    ("game/hra.cpp:2", "#include <SDL.h>", "SDL belongs to platform/hosts/host_sdl* alone"),
    ("game/hra.cpp:4", '#include "platform/hosts/host_sdl.hpp"', "game/ may not include platform/hosts/"),
    # The rules do no I/O.
    ("game/stream.cpp:2", "#include <iostream>", "game/ may not include the standard library's I/O"),
    # An object calling the system and knowing the game.
    ("objects/bod.cpp:2", "#include <unistd.h>",
     "POSIX belongs to platform/hosts/host_sdl_display_x11.cpp, system/posix/* alone"),
    ("objects/bod.cpp:4", '#include "game/hra.hpp"', "objects/ may not include game/ (game/hra.hpp)"),
    # The input knows nothing of the lists.
    ("input/lists.cpp:2", '#include "lists/seznam.hpp"', "input/ may not include lists/ (lists/seznam.hpp)"),
    # The painter writing PNGs, reaching a host through "..", and printing.
    ("platform/painter/raster.cpp:2", "#include <png.h>",
     "libpng belongs to run/images/png_libpng.cpp alone"),
    ("platform/painter/raster.cpp:4", '#include "run/images/png.hpp"',
     "platform/painter/ may not include run/images/ (run/images/png.hpp)"),
    ("platform/painter/dotdot.cpp:3", '#include "platform/painter/../hosts/host_sdl.hpp"',
     "platform/painter/ may not include platform/hosts/ (platform/hosts/host_sdl.hpp)"),
    ("platform/painter/dotdot.cpp:4", '#include "../hosts/host_sdl.hpp"',
     "platform/painter/ may not include platform/hosts/ (platform/hosts/host_sdl.hpp)"),
    ("platform/painter/print.cpp:3", "#include <cstdio>",
     "platform/painter/ includes the standard library's I/O only in platform/painter/pixel_count.cpp"),
    # A service calling the system itself, the includes spaced as written.
    ("platform/signals.cpp:2", "#include  <csignal>",
     "signal handling belongs to system/posix/*, system/windows/* alone"),
    ("platform/signals.cpp:3", "#  include <unistd.h>",
     "POSIX belongs to platform/hosts/host_sdl_display_x11.cpp, system/posix/* alone"),
    # A host helper that is not the window host's own reaching for SDL.
    ("platform/hosts/window_geometry.cpp:2", "#include <SDL.h>",
     "platform/hosts/ includes SDL only in platform/hosts/host_sdl*"),
    # A service reaching for Windows' headers past the seam; the POSIX implementation reaching for Windows'
    # headers and the Windows implementation's helpers.
    ("platform/quit.cpp:2", "#include <windows.h>",
     "the Windows API belongs to platform/hosts/host_sdl_display_windows.cpp, system/windows/* alone"),
    ("system/posix/files.cpp:2", "#include <windows.h>",
     "the Windows API belongs to platform/hosts/host_sdl_display_windows.cpp, system/windows/* alone"),
    ("system/posix/files.cpp:4", '#include "system/windows/wide_text.hpp"',
     "system/posix/ may not include system/windows/ (system/windows/wide_text.hpp)"),
    ("system/page/files.cpp:3", "#include <unistd.h>",
     "POSIX belongs to platform/hosts/host_sdl_display_x11.cpp, system/posix/* alone"),
    # The window host reaching for its platform's own headers, which only its display file may include.
    ("platform/hosts/host_sdl.cpp:2", "#include <SDL_syswm.h>",
     "platform/hosts/ includes SDL's platform window only in platform/hosts/host_sdl_display_x11.cpp"),
    ("platform/hosts/host_sdl.cpp:3", "#include <unistd.h>",
     "platform/hosts/ includes POSIX only in platform/hosts/host_sdl_display_x11.cpp"),
    # Run tools reaching a host, the program, and SDL by a quoted name that is no file of the tree.
    ("run/trace/trace.cpp:2", "#include <SDL.h>", "SDL belongs to platform/hosts/host_sdl* alone"),
    ("run/trace/trace.cpp:4", '#include "platform/hosts/host_headless.hpp"',
     "run/trace/ may not include platform/hosts/"),
    ("run/trace/quoted_sdl.cpp:4", '#include "SDL2/SDL.h"', "SDL belongs to platform/hosts/host_sdl* alone"),
    ("run/outputs/program.cpp:2", '#include "make_host.hpp"', "make_host.hpp is the program's own"),
    ("run/outputs/program.cpp:3", '#include "../../make_host.hpp"', "make_host.hpp is the program's own"),
    ("run/outputs/program.cpp:4", "#include <make_host.hpp>", "make_host.hpp is the program's own"),
    # Folders no layer holds, at the top and under a layer's folder, and their files.
    ("tools/", None, "a folder that belongs to no layer"),
    ("tools/probe.cpp:2", "#include <cstdint>", "tools/probe.cpp belongs to no layer"),
    ("platform/hosts/x11/", None, "a folder that belongs to no layer"),
    ("platform/hosts/x11/watch.cpp:2", '#include "platform/graph.hpp"',
     "platform/hosts/x11/watch.cpp belongs to no layer"),
]

COMPLAINT = re.compile(r'^  (\S+?:\d+): (#\s*include\s*(?:<[^>]*>|"[^"]*")): (.*)$|^  (\S+/): (.*)$', re.M)


def complaints(stderr):
    """The check's complaints as (place, include as written or None, why), in its order."""
    return [(m[1], m[2], m[3]) if m[1] else (m[4], None, m[5]) for m in COMPLAINT.finditer(stderr)]


class LayerCheckTest(unittest.TestCase):
    def test_every_hole_of_the_bad_tree_stops_the_check_with_its_file_line_and_include_as_written(self):
        result = check(os.path.join(ROOT, "tests", "build", "bad_tree"))
        self.assertEqual(result.returncode, 1, result.stderr)
        found = {place: (written, why) for place, written, why in complaints(result.stderr)}
        self.assertEqual(sorted(found), sorted(place for place, _, _ in BAD_TREE), result.stderr)
        for place, written, why in BAD_TREE:
            with self.subTest(place=place):
                self.assertEqual(found[place][0], written)
                self.assertIn(why, found[place][1])
        # Every complaint line is one the table knows: nothing else is printed between them.
        self.assertEqual(len(result.stderr.strip().split("\n")), 1 + len(BAD_TREE), result.stderr)
        # The allowed includes of the tree (input/mys.cpp, host_sdl_keys.cpp, the program's files including
        # each other, the pixel counter's stdio, the display watches' X11 and Windows headers, the seam's Windows
        # implementation, the rest of each file) are not named.
        for allowed in ("input/mys.cpp", "host_sdl_keys.cpp", "hra.cpp:5", "main.cpp", "pixel_count.cpp:",
                        "host_sdl_display_x11.cpp:", "host_sdl_display_windows.cpp:", "system/windows/files.cpp",
                        "host_sdl.cpp:5"):
            self.assertNotIn(allowed, result.stderr)

    def test_the_real_tree_passes(self):
        result = check(os.path.join(ROOT, "src"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_the_documented_layer_table_is_the_checks_own(self):
        with open(os.path.join(ROOT, "docs", "architecture.md"), encoding="utf-8") as file:
            doc = file.read()
        begin = "<!-- The layer table is printed by cmake/check_layers.py --doc; change the table there. -->"
        end = "<!-- End of the layer table. -->"
        self.assertIn(begin, doc)
        documented = doc[doc.index(begin) + len(begin) + 1:doc.index(end)]
        printed = check("--table")
        self.assertEqual(printed.returncode, 0, printed.stderr)
        self.assertEqual(documented, printed.stdout,
                         "docs/architecture.md: run python3 cmake/check_layers.py --doc docs/architecture.md")
        # The table names every layer folder of the tree and each library its CMakeLists.txt builds.
        self.assertIn("| `src/platform/painter/` | `vrtulnik_painter` | itself |", documented)
        self.assertIn("`vrtulnik_window` (a module)", documented)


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
        # The module is loaded through the descriptor its check read (the loader's name for it is that
        # descriptor's), and SDL is loaded as what the module needs.
        module = [n for n in loaded if n.endswith("vrtulnik-window.so") or re.fullmatch(r"/proc/\d+/fd/\d+", n)]
        self.assertEqual(len(module), 1, loaded)
        self.assertRegex(result.stderr, r"file=libSDL2[^ ]* \[0\];\s+needed by " + re.escape(module[0]) + r" ")


def main():
    global ROOT, PROGRAM
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(2))
    ROOT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
