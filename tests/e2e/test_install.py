#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What `cmake --install` puts where a desktop looks for it: the program, its menu entry, its icons,
its metainfo, its manual page, its copyright and its changelog, each checked for what a desktop, a user
and Debian read from it.

Usage: test_install.py PROGRAM   (the program inside its build directory)

desktop-file-validate, appstreamcli, dpkg-parsechangelog and groff check the files where the machine has
them (scripts/install-deps.sh test installs them); where CI=true a missing one fails the test.
"""
import configparser
import datetime
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "py"))
from vrtulnik_test.png import read_rgba as read_rgba_png  # noqa: E402

PROGRAM = None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# The icon's three colours, the game's own: the tile, the sea, the helicopter.
BLACK, BLUE, YELLOW = (0, 0, 0), (0, 0, 0xAA), (0xFF, 0xFF, 0x55)
IN_CI = os.environ.get("CI", "").lower() in ("true", "1", "yes")


def tool(test, name):
    """The path of a checking program, or skips the test without it (fails it where CI=true)."""
    path = shutil.which(name)
    if path is None:
        message = f"{name} is missing (scripts/install-deps.sh test installs it)"
        if IN_CI:
            test.fail(message)
        test.skipTest(message)
    return path


def cache_value(build, name):
    """A variable of the build's CMake cache."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            match = re.match(rf"{re.escape(name)}:[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                return match.group(1)
    raise KeyError(f"{name} is not in the cache of {build}")


def read_gzip_member(test, path):
    """The text of a .gz file, after checking it is what gzip -9n writes: no name, no time, max compression."""
    with open(path, "rb") as f:
        header = f.read(10)
    test.assertEqual(header[:3], b"\x1f\x8b\x08", f"{path}: not gzip")
    flags, mtime, extra = header[3], struct.unpack("<I", header[4:8])[0], header[8]
    test.assertEqual(flags & 0x08, 0, f"{path}: keeps the file's name (gzip without -n)")
    test.assertEqual(mtime, 0, f"{path}: keeps a time (gzip without -n)")
    test.assertEqual(extra, 2, f"{path}: not at maximum compression (gzip without -9)")
    with gzip.open(path, "rt", encoding="utf-8") as f:
        return f.read()


def changelog_versions():
    """CHANGELOG.md's versions, newest first, as (version, date)."""
    with open(os.path.join(SOURCE, "CHANGELOG.md")) as f:
        return re.findall(r"^## (\S+) \((\d{4}-\d\d-\d\d)\)$", f.read(), re.M)


def connected_parts(points):
    """How many 8-connected pieces a set of pixels makes."""
    left, parts = set(points), 0
    while left:
        parts += 1
        stack = [left.pop()]
        while stack:
            x, y = stack.pop()
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (x + dx, y + dy) in left:
                        left.remove((x + dx, y + dy))
                        stack.append((x + dx, y + dy))
    return parts


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vrtulnik-install-")
        build = os.path.dirname(PROGRAM)
        # The folders the build was configured with: bin/ unless VRTULNIK_GAMES_BINDIR says games/.
        cls.bindir = cache_value(build, "VRTULNIK_GAMES_BINDIR")
        cls.libdir = cache_value(build, "CMAKE_INSTALL_LIBDIR")
        subprocess.run(["cmake", "--install", build, "--prefix", cls.prefix], check=True, capture_output=True,
                       timeout=300)
        metainfo = os.listdir(os.path.join(cls.prefix, "share", "metainfo"))
        cls.metainfo = os.path.join("share", "metainfo", metainfo[0]) if len(metainfo) == 1 else None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def run_installed(self, *args):
        return subprocess.run([self.path(self.bindir, "vrtulnik"), *args], capture_output=True, text=True,
                              timeout=60)

    def version(self):
        return self.run_installed("--version").stdout.split()[1]

    def test_the_usual_places_hold_the_program_and_its_files_and_nothing_else(self):
        found = sorted(os.path.relpath(os.path.join(d, f), self.prefix)
                       for d, _, files in os.walk(self.prefix) for f in files)
        self.assertIsNotNone(self.metainfo, "not one metainfo file")
        expected = sorted([f"{self.bindir}/vrtulnik", f"{self.libdir}/vrtulnik/vrtulnik-window.so",
                           "share/applications/vrtulnik.desktop", self.metainfo, "share/man/man6/vrtulnik.6.gz",
                           "share/man/cs/man6/vrtulnik.6.gz",
                           "share/doc/vrtulnik/copyright", "share/doc/vrtulnik/changelog.gz"] +
                          [f"share/icons/hicolor/{s}x{s}/apps/vrtulnik.png" for s in ICON_SIZES])
        self.assertEqual(found, expected)
        version = self.run_installed("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout, r"^vrtulnik \d+\.\d+\.\d+\n")
        # A library is loaded, never run: Debian wants it not executable.
        mode = os.stat(self.path(self.libdir, "vrtulnik", "vrtulnik-window.so")).st_mode & 0o777
        self.assertEqual(mode, 0o644)

    def test_the_installed_program_opens_its_window_module(self):
        # Without a display the module loads and SDL finds no screen: the graphics error, and no word of a
        # module that could not be loaded.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        result = subprocess.run([self.path(self.bindir, "vrtulnik"), "--seed", "1"], capture_output=True, text=True,
                                timeout=60, env=env)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertNotIn("cannot load the window", result.stderr)

    def test_a_missing_module_is_named_where_the_install_puts_it(self):
        # A copy of the install without its module: the line names the module's own folder, not the program's.
        copy = tempfile.mkdtemp(prefix="vrtulnik-install-copy-")
        self.addCleanup(shutil.rmtree, copy, True)
        shutil.copytree(self.prefix, copy, dirs_exist_ok=True, symlinks=True)
        module = os.path.join(copy, self.libdir, "vrtulnik", "vrtulnik-window.so")
        os.unlink(module)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        result = subprocess.run([os.path.join(copy, self.bindir, "vrtulnik"), "--seed", "1"], capture_output=True,
                                text=True, timeout=60, env=env)
        self.assertEqual((result.returncode, result.stdout), (1, ""), result.stderr)
        self.assertEqual(result.stderr, f"vrtulnik: cannot load the window: {module} is missing\n")

    def icon(self, size):
        return read_rgba_png(self.path("share", "icons", "hicolor", f"{size}x{size}", "apps", "vrtulnik.png"))

    def test_the_icons_are_the_yellow_helicopter_on_a_tile_with_clear_corners(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                width, height, rows = self.icon(size)
                self.assertEqual((width, height), (size, size))
                # Rounded corners: the corner pixel mostly clear (wholly from 32 pixels up), the edges solid.
                self.assertLess(rows[0][0][3], 128 if size < 32 else 1, "the corner is not rounded")
                self.assertEqual(rows[size // 2][1][3], 255, "the tile does not reach the edge")
                yellow = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row)
                          if p[:3] == YELLOW and p[3] == 255]
                self.assertTrue(yellow, "no helicopter")
                # The figure is much wider than it is high, centred.
                xs, ys = [x for x, _ in yellow], [y for _, y in yellow]
                self.assertGreater(max(xs) - min(xs), 2 * (max(ys) - min(ys)))
                self.assertLessEqual(abs((min(xs) + max(xs)) - size), 2 + size // 16)
                # It is one figure (rotor, mast, body, boom and tail rotor all joined), as drawn for its size:
                # a big figure shrunk to a small icon falls apart into specks.
                self.assertEqual(connected_parts(yellow), 1, "the helicopter falls apart")
                # Its top row is the main rotor: a line across most of it.
                top = [x for x, y in yellow if y == min(ys)]
                self.assertEqual(len(top), max(top) - min(top) + 1, "the rotor is not a line")
                self.assertGreater(len(top), (max(xs) - min(xs)) // 2, "the rotor is not the figure's top")
        # From 64 pixels on the figure is its own pixels at a whole scale: the big one is 4x the 64's.
        _, _, small = self.icon(64)
        _, _, big = self.icon(256)
        figure = lambda rows: sorted((x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p[:3] == YELLOW)
        one, four = figure(small), figure(big)
        self.assertEqual(len(four), 16 * len(one))

    def test_the_icons_pixels_are_sharp(self):
        # Every pixel of the tile is wholly one of the game's colours: no blend of the figure into the tile, none
        # of the sea into the sky. Only the rounded corners are smoothed, and from 32 pixels up: in a 16 or 24
        # pixel icon a smoothed corner is a grey blot, so they are cut to whole pixels too.
        for size in ICON_SIZES:
            with self.subTest(size=size):
                _, _, rows = self.icon(size)
                corner = max(1, size // 8)
                for y, row in enumerate(rows):
                    for x, p in enumerate(row):
                        if p[3] == 255:
                            self.assertIn(p[:3], (BLACK, BLUE, YELLOW), f"a blended pixel at ({x}, {y}): {p}")
                        elif p[3] != 0:
                            self.assertGreaterEqual(size, 32, f"a partly clear pixel at ({x}, {y}): {p}")
                            in_corner = min(x, size - 1 - x) < corner and min(y, size - 1 - y) < corner
                            self.assertTrue(in_corner, f"a partly clear pixel off the corners at ({x}, {y}): {p}")
                            self.assertNotEqual(p[:3], YELLOW, f"the helicopter reaches a corner at ({x}, {y})")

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
        # Debian 12's validator: no errors, and no hints either.
        result = subprocess.run([tool(self, "desktop-file-validate"),
                                 self.path("share", "applications", "vrtulnik.desktop")],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_the_metainfo_names_the_desktop_entry_and_this_version(self):
        self.assertIsNotNone(self.metainfo, "not one metainfo file")
        root = ElementTree.parse(self.path(self.metainfo)).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        # A reversed domain as its id, and the file named after it; the program and the desktop entry keep
        # their own names, which provides and launchable link to the id.
        component = root.findtext("id")
        self.assertRegex(component, r"^[a-z][a-z0-9]*(\.[a-z][a-z0-9_]*){2,}$")
        self.assertEqual(os.path.basename(self.metainfo), f"{component}.metainfo.xml")
        self.assertEqual(root.findtext("launchable"), "vrtulnik.desktop")
        self.assertEqual(root.find("launchable").get("type"), "desktop-id")
        self.assertEqual(root.findtext("provides/binary"), "vrtulnik")
        self.assertEqual(root.findtext("project_license"), "MIT")
        self.assertEqual(root.findtext("metadata_license"), "MIT")
        developer = root.find("developer")
        self.assertTrue(developer.get("id"), "the developer has no id")
        self.assertTrue(developer.findtext("name"), "the developer has no name")
        # OARS 1.1: mild cartoon violence (a helicopter bombs ships and shoots birds), nothing else.
        rating = root.find("content_rating")
        self.assertEqual(rating.get("type"), "oars-1.1")
        self.assertEqual({a.get("id"): a.text for a in rating}, {"violence-cartoon": "mild"})
        self.assertIn("Game", [c.text for c in root.iter("category")])
        # How it is played, as the window takes it: the mouse and the keyboard, or a gamepad alone; a touch
        # screen is no more than a one-button pointer there, so it is not claimed.
        self.assertEqual([c.text for c in root.findall("recommends/control")], ["pointing", "keyboard"])
        self.assertEqual([c.text for c in root.findall("supports/control")], ["gamepad"])
        self.assertNotIn("touch", [c.text for c in root.iter("control")])
        self.assertEqual([lang.text for lang in root.findall("languages/lang")], ["cs", "en"])
        # Nothing the project does not have: no home page, no screenshots.
        self.assertIsNone(root.find("url"))
        self.assertIsNone(root.find("screenshots"))
        # The releases are CHANGELOG.md's, newest first, each with what it brought; the newest is this version.
        releases = [(r.get("version"), r.get("date")) for r in root.iter("release")]
        self.assertEqual(releases, changelog_versions())
        self.assertEqual(releases[0][0], self.version())
        for release in root.iter("release"):
            self.assertTrue(release.findtext("description/p", "").strip(), release.get("version"))
        result = subprocess.run([tool(self, "appstreamcli"), "validate", "--pedantic", "--no-net",
                                 self.path(self.metainfo)], capture_output=True, text=True)
        # No errors and no warnings; the notes left are printed with the failure's report.
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ", result.stdout)

    def test_the_czech_manual_page_tells_every_option_and_exit_code_in_czech(self):
        page = read_gzip_member(self, self.path("share", "man", "cs", "man6", "vrtulnik.6.gz"))
        self.assertTrue(re.search(r"^\.TH VRTULNIK 6 ", page, re.M), "no .TH line for section 6")
        self.assertIn(f"vrtulnik {self.version()}", page)
        headings = re.findall(r"^\.SH (.*)$", page, re.M)
        for heading in ("JMENO", "PREHLED", "POPIS", "OVLADANI", "VOLBY", "SKRIPTY", "\"NAVRATOVE KODY\""):
            self.assertIn(heading, headings)
        # Every option of --help in Czech has its paragraph, as in the English page.
        listed = re.findall(r"^  (--[a-z]+)", self.run_installed("--language", "cs", "--help").stdout, re.M)
        self.assertGreater(len(listed), 10)
        for option in listed:
            paragraph = r"\n\.B[IR]? " + re.escape(option.replace("-", "\\-")) + r"\b"
            self.assertTrue(re.search(paragraph, page), f"{option} has no paragraph in the Czech manual page")
        for code in ("0", "1", "2", "3", "128+"):
            self.assertRegex(page, r"\n\.BI? " + re.escape(code))
        self.assertTrue(page.isascii(), "Czech without diacritics")
        result = subprocess.run([tool(self, "groff"), "-man", "-Tutf8", "-ww", "-z"], input=page,
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_the_manual_page_tells_every_option_and_exit_code(self):
        man_page = self.path("share", "man", "man6", "vrtulnik.6.gz")
        page = read_gzip_member(self, man_page)
        self.assertTrue(re.search(r"^\.TH VRTULNIK 6 ", page, re.M), "no .TH line for section 6")
        self.assertIn(f"vrtulnik {self.version()}", page)
        headings = re.findall(r"^\.SH (.*)$", page, re.M)
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "OPTIONS", "SCRIPTS", "TRACE",
                        "EXIT STATUS"):
            self.assertIn(heading, headings)
        # Every option --help lists has its own paragraph, so the page cannot fall behind the program.
        listed = re.findall(r"^  (--[a-z]+)", self.run_installed("--help").stdout, re.M)
        self.assertGreater(len(listed), 10)
        for option in listed:
            paragraph = r"\n\.B[IR]? " + re.escape(option.replace("-", "\\-")) + r"\b"
            self.assertTrue(re.search(paragraph, page), f"{option} has no paragraph in the manual page")
        for code in ("0", "1", "2", "3", "128+"):
            self.assertRegex(page, r"\n\.BI? " + re.escape(code))
        # It describes the installed program: no folder of a build from the sources, which a user of the
        # package does not have (README tells a builder of them).
        self.assertNotRegex(page, r"build\\?-(web|release)|build/|make\s+(web|package|play)")
        result = subprocess.run([tool(self, "groff"), "-man", "-Tutf8", "-ww", "-z"], input=page,
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_the_copyright_file_is_debians_format_with_the_licence(self):
        with open(self.path("share", "doc", "vrtulnik", "copyright")) as f:
            paragraphs = [dict(re.findall(r"^([A-Za-z-]+): ?(.*(?:\n .*)*)", p, re.M)) for p in f.read().split("\n\n")
                          if p.strip()]
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            title, _, notice, _, text = f.read().split("\n", 4)
        self.assertEqual(title, "MIT License")
        header, files, licence = paragraphs
        self.assertEqual(header["Format"], "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual(header["Upstream-Name"], "Vrtulnik")
        self.assertEqual(files["Files"], "*")
        self.assertEqual("Copyright (c) " + files["Copyright"], notice)
        # Debian's name for the MIT licence is Expat; the text is LICENSE's, word for word.
        self.assertEqual(files["License"], "Expat")
        name, *lines = licence["License"].split("\n")
        self.assertEqual(name, "Expat")
        unfolded = "\n".join("" if line == " ." else line[1:] for line in lines)
        self.assertEqual(unfolded, text.strip("\n"))

    def test_the_changelog_is_debians_and_holds_every_version(self):
        text = read_gzip_member(self, self.path("share", "doc", "vrtulnik", "changelog.gz"))
        entries = re.findall(r"^vrtulnik \((\S+)\) (unstable|UNRELEASED); urgency=medium\n\n((?:  .*\n|\n)+?)\n"
                             r" -- ([^<>\n]+ <[^<>@\s]+@[^<>@\s]+\.[^<>\s]+>)  (\w\w\w), (\d\d \w\w\w \d{4}) "
                             r"\d\d:\d\d:\d\d [+-]\d{4}$", text, re.M)
        self.assertEqual(len(entries), len(re.findall(r"^vrtulnik ", text, re.M)), text)
        self.assertEqual([(e[0], str(datetime.datetime.strptime(e[5], "%d %b %Y").date())) for e in entries],
                         changelog_versions())
        self.assertEqual(entries[0][0], self.version())
        for version, _, changes, _, weekday, date in entries:
            self.assertEqual(weekday, datetime.datetime.strptime(date, "%d %b %Y").strftime("%a"), version)
            self.assertRegex(changes, r"^  \* \S", version)
        # The changes' lines fit a terminal of 80 columns, as Debian asks (the trailer holds the maintainer's
        # name and may be longer).
        for line in text.split("\n"):
            if line.startswith("  "):
                self.assertLessEqual(len(line), 80, line)
        # Debian's own parser reads it as the same entries.
        result = subprocess.run([tool(self, "dpkg-parsechangelog"), "-l", "-", "--show-field", "Version"],
                                input=text, capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout.strip(), result.stderr), (0, self.version(), ""))


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
