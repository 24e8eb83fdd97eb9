#!/usr/bin/env python3
"""The game in a real window, played as a person plays it.

The suite starts an X server of its own (Xvfb, on a display number it picks), a window manager (openbox,
because fullscreen and a window's close request go through one), and drives the real program with xdotool.
What the player sees is read back with xwd and scaled back to framebuffer pixels; what the game did is read
from its trace, which the program writes into a pipe so that the test sees it while the game runs.

Usage: test_window.py PROGRAM [unittest options]
"""
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwd  # noqa: E402

PROGRAM = None

# A loaded CI machine is slow; nothing here waits for a fixed time, so generous limits cost nothing.
TIMEOUT = 60

SCREEN_W, SCREEN_H = 1280, 1024  # the X server's screen

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
BLUE, GREEN, LIGHT_RED, YELLOW, WHITE = PALETTE[1], PALETTE[2], PALETTE[12], PALETTE[14], PALETTE[15]

# The play field on VGA (640x480) and EGA (640x350): the helicopter's band and the report box.
VGA = {"size": (640, 480), "field_top": 50, "heli_min_y": 59, "heli_max_y": 344, "report": (159, 119, 479, 359)}
EGA = {"size": (640, 350), "field_top": 50, "heli_min_y": 59, "heli_max_y": 244}


# Click to focus, focus for new windows, Alt+F4 to close (WM_DELETE_WINDOW), and nothing else.
OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""


def wait_for(what, probe, timeout=TIMEOUT, interval=0.1):
    """Polls probe until it gives something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up after {timeout} s waiting for {what}")
        time.sleep(interval)


def picture_rect(width, height):
    """Where a window of this size shows the 4:3 picture: a whole multiple of 640x480 that fills at least
    80 % of the largest 4:3 rectangle, else that rectangle; centred."""
    w = min(width, height * 4 // 3)
    h = w * 3 // 4
    whole = min(width // 640, height // 480)
    if whole >= 1 and 5 * whole * 640 >= 4 * w:
        w, h = whole * 640, whole * 480
    return (width - w) // 2, (height - h) // 2, w, h


def to_window(window_size, screen_size, x, y):
    """The window point over the middle of framebuffer pixel (x, y)."""
    rx, ry, rw, rh = picture_rect(*window_size)
    sw, sh = screen_size
    return rx + (2 * x + 1) * rw // (2 * sw), ry + (2 * y + 1) * rh // (2 * sh)


def to_framebuffer(image, screen_size):
    """The window's picture sampled back at the middle of every framebuffer pixel: rows of 0xRRGGBB."""
    rx, ry, rw, rh = picture_rect(image.width, image.height)
    sw, sh = screen_size
    columns = [rx + (2 * x + 1) * rw // (2 * sw) for x in range(sw)]
    rows = []
    for y in range(sh):
        source = image.rgb[ry + (2 * y + 1) * rh // (2 * sh)]
        rows.append([source[c] for c in columns])
    return rows


def box_of(rows, colour):
    """The bounding box (x0, y0, x1, y1, inclusive) of the pixels of one colour, or None."""
    xs, ys = [], []
    for y, row in enumerate(rows):
        for x, p in enumerate(row):
            if p == colour:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def helicopter_box(x, y):
    """The helicopter's figure at reference point (x, y): rotor from x - 20 to x + 20 at y - 8, tail rotor
    out to x + 35, body down to y + 5."""
    return x - 20, y - 8, x + 35, y + 5


def read_png(path):
    """An 8-bit indexed PNG: (width, height, palette, rows of indices)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    at, idat, palette, header = 8, b"", None, None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [int.from_bytes(body[i:i + 3], "big") for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour_type, _, _, interlace = header
    assert (depth, colour_type, interlace) == (8, 3, 0), f"{path}: not 8-bit indexed: {header}"
    raw = zlib.decompress(idat)
    rows, previous = [], bytes(width)
    for y in range(height):
        base = y * (width + 1)
        kind, line = raw[base], bytearray(raw[base + 1:base + 1 + width])
        for x in range(width):
            left = line[x - 1] if x else 0
            up = previous[x]
            corner = previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(list(line))
        previous = bytes(line)
    return width, height, palette, rows


class Desktop:
    """An X server of our own with a window manager on it."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vrtulnik-e2e-")
        self.log = open(os.path.join(self.dir, "x.log"), "w")
        self.xvfb = self.wm = None
        read_end, write_end = os.pipe()
        try:
            # Xvfb picks a free display number itself and writes it to the pipe once it accepts clients.
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=self.log, stderr=self.log)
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
                raise RuntimeError("Xvfb did not start; see " + self.log.name)
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        self.env["DISPLAY"] = self.display
        # The window manager configured as a desktop is, whatever the user's own configuration holds, but
        # without a binding of its own for PrintScreen, which belongs to the game here.
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.dir, "config")
        os.makedirs(os.path.join(self.env["XDG_CONFIG_HOME"], "openbox"))
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "openbox", "rc.xml"), "w") as f:
            f.write(OPENBOX_RC)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=self.log, stderr=self.log)
        wait_for("the window manager", lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                                       check=False))
        self.root = int(re.search(r"Window id: (0x[0-9a-f]+)", self.run("xwininfo", "-root")).group(1), 16)

    def run(self, *command, check=True):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args):
        return self.run("xdotool", *map(str, args))

    def pointer(self):
        found = re.search(r"x:(-?\d+) y:(-?\d+)", self.xdotool("getmouselocation"))
        return int(found.group(1)), int(found.group(2))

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


class Game:
    """One run of the program in a window on the desktop, with its trace read as it is written."""

    def __init__(self, desktop, *args, adapter=VGA, seed=7):
        self.desktop, self.adapter = desktop, adapter
        self.dir = tempfile.mkdtemp(prefix="game-", dir=desktop.dir)
        self.trace_path = os.path.join(self.dir, "trace.jsonl")
        os.mkfifo(self.trace_path)
        self.records, self.lock = [], threading.Lock()
        self.reader = threading.Thread(target=self._read_trace, daemon=True)
        self.reader.start()
        self.stdout = open(os.path.join(self.dir, "stdout.txt"), "w")
        self.stderr = open(os.path.join(self.dir, "stderr.txt"), "w")
        command = [PROGRAM, "--seed", str(seed), "--trace", self.trace_path, *map(str, args)]
        if "--adapter" not in command and adapter is EGA:
            command += ["--adapter", "ega"]
        self.process = subprocess.Popen(command, cwd=self.dir, env=desktop.env, stdout=self.stdout,
                                        stderr=self.stderr)
        self.window = self.wait("the game's window", self._find_window)
        self.wait("the window to have the focus", self._focused)
        self.wait("the first frame", lambda: self.frames())

    # The trace -----------------------------------------------------------------------------------------
    def _read_trace(self):
        with open(self.trace_path) as pipe:
            for line in pipe:
                # A program killed by the test's clean-up leaves half a record.
                if not line.endswith("\n"):
                    break
                with self.lock:
                    self.records.append(json.loads(line))

    def trace(self):
        with self.lock:
            return list(self.records)

    def frames(self):
        return [r for r in self.trace() if r["event"] == "frame"]

    def frame_count(self):
        return len(self.frames())

    def frame_after(self, count, what, test):
        """Waits for a frame after the first count frames for which test holds, and returns it."""
        return self.wait(what, lambda: next((f for f in self.frames()[count:] if test(f)), None))

    # The window ----------------------------------------------------------------------------------------
    def _find_window(self):
        found = self.desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                                 "--name", "^Vrtulnik", check=False).split()
        return int(found[0]) if found else None

    def _focused(self):
        if self.desktop.run("xdotool", "getwindowfocus", check=False).strip() == str(self.window):
            return True
        self.desktop.run("xdotool", "windowactivate", str(self.window), check=False)
        return False

    def title(self):
        return self.desktop.xdotool("getwindowname", self.window).strip()

    def size(self):
        shell = self.desktop.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in shell.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def image(self):
        return xwd.capture(self.window, self.desktop.display)

    def picture(self):
        """What the player sees, in framebuffer pixels."""
        return to_framebuffer(self.image(), self.adapter["size"])

    def point_at(self, x, y):
        """Puts the OS pointer over framebuffer pixel (x, y)."""
        wx, wy = to_window(self.size(), self.adapter["size"], x, y)
        self.desktop.xdotool("mousemove", "--window", self.window, wx, wy)

    def helicopter_at(self, x, y):
        """Points at (x, y) and waits until the helicopter is drawn there, whole. A bird passing over it erases
        some of its pixels, and a life lost leaves the next one undrawn until the pointer moves, so the pointer
        is moved off and back while waiting."""
        expected = helicopter_box(x, y)
        tries = [0]

        def probe():
            tries[0] += 1
            if tries[0] % 10 == 1:
                self.point_at(x + 1, y)
                self.point_at(x, y)
            return box_of(self.picture(), YELLOW) == expected
        self.wait(f"the helicopter at ({x}, {y}), box {expected}", probe)

    def key(self, *names):
        self.desktop.xdotool("key", *names)

    # The process ---------------------------------------------------------------------------------------
    def wait(self, what, probe, timeout=TIMEOUT):
        def checked():
            result = probe()
            if not result and self.process.poll() is not None:
                raise AssertionError(f"the program ended (code {self.process.returncode}) while waiting for "
                                     f"{what}; stderr: {self.read('stderr.txt')}")
            return result
        return wait_for(what, checked, timeout)

    def wait_exit(self, timeout=TIMEOUT):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout} s")
        self.reader.join(timeout=TIMEOUT)
        return code

    def read(self, name):
        self.stdout.flush()
        self.stderr.flush()
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stdout.close()
        self.stderr.close()


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def start(self, *args, **kwargs):
        game = Game(self.desktop, *args, **kwargs)
        self.addCleanup(game.close)
        return game

    def end_with_esc(self, game):
        """Esc shows the report (a blue box); a key then ends the program with 0."""
        game.key("Escape")
        x0, y0, x1, y1 = VGA["report"] if game.adapter is VGA else (159, 87, 479, 261)
        game.wait("the report box", lambda: all(game.picture()[y][x] == BLUE
                                                for x, y in ((x0 + 3, y0 + 3), (x1 - 3, y1 - 3), (x0 + 5, y1 - 5))))
        game.key("space")
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual([r["event"] for r in game.trace()[-2:]], ["report", "exit"])
        self.assertEqual(game.trace()[-1]["code"], 0)

    def test_the_helicopter_follows_the_pointer_and_the_buttons_drop_bombs_and_fire_shots(self):
        game = self.start("--scale", 1)
        self.assertEqual(game.size(), (640, 480))
        for x, y in ((200, 150), (420, 260), (100, VGA["heli_max_y"])):
            game.helicopter_at(x, y)
            # The frame after the move: the helicopter moves at a frame's start, to where the pointer is.
            game.frame_after(0, f"a frame with the pointer and the helicopter at ({x}, {y})",
                             lambda f: (f["MouseX"], f["MouseY"]) == (x, y) and f["Helicopters"][0][:2] == [x, y])

        # A button held at a frame's start fires once: the left one a bomb, the right one a shot.
        game.helicopter_at(300, 200)
        for button, kind, colour in ((1, "Bombs", GREEN), (3, "Shots", LIGHT_RED)):
            # A bomb or shot that meets a ship or a bird at once is gone before it is seen: then another.
            for attempt in range(3):
                count = game.frame_count()
                fired = game.frames()[-1]["ShotCount"]
                game.desktop.xdotool("mousedown", button)
                frame = game.frame_after(count, f"{kind} after button {button}", lambda f: f[kind])
                game.desktop.xdotool("mouseup", button)
                self.assertEqual(frame["ShotCount"], fired + 1)
                try:
                    game.wait(f"{kind} on the screen", lambda: box_of(game.picture(), colour), timeout=10)
                    break
                except AssertionError:
                    if attempt == 2:
                        raise
        self.end_with_esc(game)

    def test_set_mouse_pos_moves_the_os_pointer_and_its_warp_is_not_a_move(self):
        game = self.start("--scale", 1, "--record", "game.txt")
        game.helicopter_at(300, 200)
        before = game.desktop.pointer()
        game.key("Right")
        game.wait("the helicopter nudged right", lambda: box_of(game.picture(), YELLOW) == helicopter_box(310, 200))
        game.wait("the OS pointer moved with it", lambda: game.desktop.pointer() == (before[0] + 10, before[1]))
        # Above the helicopter's band the game puts the pointer back at the band's top, and the OS pointer with it.
        game.point_at(300, 20)
        game.wait("the helicopter at the band's top", lambda: box_of(game.picture(), YELLOW) ==
                  helicopter_box(300, VGA["heli_min_y"]))
        top = to_window(game.size(), VGA["size"], 300, VGA["heli_min_y"])
        origin = to_window(game.size(), VGA["size"], 300, 200)
        game.wait("the OS pointer at the band's top",
                  lambda: game.desktop.pointer() == (before[0] + top[0] - origin[0], before[1] + top[1] - origin[1]))
        self.end_with_esc(game)
        with open(os.path.join(game.dir, "game.txt")) as f:
            moves = [line.split()[2:4] for line in f if re.match(r"\d+ move ", line)]
        self.assertIn(["300", "20"], moves)
        self.assertNotIn(["310", "200"], moves, "the warp of the arrow key came back as a move")
        self.assertNotIn(["300", str(VGA["heli_min_y"])], moves, "the warp to the band came back as a move")

    def test_a_and_z_change_the_pace(self):
        game = self.start("--scale", 1)
        for key, delay in (("a", 53), ("A", 51), ("z", 53), ("Z", 55), ("z", 57)):
            count = game.frame_count()
            game.key(key)
            game.frame_after(count, f"FrameDelay {delay} after {key}", lambda f: f["FrameDelay"] == delay)
        frames = game.frames()
        # Each frame lets five pauses of FrameDelay pass.
        for previous, frame in zip(frames, frames[1:]):
            self.assertEqual(frame["time"] - previous["time"], 5 * frame["FrameDelay"])
        self.end_with_esc(game)

    def test_alt_enter_and_f11_go_fullscreen_and_back_with_a_sharp_four_by_three_picture(self):
        game = self.start("--scale", 1, "--record", "game.txt")
        game.helicopter_at(300, 200)
        for key in ("alt+Return", "F11"):
            game.key(key)
            game.wait(f"fullscreen after {key}", lambda: game.size() == (SCREEN_W, SCREEN_H))
            # 1280x1024 holds the picture twice over: 1280x960 with black bars of 32 rows, so the field's top
            # line (row 50) is window rows 132 and 133.
            game.helicopter_at(300, 200)
            image = game.image()
            self.assertTrue(all(image.at(x, y) == 0 for y in (0, 31, 992, 1023) for x in range(0, SCREEN_W, 7)))
            # A rocket crossing the line erases a piece of it until the next frame draws it again.
            game.wait("the field's top line on window rows 132 and 133", lambda: [
                y for y in range(120, 146) if all(v == WHITE for v in game.image().rgb[y][::5])] == [132, 133])
            # Every framebuffer pixel is a sharp 2x2 block.
            x0, y0, _, _ = helicopter_box(300, 200)
            for y in range(y0, y0 + 14):
                for x in range(x0, x0 + 56):
                    block = {image.at(2 * x + dx, 32 + 2 * y + dy) for dx in (0, 1) for dy in (0, 1)}
                    self.assertEqual(len(block), 1, f"pixel ({x}, {y}) is not a sharp block: {block}")
            game.key(key)
            game.wait(f"a window again after {key}", lambda: game.size() == (640, 480))
            game.helicopter_at(320, 240)
        self.end_with_esc(game)
        # The window's own keys never reached the game: it received only the two that ended it.
        with open(os.path.join(game.dir, "game.txt")) as f:
            keys = [line.split()[2] for line in f if re.match(r"\d+ key ", line)]
        self.assertEqual(keys, ["esc", "space"])

    def test_fullscreen_option_starts_there(self):
        game = self.start("--fullscreen")
        game.wait("fullscreen", lambda: game.size() == (SCREEN_W, SCREEN_H))
        game.helicopter_at(200, 300)
        game.key("alt+Return")
        game.wait("a window", lambda: game.size() != (SCREEN_W, SCREEN_H))
        self.end_with_esc(game)

    def test_ega_keeps_four_by_three_with_tall_pixels(self):
        game = self.start("--scale", 2, adapter=EGA)
        self.assertEqual(game.size(), (1280, 960))
        game.helicopter_at(250, 150)
        # 350 rows stretched over 960: the field's top line (row 50) is two or three window rows high, and
        # sampled back it is row 50 again. A rocket crossing it erases a piece until the next frame.
        def field_line():
            image = game.image()
            rows = [y for y in range(200) if all(v == WHITE for v in image.rgb[y][::5])]
            back = [y for y, row in enumerate(to_framebuffer(image, EGA["size"])[:100]) if all(v == WHITE for v in row)]
            return len(rows) in (2, 3) and rows == list(range(rows[0], rows[0] + len(rows))) and \
                back == [EGA["field_top"]]
        game.wait("the field's top line, stretched", field_line)
        self.end_with_esc(game)

    def test_f12_and_print_screen_write_new_screenshots_and_say_so(self):
        game = self.start("--scale", 1, "--record", "game.txt")
        game.helicopter_at(300, 200)
        said = []
        for key in ("F12", "F12", "Print"):
            game.key(key)
            # The console line comes once the file is complete under its name.
            said = game.wait(f"the console line of screenshot {len(said) + 1} ({key})",
                             lambda: (lambda lines: lines if len(lines) > len(said) else None)(
                                 [line for line in game.read("stdout.txt").splitlines() if "screenshot" in line]))
        self.assertEqual(len(said), 3)
        picture = game.picture()
        written = [line.removeprefix("vrtulnik: screenshot saved as ") for line in said]
        self.assertEqual(sorted(written), sorted(n for n in os.listdir(game.dir) if n.endswith(".png")))
        for name in written:
            self.assertRegex(name, r"^vrtulnik-\d{8}-\d{6}(-\d+)?\.png$")
            width, height, palette, rows = read_png(os.path.join(game.dir, name))
            self.assertEqual((width, height), (640, 480))
            self.assertEqual(palette, PALETTE)
            # The helicopter where the pointer is (a bird flying through may have erased some of it) ...
            x0, y0, x1, y1 = helicopter_box(300, 200)
            yellow = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p == 14]
            self.assertGreater(len(yellow), 100)
            self.assertTrue(all(x0 <= x <= x1 and y0 <= y <= y1 for x, y in yellow))
            # ... and below the field, where nothing moves, exactly what the window shows.
            self.assertEqual([[PALETTE[p] for p in row] for row in rows[440:]], picture[440:])
        self.end_with_esc(game)
        with open(os.path.join(game.dir, "game.txt")) as f:
            keys = [line.split()[2] for line in f if re.match(r"\d+ key ", line)]
        self.assertEqual(keys, ["esc", "space"], "a screenshot key reached the game")

    def test_the_window_closed_ends_the_game_with_0_and_draws_the_report(self):
        game = self.start("--scale", 1)
        game.helicopter_at(300, 200)
        # Alt+F4 makes openbox send WM_DELETE_WINDOW, as a desktop's close button does.
        game.key("alt+F4")
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual([r["event"] for r in game.trace()[-2:]], ["report", "exit"])
        self.assertEqual(game.trace()[-1]["code"], 0)

    def test_signals_end_the_game_cleanly_with_128_plus_n(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                game = self.start("--scale", 1)
                game.helicopter_at(300, 200)
                game.process.send_signal(sig)
                # Noticed within the short waits, not after a frame of five pauses or a wait for a key.
                self.assertEqual(game.wait_exit(timeout=20), 128 + sig)
                self.assertEqual([r["event"] for r in game.trace()[-2:]], ["report", "exit"])
                self.assertEqual(game.trace()[-1]["code"], 128 + sig)

    def test_capture_moves_the_drivers_own_pointer_and_a_click_takes_it_back(self):
        game = self.start("--scale", 1, "--capture", "--record", "game.txt")
        game.wait("the title saying how to release the pointer", lambda: "Alt+Tab" in game.title())

        def helicopter():
            box = box_of(game.picture(), YELLOW)
            # The rotor is the figure's left and top end; at the right edge the tail is clipped away.
            return (box[0] + 20, box[1] + 8) if box and box[3] - box[1] == 13 else None

        def settled():
            first = helicopter()
            time.sleep(0.3)
            return first if first and helicopter() == first else None

        def relative(dx, dy, start):
            game.desktop.xdotool("mousemove_relative", "--", dx, dy)
            target = (start[0] + dx, start[1] + dy)
            return game.wait(f"the helicopter at {target}", lambda: at(target))

        def at(target):
            """A bird flying over the rotor erases part of the figure until the helicopter moves again."""
            tries[0] += 1
            if tries[0] % 10 == 0:
                game.desktop.xdotool("mousemove_relative", "--", 0, 1)
                game.desktop.xdotool("mousemove_relative", "--", 0, -1)
            return helicopter() == target and target
        tries = [0]

        # The first motion after the capture can carry what the server had before; measure from the next.
        game.desktop.xdotool("mousemove_relative", "--", 5, 5)
        start = game.wait("the helicopter to stand still", settled)
        start = relative(30, 20, start)
        start = relative(-50, 0, start)
        # SetMousePos sets the driver's position; the motion goes on from there.
        game.key("Right")
        start = game.wait("the helicopter nudged right", lambda: at((start[0] + 10, start[1])))
        start = relative(7, -3, start)
        # The driver keeps its pointer in its range: far right stops at 639.
        game.desktop.xdotool("mousemove_relative", "--", 2000, 0)
        game.wait("the helicopter at the right edge", lambda: at((639, start[1])))

        # Focus lost: the pointer is released; a click takes it again and is no bomb.
        game.desktop.xdotool("windowfocus", game.desktop.root)
        game.wait("the title saying a click captures", lambda: "click" in game.title())
        game.desktop.xdotool("mousemove", "--window", game.window, 320, 240, "click", 1)
        game.wait("the pointer captured again", lambda: "Alt+Tab" in game.title())

        # Leaving fullscreen with Alt+Enter releases it too.
        game.key("alt+Return")
        game.wait("fullscreen", lambda: game.size() == (SCREEN_W, SCREEN_H))
        self.assertIn("Alt+Tab", game.title())
        game.key("alt+Return")
        game.wait("the title saying a click captures", lambda: "click" in game.title())
        self.end_with_esc(game)
        with open(os.path.join(game.dir, "game.txt")) as f:
            buttons = [line for line in f if re.match(r"\d+ (down|up) ", line)]
        self.assertEqual(buttons, [], "the click that took the pointer reached the game")


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xwd", "xprop", "xwininfo") if not shutil.which(tool)]
    if missing:
        sys.exit(f"test_window: missing {', '.join(missing)} (scripts/install-deps.sh test installs them)")
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
