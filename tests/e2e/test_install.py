#!/usr/bin/env python3
"""What `cmake --install` puts where a desktop looks for it: the program, its menu entry, its icons,
its metainfo and its manual page, each checked for what a desktop and a user read from it.

Usage: test_install.py PROGRAM   (the program inside its build directory)
"""
import configparser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

PROGRAM = None
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
YELLOW = (0xFF, 0xFF, 0x55)


def read_rgba_png(path):
    """An 8-bit RGBA PNG: (width, height, rows of (r, g, b, a))."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour_type, _, _, interlace = header
    assert (depth, colour_type, interlace) == (8, 6, 0), f"{path}: not 8-bit RGBA: {header}"
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytes(width * 4)
    for y in range(height):
        base = y * (stride + 1)
        kind, line = raw[base], bytearray(raw[base + 1:base + 1 + stride])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 4]) for x in range(0, stride, 4)])
        previous = bytes(line)
    return width, height, rows


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vrtulnik-install-")
        build = os.path.dirname(PROGRAM)
        subprocess.run(["cmake", "--install", build, "--prefix", cls.prefix], check=True, capture_output=True,
                       timeout=300)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def run_installed(self, *args):
        return subprocess.run([self.path("bin", "vrtulnik"), *args], capture_output=True, text=True, timeout=60)

    def test_the_usual_places_hold_the_program_and_its_files_and_nothing_else(self):
        found = sorted(os.path.relpath(os.path.join(d, f), self.prefix)
                       for d, _, files in os.walk(self.prefix) for f in files)
        expected = sorted(["bin/vrtulnik", "lib/vrtulnik/vrtulnik-window.so", "share/applications/vrtulnik.desktop",
                           "share/metainfo/vrtulnik.metainfo.xml", "share/man/man6/vrtulnik.6"] +
                          [f"share/icons/hicolor/{s}x{s}/apps/vrtulnik.png" for s in ICON_SIZES])
        self.assertEqual(found, expected)
        version = self.run_installed("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout, r"^vrtulnik \d+\.\d+\.\d+\n")

    def test_the_installed_program_opens_its_window_module(self):
        # Without a display the module loads and SDL finds no screen: the graphics error, and no word of a
        # module that could not be loaded.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        result = subprocess.run([self.path("bin", "vrtulnik"), "--seed", "1"], capture_output=True, text=True,
                                timeout=60, env=env)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertNotIn("cannot load the window", result.stderr)

    def test_the_icons_are_the_yellow_helicopter_on_a_tile_with_clear_corners(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                width, height, rows = read_rgba_png(self.path("share", "icons", "hicolor", f"{size}x{size}", "apps",
                                                              "vrtulnik.png"))
                self.assertEqual((width, height), (size, size))
                # Rounded corners: the corner pixel mostly clear (wholly from 32 pixels up), the edges solid.
                self.assertLess(rows[0][0][3], 128 if size < 32 else 1, "the corner is not rounded")
                self.assertEqual(rows[size // 2][1][3], 255, "the tile does not reach the edge")
                # At the small sizes the strokes are thinner than a pixel: yellow at least half covers them.
                yellow = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row)
                          if p[0] == p[1] >= 128 and p[3] == 255]
                self.assertTrue(yellow, "no helicopter")
                # The figure is four times as wide as it is high, centred.
                xs, ys = [x for x, _ in yellow], [y for _, y in yellow]
                self.assertGreater(max(xs) - min(xs), 2 * (max(ys) - min(ys)))
                self.assertLessEqual(abs((min(xs) + max(xs)) - size), 2 + size // 16)
        # From 64 pixels on the figure is its own pixels at a whole scale: the big one is 4x the 64's.
        _, _, small = read_rgba_png(self.path("share", "icons", "hicolor", "64x64", "apps", "vrtulnik.png"))
        _, _, big = read_rgba_png(self.path("share", "icons", "hicolor", "256x256", "apps", "vrtulnik.png"))
        figure = lambda rows: sorted((x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p[:3] == YELLOW)
        one, four = figure(small), figure(big)
        self.assertEqual(len(four), 16 * len(one))

    def test_the_desktop_entry_starts_the_program_from_the_games_menu(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.path("share", "applications", "vrtulnik.desktop"))
        values = entry["Desktop Entry"]
        self.assertEqual(values["Type"], "Application")
        self.assertEqual(values["Name"], "Vrtulnik")
        self.assertEqual(values["Exec"], "vrtulnik")
        self.assertEqual(values["Icon"], "vrtulnik")
        self.assertEqual(values["Terminal"], "false")
        self.assertIn("Game", values["Categories"].split(";"))
        validate = shutil.which("desktop-file-validate")
        if validate:
            result = subprocess.run([validate, self.path("share", "applications", "vrtulnik.desktop")],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_metainfo_names_the_desktop_entry_and_this_version(self):
        root = ElementTree.parse(self.path("share", "metainfo", "vrtulnik.metainfo.xml")).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("launchable"), "vrtulnik.desktop")
        self.assertEqual(root.findtext("provides/binary"), "vrtulnik")
        version = self.run_installed("--version").stdout.split()[1]
        self.assertEqual([r.get("version") for r in root.iter("release")], [version])
        appstream = shutil.which("appstreamcli")
        if appstream:
            result = subprocess.run([appstream, "validate", "--no-net", "--format=yaml",
                                     self.path("share", "metainfo", "vrtulnik.metainfo.xml")],
                                    capture_output=True, text=True)
            # Only errors count: the id is the program's name rather than a reversed domain (a warning).
            self.assertNotRegex(result.stdout, r"severity: error", result.stdout)

    def test_the_manual_page_tells_every_option_and_exit_code(self):
        with open(self.path("share", "man", "man6", "vrtulnik.6")) as f:
            page = f.read()
        self.assertTrue(re.search(r"^\.TH VRTULNIK 6 ", page, re.M), "no .TH line for section 6")
        version = self.run_installed("--version").stdout.split()[1]
        self.assertIn(f"vrtulnik {version}", page)
        headings = re.findall(r"^\.SH (.*)$", page, re.M)
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "OPTIONS", "SCRIPTS", "TRACE",
                        "EXIT STATUS"):
            self.assertIn(heading, headings)
        # Every option --help lists has its own paragraph, so the page cannot fall behind the program.
        listed = re.findall(r"^  (--[a-z]+)", self.run_installed("--help").stdout, re.M)
        self.assertGreater(len(listed), 10)
        for option in listed:
            self.assertRegex(page, r"\n\.B[IR]? " + re.escape(option.replace("-", "\\-")) + r"\b", option)
        for code in ("0", "1", "2", "3", "128+"):
            self.assertRegex(page, r"\n\.BI? " + re.escape(code))
        groff = shutil.which("groff")
        if groff:
            result = subprocess.run([groff, "-man", "-Tutf8", "-ww", "-z", self.path("share", "man", "man6",
                                                                                      "vrtulnik.6")],
                                    capture_output=True, text=True)
            self.assertEqual((result.returncode, result.stderr), (0, ""))


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
