# SPDX-License-Identifier: MIT
"""An X server of the test's own: Xvfb on a display number it picks itself, with openbox on it if asked.

Xvfb writes the number it took to a pipe once it accepts clients, so parallel suites never collide and
nobody polls for a free number. The server's log and the window manager's configuration sit in a folder
of the server's own, removed on close.
"""
import os
import re
import select
import shutil
import subprocess
import tempfile
import time

TIMEOUT = 60
TOOLS = ("Xvfb", "xdotool", "xprop", "xwininfo")


def missing_tools(*extra):
    """The tools of a real-window test that this machine lacks."""
    return [tool for tool in (*TOOLS, *extra) if shutil.which(tool) is None]


class XServer:
    """Xvfb on a display of its own; with window_manager, openbox too, configured by openbox_rc if given."""

    def __init__(self, width=1280, height=1024, window_manager=True, openbox_rc=None, prefix="vrtulnik-x-"):
        missing = [tool for tool in ("Xvfb", *(["openbox"] if window_manager else [])) if shutil.which(tool) is None]
        if missing:
            raise RuntimeError(f"missing {', '.join(missing)} (scripts/install-deps.sh test installs them)")
        self.dir = tempfile.mkdtemp(prefix=prefix)
        self.log = open(os.path.join(self.dir, "x.log"), "w")
        self.xvfb = self.wm = None
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                 "-noreset"], pass_fds=(write_end,), stdout=self.log, stderr=self.log)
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
                raise RuntimeError("Xvfb did not start; see its log")
            number += chunk
        os.close(read_end)
        self.number = int(number.decode().strip())
        self.display = f":{self.number}"
        # The program picks the X11 window system only when nothing says otherwise.
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        self.env["DISPLAY"] = self.display
        # Every game played on this display is kept in a folder of its own, never in the user's.
        self.env["XDG_STATE_HOME"] = os.path.join(self.dir, "state")
        if window_manager:
            self._start_window_manager(openbox_rc)

    def _start_window_manager(self, openbox_rc):
        if openbox_rc is not None:
            # The window manager configured as the test says, whatever the user's own configuration holds.
            self.env["XDG_CONFIG_HOME"] = os.path.join(self.dir, "config")
            os.makedirs(os.path.join(self.env["XDG_CONFIG_HOME"], "openbox"))
            with open(os.path.join(self.env["XDG_CONFIG_HOME"], "openbox", "rc.xml"), "w") as f:
                f.write(openbox_rc)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=self.log, stderr=self.log)
        # A window created before the window manager runs may never be mapped: wait until it has announced
        # itself on the root window.
        deadline = time.monotonic() + TIMEOUT
        while "window id" not in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False):
            if time.monotonic() > deadline or self.wm.poll() is not None:
                self.close()
                raise RuntimeError("openbox did not start")
            time.sleep(0.1)

    def call(self, *command, timeout=TIMEOUT):
        """Runs a command on this display and gives its whole result."""
        return subprocess.run([*map(str, command)], env=self.env, capture_output=True, text=True, timeout=timeout)

    def run(self, *command, check=True):
        """Runs a command on this display and gives its output; check makes a failure an AssertionError."""
        result = self.call(*command)
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(map(str, command))} failed: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *args, check=check)

    def root_window(self):
        """The root window's id."""
        return int(re.search(r"Window id: (0x[0-9a-f]+)", self.run("xwininfo", "-root")).group(1), 16)

    def find_window(self, process, timeout=120):
        """The mapped window of a running process; a loaded machine may take a while to show it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise RuntimeError(f"the program ended ({process.returncode}) before its window appeared")
            for window in self.xdotool("search", "--pid", process.pid, check=False).split():
                if "IsViewable" in self.run("xwininfo", "-id", window, check=False):
                    return int(window)
            time.sleep(0.1)
        raise RuntimeError(f"no window of process {process.pid} appeared")

    def dismiss_held_playback(self, process, ready, key="space", timeout=TIMEOUT):
        """A recording played in a window keeps its last picture until a key: waits until ready() says the
        run's outputs are complete, then presses key in the program's window. Returns at once when the
        program has ended by itself (its own checks then say why)."""
        deadline = time.monotonic() + timeout
        while not ready():
            if process.poll() is not None:
                return
            if time.monotonic() > deadline:
                raise RuntimeError(f"the playback's outputs were not complete within {timeout} s")
            time.sleep(0.05)
        windows = self.xdotool("search", "--pid", process.pid, check=False).split()
        for window in windows:
            if "IsViewable" in self.run("xwininfo", "-id", window, check=False):
                # With a window manager the window is activated; without one it is given the focus.
                self.xdotool("windowactivate", "--sync", window, check=False)
                self.xdotool("windowfocus", "--sync", window, check=False)
                break
        self.xdotool("key", key, check=False)

    def close(self):
        for process in (self.wm, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
