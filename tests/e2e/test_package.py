#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package as `make package` makes it (the release preset, then cpack), in a build of its own
beside the given program's (package-test/): what Debian's own tools say of it (lintian, desktop-file-validate,
appstreamcli), its fields and files, whose name it carries as maintainer, and dpkg installing it into
/usr/games and removing it again without a trace.

Usage: test_package.py PROGRAM   (the program inside its build directory)

Without the packaging tools (scripts/install-deps.sh test installs them) the test is skipped, and without
root the install is; where CI=true either fails instead.
"""
import fcntl
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IN_CI = os.environ.get("CI", "").lower() in ("true", "1", "yes")
TOOLS = ("cmake", "cpack", "dpkg", "dpkg-deb", "dpkg-query", "dpkg-shlibdeps", "dpkg-architecture", "file",
         "lintian", "desktop-file-validate", "appstreamcli", "readelf", "objcopy", "ar", "git")
# What lintian says of a binary built without Debian's hardening or shipped with its debug information: the
# package must give it no reason for any of them, at any level.
BUILD_TAGS = ("hardening-no-bindnow", "hardening-no-fortify-functions", "hardening-no-pie", "hardening-no-relro",
              "unstripped-binary-or-object", "binary-has-unneeded-section")
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# Who builds the package says who they are in these, as for Debian's own tools; the test's own builds
# start without them, so that the default maintainer is the one checked.
IDENTITY = ("DEBFULLNAME", "DEBEMAIL", "NAME", "EMAIL")
# Serialises the install between suites run at once (build/ and build-sanitize/): one dpkg, one vrtulnik.
LOCK = os.path.join(tempfile.gettempdir(), "vrtulnik-package-test.lock")


def missing(test_or_class, reason):
    """Skips, or fails where CI=true: in CI every part of this test runs."""
    if IN_CI:
        raise AssertionError(f"{reason} (CI=true: not skipped)")
    raise unittest.SkipTest(reason)


def run(args, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    kwargs.setdefault("timeout", 600)
    return subprocess.run(args, **kwargs)


def build_env(**identity):
    env = {k: v for k, v in os.environ.items() if k not in IDENTITY}
    env.update(identity)
    return env


def configure(build, **identity):
    return run(["cmake", "-S", SOURCE, "--preset", "release", "-B", build, "-DVRTULNIK_BENCH=OFF"],
               env=build_env(**identity))


def dpkg(*args):
    """dpkg, waiting while another package tool holds dpkg's lock (an apt-get of the machine, say)."""
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    deadline = time.monotonic() + 300
    while True:
        result = run(["dpkg", *args], env=env)
        if result.returncode == 0 or "lock" not in result.stderr or time.monotonic() > deadline:
            return result
        time.sleep(5)


def make_package(build):
    """The package as `make package` makes it, in the build folder build: its path."""
    result = configure(build)
    assert result.returncode == 0, result.stdout + result.stderr
    result = run(["cmake", "--build", build, "-j", os.environ.get("JOBS") or str(os.cpu_count() or 2)])
    assert result.returncode == 0, result.stdout[-4000:] + result.stderr[-4000:]
    for old in glob.glob(os.path.join(build, "*.deb")):
        os.remove(old)
    result = run(["cpack", "-G", "DEB"], cwd=build)
    assert result.returncode == 0, result.stdout + result.stderr
    debs = glob.glob(os.path.join(build, "*.deb"))
    assert len(debs) == 1, debs
    return debs[0]


def elf_sections(path):
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", run(["readelf", "-SW", path]).stdout, re.M))


def installed_status():
    result = run(["dpkg-query", "-W", "-f=${Status}", "vrtulnik"])
    return result.stdout if result.returncode == 0 else ""


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        absent = [t for t in TOOLS if shutil.which(t) is None]
        if absent:
            missing(cls, "missing " + ", ".join(absent) + " (scripts/install-deps.sh test installs them)")
        cls.build = os.path.join(os.path.dirname(PROGRAM), "package-test")
        cls.deb = make_package(cls.build)
        cls.version = run([os.path.join(cls.build, "vrtulnik"), "--version"]).stdout.split()[1]
        cls.arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.multiarch = run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).stdout.strip()
        cls.unpacked = tempfile.mkdtemp(prefix="vrtulnik-deb-")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.unpacked], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.unpacked, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def cache_value(self, name):
        with open(os.path.join(self.build, "CMakeCache.txt")) as f:
            match = re.search(rf"^{re.escape(name)}:[A-Z]+=(.*)$", f.read(), re.M)
        return match.group(1)

    def test_lintian_has_no_errors_and_no_warnings(self):
        result = run(["lintian", "--pedantic", "--info", "--display-experimental", "--fail-on", "error,warning",
                      self.deb])
        report = result.stdout + result.stderr
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ", report)
        self.assertEqual(result.returncode, 0, report)
        # lintian shows the tags of how the binaries were built (what an unhardened, unstripped build has)
        # only when they are asked for by name.
        named = run(["lintian", "--tags", ",".join(BUILD_TAGS), self.deb])
        self.assertEqual(named.returncode, 0, named.stdout + named.stderr)
        self.assertEqual(re.findall(r"(?m)^\w: .*$", named.stdout), [])
        # What is left (notes of the pedantic and informational kinds) is shown, not failed on.
        print(result.stdout, end="")

    def test_the_binaries_are_hardened_and_stripped_with_their_debug_information_kept_apart(self):
        binaries = {"usr/games/vrtulnik": "program", f"usr/lib/{self.multiarch}/vrtulnik/vrtulnik-window.so": "module"}
        for path in binaries:
            with self.subTest(path=path):
                packaged = os.path.join(self.unpacked, path)
                header = run(["readelf", "-hdlW", packaged]).stdout
                # Position-independent (the program a PIE), full RELRO: relocated at once, then read-only.
                self.assertRegex(header, r"Type:\s+DYN ")
                self.assertRegex(header, r"\(FLAGS\)\s+BIND_NOW")
                self.assertIn("GNU_RELRO", header)
                symbols = run(["readelf", "--dyn-syms", "-W", packaged]).stdout
                self.assertRegex(symbols, r"__\w+_chk\b", "fortified functions")
                self.assertIn("__stack_chk_fail", symbols)
                sections = elf_sections(packaged)
                self.assertFalse({s for s in sections if s.startswith(".debug") or s in (".symtab", ".comment")},
                                 sections)
                self.assertIn(".gnu_debuglink", sections)
                # The debug file is in the build, named by the link, and holds what the package lacks.
                debug = os.path.join(self.build, "debug", path + ".debug")
                self.assertTrue(os.path.isfile(debug), debug)
                with tempfile.TemporaryDirectory() as scratch:
                    section = os.path.join(scratch, "link")
                    subprocess.run(["objcopy", f"--dump-section=.gnu_debuglink={section}", packaged,
                                    os.path.join(scratch, "copy")], check=True)
                    with open(section, "rb") as f:
                        link = f.read().split(b"\0")[0].decode()
                self.assertEqual(link, os.path.basename(debug))
                self.assertIn(".debug_info", elf_sections(debug))
                # No folder of the build machine in either: not in the bytes, nor in the debug information's
                # strings (compressed in the debug file), which name the sources from ./ and build/.
                strings = subprocess.run(["readelf", "-z", "--string-dump=.debug_str", "--string-dump=.debug_line_str",
                                          debug], capture_output=True, text=True, errors="replace").stdout
                self.assertTrue(re.search(r"\]  \./src/\S+\.cpp$", strings, re.M), f"{debug}: no source named from ./")
                for name, data in ((packaged, open(packaged, "rb").read()), (debug, open(debug, "rb").read()),
                                   (debug + " (its strings)", strings.encode())):
                    for folder in (SOURCE, self.build):
                        self.assertFalse(os.path.realpath(folder).encode() in data, f"{name} names {folder}")
        listing = run(["dpkg-deb", "-c", self.deb]).stdout
        self.assertNotIn(".debug", listing)

    def test_two_builds_of_one_commit_in_two_folders_give_the_same_package(self):
        # The files are dated by the last commit (SOURCE_DATE_EPOCH, which the builder may set instead).
        epoch = int(run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"]).stdout)
        if os.environ.get("SOURCE_DATE_EPOCH"):
            epoch = int(os.environ["SOURCE_DATE_EPOCH"])
        utc = dict(os.environ, TZ="UTC0")
        members = run(["ar", "tv", self.deb], env=utc).stdout.splitlines()
        self.assertEqual(len(members), 3, members)
        stamp = " ".join(time.strftime("%b %e %H:%M %Y", time.gmtime(epoch)).split())
        for line in members:
            self.assertIn(stamp, " ".join(line.split()))
        files = run(["dpkg-deb", "-c", self.deb], env=utc).stdout.splitlines()
        self.assertTrue(files)
        for line in files:
            self.assertIn(time.strftime("%Y-%m-%d %H:%M", time.gmtime(epoch)), line)
        # A second build from nothing, in another folder (so that no path of the first can be in its bytes).
        again = os.path.join(os.path.dirname(PROGRAM), "package-test-again")
        shutil.rmtree(again, ignore_errors=True)
        try:
            second = make_package(again)
            with open(self.deb, "rb") as a, open(second, "rb") as b:
                self.assertEqual(hashlib.sha256(a.read()).hexdigest(), hashlib.sha256(b.read()).hexdigest(),
                                 "the same commit, built twice, is the same package")
        finally:
            shutil.rmtree(again, ignore_errors=True)

    def test_the_desktop_entry_and_the_metainfo_pass_their_validators(self):
        desktop = os.path.join(self.unpacked, "usr", "share", "applications", "vrtulnik.desktop")
        result = run(["desktop-file-validate", desktop])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        metainfo = glob.glob(os.path.join(self.unpacked, "usr", "share", "metainfo", "*.metainfo.xml"))
        self.assertEqual(len(metainfo), 1, metainfo)
        result = run(["appstreamcli", "validate", "--pedantic", "--no-net", metainfo[0]])
        report = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, report)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ", report)
        print(result.stdout, end="")

    def test_the_fields_name_the_game_its_version_and_what_it_needs(self):
        self.assertEqual(os.path.basename(self.deb), f"vrtulnik_{self.version}_{self.arch}.deb")
        self.assertEqual(self.field("Package"), "vrtulnik")
        self.assertEqual(self.field("Version"), self.version)
        self.assertEqual(self.field("Architecture"), self.arch)
        self.assertEqual(self.field("Section"), "games")
        self.assertEqual(self.field("Priority"), "optional")
        # Built without DEBFULLNAME and DEBEMAIL: the default, which is well-formed and not on localhost.
        self.assertEqual(self.field("Maintainer"), self.cache_value("VRTULNIK_MAINTAINER"))
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[a-z0-9.-]+\.[a-z]+>$")
        self.assertNotIn("localhost", self.field("Maintainer"))
        # dpkg-shlibdeps found what the program and its window link.
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for library in ("libc6", "libsdl2-2.0-0", "libpng16-16", "libstdc++6"):
            self.assertIn(library, depends)

    def test_the_program_is_in_usr_games_with_its_files_where_debian_has_them(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files = sorted(line.split()[-1].lstrip("./") for line in listing if not line.startswith("d"))
        metainfo = [f for f in files if f.startswith("usr/share/metainfo/")]
        expected = sorted(["usr/games/vrtulnik", f"usr/lib/{self.multiarch}/vrtulnik/vrtulnik-window.so",
                           "usr/share/applications/vrtulnik.desktop", "usr/share/man/man6/vrtulnik.6.gz",
                           "usr/share/man/cs/man6/vrtulnik.6.gz", "usr/share/doc/vrtulnik/copyright", "usr/share/doc/vrtulnik/changelog.gz"] + metainfo +
                          [f"usr/share/icons/hicolor/{s}x{s}/apps/vrtulnik.png" for s in ICON_SIZES])
        self.assertEqual(len(metainfo), 1, files)
        self.assertEqual(files, expected)
        owners = {line.split()[1] for line in listing}
        self.assertEqual(owners, {"root/root"})

    def test_the_packaged_program_checks_and_opens_its_stripped_module(self):
        # The module as the package has it, stripped: its stamp was written after the strip, so the program
        # (in the unpacked tree, which finds the module relative to itself) loads it and stops only at the
        # graphics, without a display.
        program = os.path.join(self.unpacked, "usr", "games", "vrtulnik")
        module = os.path.join(self.unpacked, "usr", "lib", self.multiarch, "vrtulnik", "vrtulnik-window.so")
        self.assertIn("stripped", run(["file", "-L", module]).stdout)
        self.assertNotIn("not stripped", run(["file", "-L", module]).stdout)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        window = run([program, "--seed", "1"], env=env, timeout=60)
        self.assertEqual(window.returncode, 1, window.stdout + window.stderr)
        self.assertIn("Graphics not initialized", window.stdout)
        self.assertNotIn("cannot load the window", window.stderr)
        # Without its module the line names the folder the package puts it in.
        os.rename(module, module + ".away")
        try:
            missing = run([program, "--seed", "1"], env=env, timeout=60)
        finally:
            os.rename(module + ".away", module)
        self.assertEqual((missing.returncode, missing.stdout), (1, ""), missing.stderr)
        self.assertEqual(missing.stderr, f"vrtulnik: cannot load the window: {module} is missing\n")

    def test_the_maintainer_is_who_debfullname_and_debemail_say(self):
        cases = [
            ({"DEBFULLNAME": "Jana Nováková", "DEBEMAIL": "jana@example.org"}, "Jana Nováková <jana@example.org>"),
            ({"DEBEMAIL": "Petr Svoboda <petr@example.net>"}, "Petr Svoboda <petr@example.net>"),
            # DEBFULLNAME wins over a name in DEBEMAIL, as for dch.
            ({"DEBFULLNAME": "Eva Dvořák", "DEBEMAIL": "Petr Svoboda <eva@example.com>"},
             "Eva Dvořák <eva@example.com>"),
            ({"NAME": "Karel Novotný", "EMAIL": "karel@example.org"}, "Karel Novotný <karel@example.org>"),
            # An address alone: with the default's name, so that the contact is whole.
            ({"DEBEMAIL": "jana@example.org"}, "The Vrtulnik developers <jana@example.org>"),
        ]
        try:
            for identity, maintainer in cases:
                with self.subTest(identity=identity):
                    result = configure(self.build, **identity)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    with open(os.path.join(self.build, "CPackConfig.cmake"), encoding="utf-8") as f:
                        self.assertIn(f'set(CPACK_DEBIAN_PACKAGE_MAINTAINER "{maintainer}")', f.read())
                    with open(os.path.join(self.build, "data", "changelog"), encoding="utf-8") as f:
                        self.assertRegex(f.read(), rf"(?m)^ -- {re.escape(maintainer)}  \w\w\w, ")
            # An address that is none stops the configure, naming what it was given.
            result = configure(self.build, DEBEMAIL="jana at example.org")
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("jana at example.org", result.stderr)
        finally:
            result = configure(self.build)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_dpkg_installs_it_in_usr_games_and_removes_it_without_a_trace(self):
        if os.geteuid() != 0:
            missing(self, "installing a package needs root")
        with open(LOCK, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if installed_status():
                missing(self, f"vrtulnik is installed on this machine ({installed_status()}): the test would "
                              "replace it (dpkg -r vrtulnik lets it run)")
            listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
            paths = ["/" + line.split()[-1].lstrip("./").rstrip("/") for line in listing]
            new = [p for p in paths if not os.path.lexists(p)]
            result = dpkg("-i", self.deb)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            try:
                self.assertEqual(installed_status(), "install ok installed")
                version = run(["/usr/games/vrtulnik", "--version"])
                self.assertEqual(version.returncode, 0, version.stderr)
                self.assertEqual(version.stdout.split("\n")[0], f"vrtulnik {self.version}")
                # The window's module is found from /usr/games: without a display the game stops at the
                # graphics, not at a module it could not load.
                env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
                window = run(["/usr/games/vrtulnik", "--seed", "1"], env=env, timeout=60)
                self.assertEqual(window.returncode, 1, window.stdout + window.stderr)
                self.assertIn("Graphics not initialized", window.stdout + window.stderr)
                self.assertNotIn("cannot load the window", window.stderr)
                # The menu entry's Exec=vrtulnik is found on the PATH Debian gives its users.
                if os.path.exists("/etc/login.defs"):
                    with open("/etc/login.defs") as f:
                        user_path = re.search(r"^ENV_PATH\s+PATH=(\S+)", f.read(), re.M)
                    if user_path:
                        self.assertEqual(shutil.which("vrtulnik", path=user_path.group(1)), "/usr/games/vrtulnik")
                if shutil.which("man"):
                    page = run(["man", "-w", "6", "vrtulnik"])
                    self.assertEqual(page.stdout.strip(), "/usr/share/man/man6/vrtulnik.6.gz", page.stderr)
                    # A Czech reader gets the Czech page.
                    czech = run(["man", "-L", "cs", "-w", "6", "vrtulnik"])
                    self.assertEqual(czech.stdout.strip(), "/usr/share/man/cs/man6/vrtulnik.6.gz", czech.stderr)
            finally:
                removed = dpkg("-r", "vrtulnik")
            self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
            # Nothing of it is left: not its record (it has no configuration files to keep), not a file, not a
            # folder that it brought.
            self.assertEqual(installed_status(), "")
            self.assertEqual([p for p in new if os.path.lexists(p)], [])
            self.assertFalse(os.path.lexists("/usr/games/vrtulnik"))


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
