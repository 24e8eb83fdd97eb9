#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game in a real window, played as a person plays it.

The suite starts an X server of its own (Xvfb, on a display number it picks), a window manager (openbox,
because fullscreen and a window's close request go through one), and drives the real program with xdotool.
What the player sees is read back with xwd and scaled back to framebuffer pixels; what the game did is read
from its trace, which the program writes into a pipe so that the test sees it while the game runs.

The tests come in groups, one class each with a desktop of its own, so that the groups can run side by
side. The groups that check the window's mechanics run the game's clock faster than the real one; those
that check the real clock (pauses, the player away, signals mid-pause) keep it.

Usage: test_window.py PROGRAM [GROUP...] [unittest options]
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "py"))
from vrtulnik_test import gif, xwd  # noqa: E402
from vrtulnik_test.png import read_indexed as read_png  # noqa: E402
from vrtulnik_test.run_env import FAST_CLOCK_RATE, in_language, with_clock_rate  # noqa: E402
from vrtulnik_test.trace import read_recording  # noqa: E402
from vrtulnik_test.xserver import XServer, missing_tools  # noqa: E402

PROGRAM = None

# A loaded CI machine is slow; nothing here waits for a fixed time, so generous limits cost nothing.
TIMEOUT = 60

SCREEN_W, SCREEN_H = 1280, 1024  # the X server's screen

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
BLUE, GREEN, LIGHT_RED, YELLOW, WHITE = PALETTE[1], PALETTE[2], PALETTE[12], PALETTE[14], PALETTE[15]

# The window's titles, in Czech as every text of the game.
PAUSED_TITLE = "Vrtulnik - Pauza"
CAPTURED_TITLE = "Vrtulnik - mys zachycena (Alt+Tab ji uvolni)"
RELEASED_TITLE = "Vrtulnik - kliknutim zachytis mys"

# At most this many stamps of game time while the title names a screenshot (some 10 ms of real time each).
STAMPS = 2000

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


def overlay_box(text, picture):
    """Where the window draws its status over picture (x, y, w, h, window pixels): 8x8 letters at the picture's
    whole scale, two of its pixels around them, four from the picture's right edge, from row 14 of 480."""
    px, py, pw, ph = picture
    unit = max(1, pw // 640)
    w = (8 * len(text) + 4) * unit
    return px + pw - 4 * unit - w, py + ph * 14 // 480, w, 12 * unit


def colours_in(image, box):
    """The colours of a window's picture inside box."""
    x, y, w, h = box
    return {image.at(i, j) for j in range(y, y + h) for i in range(x, x + w)}


def outside_box_matches(testcase, image, png_rows, box):
    """The window's picture, sampled back at framebuffer pixels, is the PNG's screen everywhere but under box,
    where the PNG has the game's black: the overlay is the window's alone. Gives how many pixels it covers."""
    shown = to_framebuffer(image, (640, len(png_rows)))
    rx, ry, rw, rh = picture_rect(image.width, image.height)
    x, y, w, h = box
    covered = 0
    for fy, row in enumerate(png_rows):
        wy = ry + (2 * fy + 1) * rh // (2 * len(png_rows))
        for fx, p in enumerate(row):
            wx = rx + (2 * fx + 1) * rw // 1280
            if x <= wx < x + w and y <= wy < y + h:
                covered += 1
                testcase.assertEqual(p, 0, f"the screen holds something at ({fx}, {fy}), under the overlay")
            else:
                testcase.assertEqual(PALETTE[p], shown[fy][fx], f"pixel ({fx}, {fy})")
    return covered


class Desktop(XServer):
    """An X server of our own with a window manager on it: click to focus, Alt+F4 to close."""

    def __init__(self):
        # The window manager configured as a desktop is, whatever the user's own configuration holds, but
        # without a binding of its own for PrintScreen, which belongs to the game here.
        super().__init__(SCREEN_W, SCREEN_H, openbox_rc=OPENBOX_RC, prefix="vrtulnik-e2e-")
        self.root = self.root_window()

    def pointer(self):
        found = re.search(r"x:(-?\d+) y:(-?\d+)", self.xdotool("getmouselocation"))
        return int(found.group(1)), int(found.group(2))


class Game:
    """One run of the program in a window on the desktop, with its trace read as it is written."""

    def __init__(self, desktop, *args, adapter=VGA, seed=7, clock_rate=None, prepare=None, home=None, language="cs"):
        self.desktop, self.adapter = desktop, adapter
        self.dir = tempfile.mkdtemp(prefix="game-", dir=desktop.dir)
        self.trace_path = os.path.join(self.dir, "trace.jsonl")
        os.mkfifo(self.trace_path)
        self.records, self.lines, self.lock = [], [], threading.Lock()
        # Each game is a player of its own: no settings file from an earlier game, and its screenshots and
        # settings go into its own folder, never the home of whoever runs the tests; unless it is given
        # another game's home, as a second window of the same player.
        self.home = home or os.path.join(self.dir, "home")
        # A clock rate lets game time run faster than the real clock; without one it is the real clock.
        self.env = with_clock_rate(dict(desktop.env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config")),
                                   clock_rate)
        # The window speaks the player's language, titles and lines alike: Czech here, as the titles below say.
        self.env = in_language(self.env, language)
        self.env.pop("XDG_PICTURES_DIR", None)
        # What the player's folders hold before the game starts, when the test says.
        if prepare is not None:
            prepare(self)
        self.reader = threading.Thread(target=self._read_trace, daemon=True)
        self.reader.start()
        self.stdout = open(os.path.join(self.dir, "stdout.txt"), "w")
        self.stderr = open(os.path.join(self.dir, "stderr.txt"), "w")
        command = [PROGRAM, "--seed", str(seed), "--trace", self.trace_path, *map(str, args)]
        if "--adapter" not in command and adapter is EGA:
            command += ["--adapter", "ega"]
        self.process = subprocess.Popen(command, cwd=self.dir, env=self.env, stdout=self.stdout,
                                        stderr=self.stderr)
        self.window = self.wait("the game's window", self._find_window)
        self.wait("the window to have the focus", self._focused)
        # The trace reaches the pipe some eleven frames at a time, three seconds on the real clock: the game is
        # seen under way sooner on the screen, where its first frame has drawn the field's lines.
        self.wait("the first frame", lambda: self.frames() or self._field_drawn())

    # The trace -----------------------------------------------------------------------------------------
    def _read_trace(self):
        with open(self.trace_path) as pipe:
            for line in pipe:
                # A program killed by the test's clean-up leaves half a record.
                if not line.endswith("\n"):
                    break
                with self.lock:
                    self.records.append(json.loads(line))
                    self.lines.append(line)

    def trace(self):
        with self.lock:
            return list(self.records)

    def trace_text(self):
        """The trace as the program wrote it."""
        with self.lock:
            return "".join(self.lines)

    def frames(self):
        return [r for r in self.trace() if r["event"] == "frame"]

    def frame_count(self):
        return len(self.frames())

    def frame_after(self, count, what, test):
        """Waits for a frame after the first count frames for which test holds, and returns it."""
        return self.wait(what, lambda: next((f for f in self.frames()[count:] if test(f)), None))

    # The window ----------------------------------------------------------------------------------------
    def _find_window(self):
        # Both conditions (xdotool takes any one of them unless told --all), so that a second game finds its own.
        found = self.desktop.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                                 "--name", "^Vrtulnik", check=False).split()
        return int(found[0]) if found else None

    def _focused(self):
        if self.desktop.run("xdotool", "getwindowfocus", check=False).strip() == str(self.window):
            return True
        self.desktop.run("xdotool", "windowactivate", str(self.window), check=False)
        return False

    def _field_drawn(self):
        try:
            row = self.picture()[self.adapter["field_top"]]
        except subprocess.CalledProcessError:
            return False  # the window is being mapped or resized: look again
        return sum(p == WHITE for p in row) > 0.9 * len(row)

    def title(self):
        return self.desktop.xdotool("getwindowname", self.window).strip()

    def placement(self):
        """The window's points on the screen (x, y, width, height) and the height of its title bar. xwininfo
        reads the position as the server has it (xdotool's adds the frame's offset twice)."""
        info = self.desktop.run("xwininfo", "-id", str(self.window))
        x, y = (int(re.search(rf"Absolute upper-left {axis}:\s+(-?\d+)", info).group(1)) for axis in "XY")
        extents = self.desktop.run("xprop", "-id", str(self.window), "_NET_FRAME_EXTENTS", check=False)
        found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
        return (x, y, *self.size()), int(found.group(3)) if found else 0

    def cpu_seconds(self):
        """The processor time the program has used so far, user and system."""
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def recording(self, name):
        """The lines of a recording the program wrote into its folder."""
        return read_recording(os.path.join(self.dir, name))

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


def real_clock(test):
    """Keeps the real clock for one check of a group that otherwise runs the game's clock fast: one that needs
    its helicopter for many seconds of the test's own round trips to the X server, sixteen times as many seconds
    of game time, in which the birds and the rockets take every helicopter there is."""
    test.real_clock = True
    return test


# The clock rate a check's game runs at when the check names none.
GROUP_RATE = object()


class WindowTest(unittest.TestCase):
    """A desktop of the group's own, and the games it starts; CLOCK_RATE is their game clock's rate."""

    CLOCK_RATE = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def start(self, *args, clock_rate=GROUP_RATE, **kwargs):
        """A game on the desktop; its clock rate is clock_rate when given (None: the real clock), else the
        real clock for a check marked real_clock, else the group's."""
        if clock_rate is GROUP_RATE:
            real = getattr(getattr(self, self._testMethodName), "real_clock", False)
            clock_rate = None if real else self.CLOCK_RATE
        game = Game(self.desktop, *args, clock_rate=clock_rate, **kwargs)
        self.addCleanup(game.close)
        return game

    def end_with_esc(self, game):
        """Esc shows the report (a blue box); a key then ends the program with 0."""
        game.key("Escape")
        x0, y0, x1, y1 = VGA["report"] if game.adapter is VGA else (159, 87, 479, 261)
        game.wait("the report box", lambda: all(game.picture()[y][x] == BLUE
                                                for x, y in ((x0 + 3, y0 + 3), (x1 - 3, y1 - 3), (x0 + 5, y1 - 5))))
        game.key("space")
        self.assertEqual(game.wait_exit(), 0, game.read("stderr.txt"))
        self.assertEqual([r["event"] for r in game.trace()[-2:]], ["report", "exit"])
        self.assertEqual(game.trace()[-1]["code"], 0)

    def turn_away(self, game):
        """Another program's window takes the focus, as when the player turns to it; it stands in a corner,
        clear of the game's window, until the test ends."""
        other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "jinde"], env=self.desktop.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        game.wait("another window to have the focus", lambda: self.desktop.run(
            "xdotool", "getwindowfocus", check=False).strip() not in ("", str(game.window)))
        return other

    def come_back(self, game):
        game.wait("the game's window to have the focus again", game._focused)

    def assert_clock_held(self, game, record, first, last, sent, seen, held):
        """The game time between the first recorded move to `first` (sent after wall time `sent`) and the first
        recorded move to `last` (seen drawn by wall time `seen`) is short of the real time between them by at
        least `held` seconds: pauses never run faster than the clock, so only a held clock explains it."""
        moves = [(int(line[0]), (int(line[2]), int(line[3]))) for line in record if line[1] == "move"]
        start = next(t for t, at in moves if at == first)
        end = next(t for t, at in moves if at == last and t > start)
        self.assertLessEqual(end - start, round((seen - sent - held) * 1000) + 5,
                             f"game time {end - start} ms over {seen - sent:.2f} s of real time, {held} s held")

    def replays_headless(self, game, record):
        """The recording, played headless, gives exactly the window's trace."""
        trace = os.path.join(game.dir, "window.jsonl")
        with open(trace, "w") as f:
            f.write(game.trace_text())
        again = os.path.join(game.dir, "headless.jsonl")
        r = subprocess.run([PROGRAM, "--headless", "--script", os.path.join(game.dir, record), "--verify", trace,
                            "--trace", again], capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(again) as f:
            self.assertEqual(f.read(), game.trace_text())


class PointerAndPace(WindowTest):
    """The pointer, the buttons and the pace keys: the helicopter where the pointer is, in framebuffer pixels."""

    CLOCK_RATE = FAST_CLOCK_RATE

    @real_clock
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
            # A bomb or shot that meets a ship or a bird at once is gone before it is seen: then another. A
            # helicopter lost meanwhile leaves the next one undrawn until the pointer moves: each try waits for it.
            for attempt in range(3):
                game.helicopter_at(300, 200)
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


class FullscreenAndScale(WindowTest):
    """Fullscreen, the scale and their settings: the picture's geometry on the desktop."""

    CLOCK_RATE = FAST_CLOCK_RATE

    @real_clock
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
            # A rocket crossing the line erases a piece of it until the next frame draws it again. Each look
            # reads the window once.
            game.wait("the field's top line on window rows 132 and 133", lambda: (lambda rgb: [
                y for y in range(120, 146) if all(v == WHITE for v in rgb[y][::5])])(game.image().rgb) == [132, 133])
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

    @real_clock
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

    def test_a_scale_larger_than_the_desktop_is_lowered_and_the_window_is_on_the_screen(self):
        game = self.start("--scale", 16)
        self.assertEqual(game.size(), (1280, 960))

        def placed():
            (x, y, w, h), title_bar = game.placement()
            return title_bar > 0 and x >= 0 and y - title_bar >= 0 and x + w <= SCREEN_W and y + h <= SCREEN_H
        game.wait("the window and its title bar on the screen", placed)
        self.assertEqual(game.read("stderr.txt"), "vrtulnik: meritko 16 se na plochu nevejde; pouzije se 2\n")
        game.key("alt+F4")
        self.assertEqual(game.wait_exit(), 0)

    def test_a_whole_scale_and_fullscreen_chosen_in_the_window_are_kept_as_settings(self):
        game = self.start("--scale", 1)
        setting = lambda key: kept_setting(game.home, key)
        # A size that is no whole scale is nobody's setting.
        game.desktop.xdotool("windowsize", game.window, 700, 500)
        game.wait("the new size", lambda: game.size() == (700, 500))
        game.desktop.xdotool("windowsize", game.window, 1280, 960)
        game.wait("scale 2 kept", lambda: setting("scale") == "2")
        game.key("alt+Return")
        game.wait("fullscreen kept", lambda: setting("fullscreen") == "yes")
        game.key("alt+Return")
        game.wait("a window kept", lambda: setting("fullscreen") == "no")
        self.assertEqual(setting("scale"), "2")
        self.end_with_esc(game)


    def test_two_windows_of_one_player_keep_each_others_changes(self):
        first = self.start("--scale", 1)
        second = self.start("--scale", 1, home=first.home)
        path = os.path.join(first.home, ".config", "vrtulnik", "settings")
        # The player writes the file while both windows run.
        os.makedirs(os.path.dirname(path))
        with open(path, "w") as f:
            f.write("# my two windows\nscale = 1\n")
        setting = lambda key: kept_setting(first.home, key)
        # The second is resized ...
        second.desktop.xdotool("windowsize", second.window, 1280, 960)
        second.wait("scale 2 kept", lambda: setting("scale") == "2")
        self.assertEqual((first.size(), second.size()), ((640, 480), (1280, 960)))
        # ... then the first, which knew nothing of it, goes fullscreen: the scale stays.
        first.wait("the first window to have the focus", first._focused)
        first.key("alt+Return")
        first.wait("fullscreen kept", lambda: setting("fullscreen") == "yes")
        self.assertEqual((first.size(), second.size()), ((SCREEN_W, SCREEN_H), (1280, 960)))
        with open(path) as f:
            self.assertEqual(f.read(), "# my two windows\nscale = 2\nfullscreen = yes\n")
        first.key("alt+Return")
        first.wait("a window kept", lambda: setting("fullscreen") == "no")
        self.assertEqual(setting("scale"), "2")
        # A signal ends each as cleanly as its report would, whichever window has the focus.
        for game in (first, second):
            game.process.terminate()
            self.assertEqual(game.wait_exit(), 128 + signal.SIGTERM, game.read("stderr.txt"))
            self.assertEqual(game.read("stderr.txt"), "")


def kept_setting(home, key):
    """key's value in the settings file of the player whose home is home; None when it has none."""
    try:
        with open(os.path.join(home, ".config", "vrtulnik", "settings")) as f:
            lines = [line.split("#", 1)[0].split("=", 1) for line in f]
    except FileNotFoundError:
        return None
    return next((v.strip() for k, *rest in lines if rest and k.strip() == key for v in rest), None)


class OutputsAndClose(WindowTest):
    """What a window game writes (screenshots, recordings, clips) and how a close ends it."""

    CLOCK_RATE = FAST_CLOCK_RATE

    def stamp_while_named(self, game):
        """Middle clicks, which the game records and does nothing with, stamp the recording with game time: the
        first, sent right behind the screenshot key, comes after the title named the file, and each later one
        before a look at the title that still named it. Gives the titles seen after each."""
        shown = []
        for _ in range(STAMPS):
            game.desktop.xdotool("click", "--delay", 0, 2)
            title = game.title()
            if not title.startswith("Vrtulnik - ulozeno: "):
                break
            shown.append(title)
        return shown

    def test_f12_and_print_screen_write_new_screenshots_and_say_so(self):
        game = self.start("--scale", 1, "--record", "game.txt")
        game.helicopter_at(300, 200)
        said, shown = [], []
        for key in ("F12", "F12", "Print"):
            game.key(key)
            if key == "Print":
                shown = self.stamp_while_named(game)
            # The console line comes once the file is complete under its name.
            said = game.wait(f"the console line of screenshot {len(said) + 1} ({key})",
                             lambda: (lambda lines: lines if len(lines) > len(said) else None)(
                                 [line for line in game.read("stdout.txt").splitlines() if "snimek ulozen" in line]))
        # The title names the last file for a moment, then says only the game's name again.
        last = os.path.basename(said[-1].removeprefix("vrtulnik: snimek ulozen jako "))
        self.assertTrue(shown, "the title never named the screenshot")
        self.assertEqual(set(shown), {f"Vrtulnik - ulozeno: {last}"})
        game.wait("the title without the file's name", lambda: game.title() == "Vrtulnik", timeout=10)
        self.assertEqual(len(said), 3)
        picture = game.picture()
        # Relative names are the game's working directory's.
        written = [os.path.join(game.dir, line.removeprefix("vrtulnik: snimek ulozen jako ")) for line in said]
        folder = os.path.dirname(written[0])
        self.assertEqual(sorted(map(os.path.basename, written)),
                         sorted(n for n in os.listdir(folder) if n.endswith(".png")))
        for path in written:
            self.assertEqual(os.path.dirname(path), folder)
            self.assertRegex(os.path.basename(path), r"^vrtulnik-\d{8}-\d{6}(-\d+)?\.png$")
            width, height, palette, rows = read_png(path)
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
        # For more than two seconds of game time: from the first stamp, behind the key, to the last one the title
        # still named the file after.
        stamps = [int(line[0]) for line in game.recording("game.txt") if line[1:] == ["down", "middle"]]
        self.assertGreaterEqual(len(stamps), len(shown))
        self.assertGreater(stamps[len(shown) - 1] - stamps[0], 2000,
                           f"the title named the file only from game time {stamps[0]} to {stamps[len(shown) - 1]}")

    def test_a_pipe_as_the_desktops_folders_file_is_passed_over_and_the_screenshot_still_written(self):
        def pipe_as_user_dirs(game):
            os.makedirs(os.path.join(game.home, ".config"))
            os.mkfifo(os.path.join(game.home, ".config", "user-dirs.dirs"))

        game = self.start("--scale", 1, prepare=pipe_as_user_dirs, language="en")
        game.key("F12")
        # Opening the pipe would wait for a writer that never comes; it is not opened, and the picture goes
        # where it goes without the file.
        said = game.wait("the console line of the screenshot", lambda: [
            line for line in game.read("stdout.txt").splitlines() if line.startswith("vrtulnik: screenshot saved as ")])
        path = said[0].removeprefix("vrtulnik: screenshot saved as ")
        self.assertEqual(os.path.dirname(path), os.path.join(game.home, "Pictures", "Vrtulnik"))
        self.assertEqual(read_png(path)[:2], (640, 480))
        self.end_with_esc(game)

    def test_the_window_closed_ends_the_game_with_0_and_draws_the_report(self):
        game = self.start("--scale", 1)
        game.helicopter_at(300, 200)
        # Alt+F4 makes openbox send WM_DELETE_WINDOW, as a desktop's close button does.
        game.key("alt+F4")
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual([r["event"] for r in game.trace()[-2:]], ["report", "exit"])
        self.assertEqual(game.trace()[-1]["code"], 0)

    def test_a_window_recording_says_where_it_was_made_and_info_reads_it_back(self):
        game = self.start("--scale", 1, "--record", "game.txt")
        game.helicopter_at(300, 200)
        self.end_with_esc(game)
        report = next(r for r in game.trace() if r["event"] == "report")
        info = subprocess.run([PROGRAM, "--info", os.path.join(game.dir, "game.txt")], capture_output=True,
                              text=True, timeout=TIMEOUT)
        self.assertEqual((info.returncode, info.stderr), (0, ""))
        lines = dict(line.split(": ", 1) for line in info.stdout.splitlines())
        self.assertEqual(lines["kind"], "recording")
        self.assertEqual(lines["host"], "window")
        self.assertEqual(lines["command"], f"vrtulnik --seed 7 --trace {game.trace_path} --scale 1 --record game.txt")
        self.assertRegex(lines["date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual((lines["seed"], lines["adapter"]), ("7", "vga"))
        self.assertEqual(lines["report"], f"enemies={report['EnemyCount']} hits={report['HitCount']} "
                         f"shots={report['ShotCount']} enemy-rate={report['EnemyRate']} "
                         f"shot-rate={report['ShotRate']} lives={report['Lives']}")
        self.assertEqual(lines["exit"], "0")
        self.assertNotIn("end", lines, "a whole recording has its end")
        events = [line for line in game.recording("game.txt") if line[0].isdigit()]
        self.assertEqual(lines["events"], str(len(events)))
        last = int(events[-1][0])
        self.assertEqual(lines["game-time"], f"{last // 60000}:{last // 1000 % 60:02}.{last % 1000:03}")

    def test_a_window_game_clip_is_every_present_in_game_time_ending_on_the_screenshot(self):
        game = self.start("--scale", 1, "--gif", "clip.gif", "--gif-scale", 2, "--gif-hold", 0,
                          "--screenshot", "last.png")
        game.helicopter_at(300, 200)
        game.helicopter_at(420, 260)
        self.end_with_esc(game)
        clip = gif.read_gif(os.path.join(game.dir, "clip.gif"))
        _, _, palette, last = read_png(os.path.join(game.dir, "last.png"))
        self.assertEqual((clip["version"], clip["width"], clip["height"], clip["loop"]), ("GIF89a", 1280, 960, 0))
        self.assertEqual(clip["palette"], palette)
        self.assertEqual(len(clip["palette"]), 16)
        frames = game.frames()
        self.assertGreater(len(clip["images"]), len(frames), "at least a present a frame, and the report")
        self.assertEqual({i["disposal"] for i in clip["images"]}, {1})
        # The report's wait for the key takes no game time: the clip ends where the last frame did.
        held = sum(i["delay"] for i in clip["images"])
        self.assertLessEqual(abs(held * 10 - frames[-1]["time"]), 5)
        self.assertEqual([row[::2] for row in clip["canvas"][::2]], last)


class Capture(WindowTest):
    """The captured pointer: relative motion, its speed, and what releases and takes it. On the real clock: the
    helicopter is read back from the picture while it moves for many seconds, which on a fast clock the birds
    and the rockets end."""

    def test_capture_moves_the_drivers_own_pointer_and_a_click_takes_it_back(self):
        game = self.start("--scale", 1, "--capture", "--record", "game.txt")
        game.wait("the title saying how to release the pointer", lambda: game.title() == CAPTURED_TITLE)
        pointer = CapturedPointer(game)
        start = pointer.still()
        start = pointer.relative(30, 20, start)
        start = pointer.relative(-50, 0, start)
        # SetMousePos sets the driver's position; the motion goes on from there.
        game.key("Right")
        start = game.wait("the helicopter nudged right", lambda: pointer.at((start[0] + 10, start[1])))
        start = pointer.relative(7, -3, start)
        # The driver keeps its pointer in its range: far right stops at 639.
        game.desktop.xdotool("mousemove_relative", "--", 2000, 0)
        game.wait("the helicopter at the right edge", lambda: pointer.at((639, start[1])))

        # Focus lost: the pointer is released (the window manager gives the focus straight back, so the
        # game waits only a moment); a click takes it again and is no bomb.
        game.desktop.xdotool("windowfocus", game.desktop.root)
        game.wait("the title saying a click captures", lambda: game.title() == RELEASED_TITLE)
        game.desktop.xdotool("mousemove", "--window", game.window, 320, 240, "click", 1)
        game.wait("the pointer captured again", lambda: game.title() == CAPTURED_TITLE)

        # Leaving fullscreen with Alt+Enter releases it too.
        game.key("alt+Return")
        game.wait("fullscreen", lambda: game.size() == (SCREEN_W, SCREEN_H))
        self.assertEqual(game.title(), CAPTURED_TITLE)
        game.key("alt+Return")
        game.wait("the title saying a click captures", lambda: game.title() == RELEASED_TITLE)
        self.end_with_esc(game)
        with open(os.path.join(game.dir, "game.txt")) as f:
            buttons = [line for line in f if re.match(r"\d+ (down|up) ", line)]
        self.assertEqual(buttons, [], "the click that took the pointer reached the game")

    def test_the_mouse_speed_scales_the_captured_pointers_motion(self):
        for speed, factor in ((200, 2), (50, 0.5)):
            with self.subTest(speed=speed):
                game = self.start("--scale", 1, "--capture", "--mouse-speed", speed)
                game.wait("the pointer captured", lambda: game.title() == CAPTURED_TITLE)
                pointer = CapturedPointer(game)
                start = pointer.still()
                # Away from the edges in both directions, so that the driver's range clips nothing.
                dx, dy = (40, 30) if start[0] < 400 and start[1] < 250 else (-40, -30)
                pointer.relative(dx, dy, start, moved=(int(dx * factor), int(dy * factor)))
                game.key("alt+F4")
                self.assertEqual(game.wait_exit(), 0)


class Away(WindowTest):
    """The player away and the Pause key: the real clock held, and a playback that is not."""

    def test_away_from_the_window_or_with_the_pause_key_the_game_waits_and_replays_as_played(self):
        game = self.start("--scale", 1, "--record", "game.txt")
        game.helicopter_at(200, 150)

        # Another window takes the focus: the clock stands, nothing is drawn, the process sleeps.
        sent = time.monotonic()
        game.helicopter_at(210, 150)
        self.turn_away(game)
        game.wait("the title saying the game waits", lambda: game.title() == PAUSED_TITLE)
        frames, cpu, wall = game.frame_count(), game.cpu_seconds(), time.monotonic()
        time.sleep(4)
        used = (game.cpu_seconds() - cpu) / (time.monotonic() - wall)
        self.assertLess(used, 0.005, f"{used:.2%} of a processor while the game waits")
        self.assertEqual(game.frame_count(), frames, "frames were played while the player was away")
        self.assertEqual(game.title(), PAUSED_TITLE)
        # Back in the window: the game goes on where it stopped.
        self.come_back(game)
        game.wait("the title without the pause", lambda: game.title() == "Vrtulnik")
        game.helicopter_at(220, 150)
        seen = time.monotonic()
        record_marks = [((211, 150), (221, 150), sent, seen, 4)]
        # Minimised, it waits too, until it is brought back.
        game.desktop.xdotool("windowminimize", game.window)
        game.wait("the title saying the game waits", lambda: game.title() == PAUSED_TITLE)
        self.come_back(game)
        game.wait("the title without the pause", lambda: game.title() == "Vrtulnik")

        # The Pause key does the same, and only the key ends it: not the focus coming back, nor a key.
        sent = time.monotonic()
        game.helicopter_at(230, 150)
        game.key("Pause")
        game.wait("the title saying the game waits", lambda: game.title() == PAUSED_TITLE)
        game.key("a")
        # The window's own keys work while the game waits: a screenshot, named in the title for a moment ...
        game.key("F12")
        game.wait("the title naming the screenshot", lambda: "ulozeno: vrtulnik-" in game.title())
        game.wait("the title saying the game waits again", lambda: game.title() == PAUSED_TITLE, timeout=10)
        # ... and fullscreen, on and off.
        game.key("alt+Return")
        game.wait("fullscreen", lambda: game.size() == (SCREEN_W, SCREEN_H))
        game.key("alt+Return")
        game.wait("a window again", lambda: game.size() == (640, 480))
        self.turn_away(game)
        self.come_back(game)
        time.sleep(1)
        self.assertEqual(game.title(), PAUSED_TITLE)
        game.key("Pause")
        game.wait("the title without the pause", lambda: game.title() == "Vrtulnik")
        game.helicopter_at(240, 150)
        seen = time.monotonic()
        record_marks.append(((231, 150), (241, 150), sent, seen, 3))

        # A close while the game waits ends it at once, with 0, the report drawn.
        game.key("Pause")
        game.wait("the title saying the game waits", lambda: game.title() == PAUSED_TITLE)
        closed = time.monotonic()
        game.key("alt+F4")
        self.assertEqual(game.wait_exit(), 0)
        self.assertLess(time.monotonic() - closed, 3)
        self.assertEqual([r["event"] for r in game.trace()[-2:]], ["report", "exit"])
        self.assertEqual(game.trace()[-1]["code"], 0)

        record = game.recording("game.txt")
        for first, last, sent, seen, held in record_marks:
            self.assert_clock_held(game, record, first, last, sent, seen, held)
        self.assertNotIn("a", [line[2] for line in record if line[1] == "key"], "a key reached the waiting game")
        self.assertTrue(all(f["FrameDelay"] == 55 for f in game.frames()))
        self.assertEqual(record[-1][1], "quit")
        self.replays_headless(game, "game.txt")

    def test_a_recording_played_back_goes_on_while_the_player_is_away(self):
        script = os.path.join(self.desktop.dir, "away.txt")
        with open(script, "w") as f:
            f.write("seed 5\n0 move 300 200\n2500 move 320 220\n8000 quit\n")
        began = time.monotonic()
        game = self.start("--scale", 1, "--script", script, seed=5)
        self.assertRegex(game.title(), r"^Vrtulnik - prehravani 0:0\d / 0:08, 1x$")
        self.turn_away(game)
        game.wait("the playback's end in the trace", lambda: game.trace() and game.trace()[-1]["event"] == "exit")
        # Eight seconds of game time, played in about as much real time, never held.
        self.assertLess(time.monotonic() - began, 14)
        self.assertGreaterEqual(game.frames()[-1]["time"], 8000)
        # Its last picture stays until the viewer, back in the window, presses a key.
        self.come_back(game)
        game.key("space")
        self.assertEqual(game.wait_exit(), 0)

    def test_in_english_the_titles_say_paused_and_playback(self):
        """The same window for a player whose locale is English (or C): its titles in English alone."""
        game = self.start("--scale", 1, language="en")
        game.helicopter_at(200, 150)
        game.key("Pause")
        game.wait("the title saying the game waits", lambda: game.title() == "Vrtulnik - Paused")
        game.key("Pause")
        game.wait("the title without the pause", lambda: game.title() == "Vrtulnik")
        self.end_with_esc(game)
        script = os.path.join(self.desktop.dir, "english.txt")
        with open(script, "w") as f:
            f.write("seed 5\n0 move 300 200\n3000 quit\n")
        playback = self.start("--scale", 1, "--script", script, seed=5, language="en")
        self.assertRegex(playback.title(), r"^Vrtulnik - playback 0:0\d / 0:03, 1x$")
        self.assertEqual(playback.read("stderr.txt"), "")


class RealClock(WindowTest):
    """Signals, quick clicks and the pause when away switched off, on the real clock (held clicks, a matter of
    frames, on the fast one)."""

    def test_without_pause_when_away_the_game_plays_on_and_a_signal_ends_a_pause(self):
        game = self.start("--scale", 1, "--no-pause-when-away")
        game.helicopter_at(200, 150)
        self.turn_away(game)
        count = game.frame_count()
        # A trace record reaches the pipe when the program's buffer fills, about every eleven frames.
        game.wait("frames while the player is away", lambda: game.frame_count() >= count + 11)
        self.assertEqual(game.title(), "Vrtulnik")
        # The Pause key still holds the game, and a signal still ends it.
        self.come_back(game)
        game.key("Pause")
        game.wait("the title saying the game waits", lambda: game.title() == PAUSED_TITLE)
        time.sleep(0.5)
        signalled = time.monotonic()
        game.process.send_signal(signal.SIGTERM)
        self.assertEqual(game.wait_exit(timeout=20), 128 + signal.SIGTERM)
        self.assertLess(time.monotonic() - signalled, 3)
        self.assertEqual([r["event"] for r in game.trace()[-2:]], ["report", "exit"])

    def test_hold_clicks_makes_every_quick_click_count(self):
        for hold in (True, False):
            with self.subTest(hold_clicks=hold):
                # Held clicks are a matter of frames, which the fast clock gives sooner; the clicks that are
                # not held must come within one frame of game time, which only the real clock keeps them to.
                game = self.start("--scale", 1, "--record", "game.txt", *(["--hold-clicks"] if hold else []),
                                  clock_rate=FAST_CLOCK_RATE if hold else None)
                game.helicopter_at(300, 200)
                count = game.frame_count()
                # Four clicks within a few milliseconds, well inside one frame of 275 ms.
                game.desktop.xdotool("click", "--repeat", 4, "--delay", 1, 1)
                # The held releases come one a frame: wait for frames, not for seconds. The trace reaches the pipe
                # in blocks of about eleven frames, so the count seen at the clicks may be that far behind. Clicks
                # that are not held reach the game as they come, before the Esc behind them.
                if hold:
                    game.wait("frames after the clicks", lambda: game.frame_count() >= count + 16)
                self.end_with_esc(game)
                report = next(r for r in game.trace() if r["event"] == "report")
                record = game.recording("game.txt")
                ends = [f["time"] for f in game.frames()]
                downs = [int(line[0]) for line in record if line[1:] == ["down", "left"]]
                ups = [int(line[0]) for line in record if line[1:] == ["up", "left"]]
                self.assertEqual((len(downs), len(ups)), (4, 4))
                if not hold:
                    # In game time the four clicks reached the game within one frame, so that one frame's Fire
                    # could see only some of them.
                    frames_of = {sum(end < t for end in ends) for t in downs + ups}
                    self.assertEqual(len(frames_of), 1, f"clicks at {downs} and releases at {ups} in several frames")
                    self.assertLess(report["ShotCount"], 4, "every quick click counted without --hold-clicks")
                    continue
                self.assertEqual(report["ShotCount"], 4)
                # Each press is delivered in a frame's pauses and its release only after that frame ends, so a
                # frame starts between them: the one whose Fire sees the press.
                for down, up in zip(downs, ups):
                    self.assertTrue(any(down < end <= up for end in ends), f"no frame began between {down} and {up}")
                self.replays_headless(game, "game.txt")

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

    def test_without_a_display_the_graphics_error_is_followed_by_what_to_do(self):
        folder = tempfile.mkdtemp(prefix="nodisplay-", dir=self.desktop.dir)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
        env.update(HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, ".config"))
        r = subprocess.run([PROGRAM, "--seed", "1"], env=env, cwd=folder, capture_output=True, text=True,
                           timeout=TIMEOUT)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, "External graphics driver registered.\n"
                                   "BGI Error: Graphics not initialized (use InitGraph)\n")
        # One line of ours, and nothing of what the libraries behind the window say when they find no display.
        self.assertEqual(r.stderr, "vrtulnik: no display for the window: set DISPLAY, or run with --headless\n")


class StatusAndHold(WindowTest):
    """What the title says drawn on the picture where no title bar shows, never into what the game writes; and a
    playback's last picture held until a key, a click or a close, its outputs complete before."""

    CLOCK_RATE = FAST_CLOCK_RATE

    def status(self, game):
        return game.title().removeprefix("Vrtulnik - ")

    @real_clock
    def test_in_fullscreen_the_pause_and_a_screenshot_are_on_the_picture_and_never_in_the_screenshot(self):
        game = self.start("--fullscreen")
        game.wait("fullscreen", lambda: game.size() == (SCREEN_W, SCREEN_H))
        game.helicopter_at(300, 200)
        picture = picture_rect(SCREEN_W, SCREEN_H)
        game.key("Pause")
        game.wait("the pause in the title", lambda: game.title() == PAUSED_TITLE)
        paused = overlay_box("Pauza", picture)
        game.wait("'Pauza' on the picture", lambda: colours_in(game.image(), paused) == {BLUE, WHITE})
        game.key("F12")
        line = game.wait("the screenshot's console line", lambda: next(
            (l for l in game.read("stdout.txt").splitlines() if l.startswith("vrtulnik: snimek ulozen jako ")), None))
        path = os.path.join(game.dir, line.removeprefix("vrtulnik: snimek ulozen jako "))
        note = overlay_box("ulozeno: " + os.path.basename(path), picture)
        image = game.wait("the saved file's name on the picture", lambda: (
            lambda im: im if colours_in(im, note) == {BLUE, WHITE} else None)(game.image()))
        width, height, _, rows = read_png(path)
        self.assertEqual((width, height), (640, 480))
        self.assertGreater(outside_box_matches(self, image, rows, note), 100)
        # Going on takes the overlay away once the note's time is over; in a window it is not drawn at all.
        game.key("Pause")
        game.wait("the title without the pause", lambda: game.title() == "Vrtulnik", timeout=10)
        game.wait("the picture without the overlay", lambda: colours_in(game.image(), note) == {0})
        game.key("alt+Return")
        game.wait("a window", lambda: game.size() != (SCREEN_W, SCREEN_H))
        game.key("Pause")
        game.wait("the pause in the title", lambda: game.title() == PAUSED_TITLE)
        time.sleep(0.5)
        self.assertEqual(colours_in(game.image(), overlay_box("Pauza", picture_rect(*game.size()))), {0})
        game.key("Pause")
        game.wait("the title without the pause", lambda: game.title() == "Vrtulnik")
        self.end_with_esc(game)

    def test_with_osd_a_playback_shows_where_it_stands_and_holds_its_report_with_its_outputs_whole(self):
        script = os.path.join(self.desktop.dir, "osd.txt")
        with open(script, "w") as f:
            f.write("seed 5\n0 move 300 200\n3000 move 330 230\n12000 key esc\n12600 key x\n")
        headless = tempfile.mkdtemp(prefix="headless-", dir=self.desktop.dir)
        r = subprocess.run([PROGRAM, "--headless", "--script", script, "--trace", "t.jsonl", "--screenshot",
                            "end.png"], cwd=headless, capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(r.returncode, 0, r.stderr)
        game = self.start("--scale", 1, "--osd", "--script", script, "--screenshot", "end.png", seed=5)
        window = picture_rect(640, 480)

        def status_drawn():
            status = self.status(game)
            return status.startswith("prehravani ") and colours_in(game.image(), overlay_box(status, window)) == {
                BLUE, WHITE}
        game.wait("where the playback stands, on the picture", status_drawn)
        # The run is over and everything it writes is whole, as the headless replay writes it, while the
        # window still shows the report.
        game.wait("the trace's exit record", lambda: game.trace() and game.trace()[-1]["event"] == "exit")
        with open(os.path.join(headless, "t.jsonl")) as f:
            self.assertEqual(game.trace_text(), f.read())
        with open(os.path.join(headless, "end.png"), "rb") as a, open(os.path.join(game.dir, "end.png"), "rb") as b:
            self.assertEqual(a.read(), b.read(), "the window's --screenshot differs from the headless one")
        time.sleep(0.5)
        self.assertIsNone(game.process.poll(), "the playback's window closed at its end")
        status = self.status(game)
        self.assertRegex(status, r"^prehravani 0:12 / 0:12, 1x$")
        _, _, _, rows = read_png(os.path.join(game.dir, "end.png"))
        # The report as the player saw it, the game's figures still there, the status over its corner; after
        # fullscreen and back (every pixel drawn again) just the same.
        for size, key in (((640, 480), None), ((SCREEN_W, SCREEN_H), "alt+Return")):
            if key:
                game.key(key)
                game.wait("fullscreen", lambda: game.size() == size)
            box = overlay_box(status, picture_rect(*size))
            image = game.wait("the held picture with the status", lambda: (
                lambda im: im if colours_in(im, box) == {BLUE, WHITE} else None)(game.image()))
            self.assertGreater(outside_box_matches(self, image, rows, box), 100)
        # A modifier alone is no key of the viewer's; another key ends the hold with the run's own code.
        game.key("shift")
        time.sleep(0.5)
        self.assertIsNone(game.process.poll(), "Shift alone ended the hold")
        game.key("x")
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual(game.trace()[-1], {"event": "exit", "code": 0})

    def test_a_playback_that_ended_by_a_quit_stays_until_a_click_or_a_close(self):
        script = os.path.join(self.desktop.dir, "quit.txt")
        with open(script, "w") as f:
            f.write("seed 5\n0 move 300 200\n6000 quit\n")
        for how in ("click", "close"):
            with self.subTest(how=how):
                game = self.start("--fullscreen", "--script", script, seed=5)
                game.wait("the trace's exit record", lambda: game.trace() and game.trace()[-1]["event"] == "exit")
                self.assertEqual([r["event"] for r in game.trace()[-2:]], ["report", "exit"])
                time.sleep(0.5)
                self.assertIsNone(game.process.poll(), "the playback's window closed at its end")
                self.assertEqual(game.size(), (SCREEN_W, SCREEN_H))
                # Fullscreen shows the status on the picture without --osd.
                box = overlay_box(self.status(game), picture_rect(SCREEN_W, SCREEN_H))
                game.wait("the status on the picture", lambda: colours_in(game.image(), box) == {BLUE, WHITE})
                if how == "click":
                    game.desktop.xdotool("click", 1)
                else:
                    game.key("alt+F4")
                self.assertEqual(game.wait_exit(), 0)
                self.assertEqual(game.trace()[-1], {"event": "exit", "code": 0})


class CapturedPointer:
    """The helicopter as a captured pointer moves it: relative motion, read back from the picture."""

    def __init__(self, game):
        self.game, self.tries = game, 0

    def helicopter(self):
        box = box_of(self.game.picture(), YELLOW)
        # The rotor is the figure's left and top end; at the right edge the tail is clipped away.
        return (box[0] + 20, box[1] + 8) if box and box[3] - box[1] == 13 else None

    def at(self, target):
        """A bird flying over the rotor erases part of the figure until the helicopter moves again."""
        self.tries += 1
        if self.tries % 10 == 0:
            self.game.desktop.xdotool("mousemove_relative", "--", 0, 1)
            self.game.desktop.xdotool("mousemove_relative", "--", 0, -1)
        return self.helicopter() == target and target

    def still(self):
        """Where the helicopter stands once the first motion is through (it can carry what the server had
        before the capture)."""
        self.game.desktop.xdotool("mousemove_relative", "--", 5, 5)

        def settled():
            first = self.helicopter()
            time.sleep(0.3)
            return first if first and self.helicopter() == first else None
        return self.game.wait("the helicopter to stand still", settled)

    def relative(self, dx, dy, start, moved=None):
        """Moves the mouse by (dx, dy) and waits for the helicopter to have moved by `moved` (the same by
        default) from start; where it is then."""
        moved = moved or (dx, dy)
        self.game.desktop.xdotool("mousemove_relative", "--", dx, dy)
        target = (start[0] + moved[0], start[1] + moved[1])
        return self.game.wait(f"the helicopter at {target}", lambda: self.at(target))


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    missing = missing_tools("openbox", "xwd")
    if missing:
        sys.exit(f"test_window: missing {', '.join(missing)} (scripts/install-deps.sh test installs them)")
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
