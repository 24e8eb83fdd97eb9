# SPDX-License-Identifier: MIT
"""A private X display for real-window tests: Xvfb on a free display number with openbox."""
import os
import shutil
import subprocess
import time


class XSession:
    def __init__(self, width=1280, height=1024):
        for tool in ("Xvfb", "openbox", "xdotool", "xdpyinfo", "xwininfo", "xprop"):
            if shutil.which(tool) is None:
                raise RuntimeError(f"{tool} is missing (scripts/install-deps.sh test installs it)")
        # Xvfb picks a free display number itself and tells it through a pipe, so parallel runs never collide.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.number = int(number)
        self.display = f":{self.number}"
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("SDL_VIDEODRIVER", None)
        deadline = time.time() + 30
        while subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode != 0:
            if time.time() > deadline or self.xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.1)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A window created before the window manager runs may never be mapped: wait until it has
        # announced itself on the root window.
        while "window id #" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                                   capture_output=True, text=True).stdout:
            if time.time() > deadline or self.wm.poll() is not None:
                raise RuntimeError("openbox did not start")
            time.sleep(0.1)

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                              check=check, timeout=30).stdout

    def find_window(self, process, timeout=120):
        """The mapped window of a running process; a loaded machine may take a while to show it."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if process.poll() is not None:
                raise RuntimeError(f"the program ended ({process.returncode}) before its window appeared")
            for window in self.xdotool("search", "--pid", process.pid, check=False).split():
                info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True)
                if "IsViewable" in info.stdout:
                    return int(window)
            time.sleep(0.2)
        raise RuntimeError(f"no window of process {process.pid} appeared")

    def close(self):
        for proc in (self.wm, self.xvfb):
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
