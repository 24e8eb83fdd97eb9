# SPDX-License-Identifier: MIT
"""A Wine prefix of a suite's own, for running the Windows build: Debian's wine64 loader, quiet, with a home
of its own so that the prefix's user folders (AppData, Pictures) are plain folders inside it and never links
into the home of whoever runs the tests.

A prefix takes some seconds to make; its wineserver is then kept running (`persistent`) so that each run
of a program takes a few hundredths of a second, and `close` ends it.
"""
import getpass
import os
import shutil
import subprocess
import tempfile

WINE = os.environ.get("VRTULNIK_WINE", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("VRTULNIK_WINESERVER", "/usr/lib/wine/wineserver64")
TIMEOUT = 120


def missing_tools():
    """What this machine lacks to run the Windows build."""
    return [tool for tool in (WINE, WINESERVER) if not os.access(tool, os.X_OK)]


def wine_env(prefix, home, base=None):
    """The environment of a program in prefix: no debug output, no offer to install Mono or Gecko, no
    display unless base has one."""
    env = dict(os.environ if base is None else base)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", HOME=home,
               WINEARCH="win64")
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR"):
        env.pop(name, None)
    return env


class WinePrefix:
    """A fresh prefix in a folder of its own (under parent, or a temporary one), made and started; its windows
    on the X display given, if any."""

    def __init__(self, parent=None, name="wine", persistent=True, display=None):
        self.owned = parent is None
        self.dir = tempfile.mkdtemp(prefix="vrtulnik-wine-") if parent is None else os.path.join(parent, name)
        self.home = os.path.join(self.dir, "home")
        self.prefix = os.path.join(self.dir, "prefix")
        os.makedirs(self.home, exist_ok=True)
        self.env = wine_env(self.prefix, self.home)
        # The prefix's desktop, started with it, draws every window of the prefix: it needs the display from the
        # start, else it takes none and no program of the prefix can open a window.
        self.env.pop("DISPLAY", None)
        if display is not None:
            self.env["DISPLAY"] = display
        # The programs the prefix starts (its services, the desktop's explorer) live on after wineboot: they get a
        # log, never the caller's pipes, whose end they would hold.
        with open(os.path.join(self.dir, "wineboot.log"), "wb") as log:
            boot = subprocess.run([WINE, "wineboot", "--init"], env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=log, timeout=TIMEOUT)
        if boot.returncode != 0:
            raise RuntimeError(f"wineboot failed ({boot.returncode}): see {self.dir}/wineboot.log")
        if persistent:
            self.server("-p")
        else:
            self.server("-w")
        self.user = getpass.getuser()

    def server(self, *args):
        # A persistent server lives on after the call: it must not hold the caller's pipes.
        return subprocess.run([WINESERVER, *args], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=TIMEOUT)

    def command(self, program, *args):
        """The command line that runs a Windows program in this prefix."""
        return [WINE, str(program), *map(str, args)]

    def run(self, program, *args, env=None, timeout=TIMEOUT, **kwargs):
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        return subprocess.run(self.command(program, *args), env=env or self.env, capture_output=True,
                              timeout=timeout, **kwargs)

    def popen(self, program, *args, env=None, **kwargs):
        return subprocess.Popen(self.command(program, *args), env=env or self.env, **kwargs)

    def wait_idle(self):
        """Waits until every program of the prefix has ended (the server then ends too)."""
        self.server("-w")

    # The user's folders, as the Windows program sees them, in Unix terms ------------------------------------
    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def user_folder(self, *parts):
        return self.drive_c("users", self.user, *parts)

    def app_data(self, *parts):
        """%APPDATA%, the roaming application data."""
        return self.user_folder("AppData", "Roaming", *parts)

    def local_app_data(self, *parts):
        """%LOCALAPPDATA%."""
        return self.user_folder("AppData", "Local", *parts)

    def pictures(self, *parts):
        """The Pictures known folder."""
        return self.user_folder("Pictures", *parts)

    def map_drive(self, letter, folder):
        """Makes folder the prefix's drive letter (e.g. "x")."""
        link = os.path.join(self.prefix, "dosdevices", f"{letter.lower()}:")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(folder, link)

    def reg_query(self, key):
        """`reg query key`: its output, or None when the key is not there."""
        done = self.run("reg", "query", key)
        return done.stdout.decode(errors="replace") if done.returncode == 0 else None

    def close(self):
        self.server("-k")
        if self.owned:
            shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
