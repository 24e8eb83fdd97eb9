#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Soak: one headless game of a million frames of random input, under LeakSanitizer.

    soak.py [--frames N] [--seed S] SANITIZED [PLAIN]

SANITIZED is the sanitizer build (build-sanitize/vrtulnik): LeakSanitizer's check runs when the
program ends and turns a leak into a failing exit code. PLAIN, the player's build, plays the same
game again for the memory figures without the sanitizer's own allocator, and must end it identically.
The script of random events is made from a fixed seed, so every soak plays the same game. The trace
is read through a pipe as the game runs; every 10,000 frames the process's resident and peak memory
are sampled, and every frame is checked against the rules' invariants (list caps, nothing visible
outside the field but the helicopter, the clamped pointer in its band). The counters must wrap at
32767 and go on; the report must be drawn and its screenshot written.

The game opens with the helicopter firing from the right of the field, where nothing launched at the
left edge reaches it for some fifty frames. Then the pointer spends the game past x 32767, where the
helicopter is drawn off the screen and nothing can reach it (a deliberate quirk of the 16-bit pointer),
with rare visits to the field, firing, so that the game is played and not only watched. That keeps a
helicopter alive for a million frames.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

FRAME_MS = 5 * 55  # five pauses of the starting FrameDelay
# About one step of input a frame; one step in this many visits the field. The field is crowded: a
# helicopter is lost about once in ten visits, so some ten visits a million frames leave it a life.
VISIT_ODDS = 100_000
OPENING_FRAMES = 45
SAMPLE_EVERY = 10_000
FLAT_FROM = 10_000
# The player's build must stay flat to a few pages. AddressSanitizer's allocator keeps growing its own
# books slowly as freed blocks come back in new places (some 2.5 MB over a million frames here, 2.5 bytes
# a frame); what it is allowed stays far below one leaked or hoarded 16-byte block a frame (16 MB).
PLAIN_GROWTH_KB = 64
SANITIZED_GROWTH_KB = 6 * 1024
# In this game EnemyCount passes 32767 near frame 310,000 and ShotCount near frame 50,000.
MUST_WRAP_FROM = 400_000
CAPS = {"Helicopters": 3, "Bombs": 10, "Shots": 10, "Ships": 5, "Rockets": 20, "Birds": 10}
COUNTERS = ("HitCount", "EnemyCount", "ShotCount")


class SplitMix64:
    """The game's own generator, so that the soak's input does not depend on Python's."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return ((self.next() >> 32) * n) >> 32

    def chance(self, per_thousand):
        return self.below(1000) < per_thousand


# Keys that do something or nothing, but never end the game: no Esc, and no scan code 155, which the
# keyboard reader wraps to Esc; no right arrow off the screen, which would put the pointer at x 639.
SAFE_KEYS = ["up", "down", "left", "f1", "f5", "home", "pgdn", "x", "space", "enter", "1", "char 200", "scan 59"]


def make_script(path, frames, seed):
    """Writes the random game; returns the number of events."""
    rng = SplitMix64(seed)
    end = int(frames * FRAME_MS * 1.1)  # a little past the last frame, should the pace drift
    t = 0
    next_key = 0  # at most one key every two frames, so that no key is dropped by another
    held = set()
    events = 0
    with open(path, "w") as out:
        out.write(f"# soak: {frames} frames, input seed {seed}\nseed {seed}\nadapter vga\n")

        def emit(line):
            nonlocal events
            out.write(f"{t} {line}\n")
            events += 1

        # The opening: nothing launched at the left edge reaches the right third of the field for some
        # fifty frames, so the helicopter fires from there in safety, and its shots meet the first birds.
        for _ in range(OPENING_FRAMES):
            emit(f"move {560 + rng.below(80)} {rng.below(480)}")
            emit("down left" if rng.chance(500) else "down right")
            t += FRAME_MS // 2
            emit("up left")
            emit("up right")
            t += FRAME_MS - FRAME_MS // 2
        emit(f"move {32768 + rng.below(32768)} {rng.below(65536)}")
        while t < end:
            t += rng.below(2 * FRAME_MS)
            if rng.below(VISIT_ODDS) == 0:
                # A visit to the field for about a frame, at a random place, firing both ways.
                emit(f"move {rng.below(640)} {rng.below(480)}")
                emit("down left")
                emit("down right")
                t += FRAME_MS
                emit("up left")
                emit("up right")
                emit(f"move {32768 + rng.below(32768)} {rng.below(65536)}")
                held.clear()
                next_key = t + 2 * FRAME_MS
            elif rng.chance(600):
                # Off the screen, anywhere: y over its whole 16-bit range, so the clamp works every frame.
                emit(f"move {32768 + rng.below(32768)} {rng.below(65536)}")
            elif rng.chance(500):
                button = ("left", "right", "middle")[rng.below(3)]
                emit(f"{'up' if button in held else 'down'} {button}")
                held ^= {button}
            elif t >= next_key:
                if rng.chance(100):
                    # The speed keys come in pairs, so the pace wanders and comes back.
                    emit("key z")
                    t += 2 * FRAME_MS
                    emit("key a")
                else:
                    emit(f"key {SAFE_KEYS[rng.below(len(SAFE_KEYS))]}")
                next_key = t + 2 * FRAME_MS
    return events


def unblock_when_done(proc, fifo):
    """A program that ends before opening its trace would leave the reader waiting for ever."""
    proc.wait()
    try:
        os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
    except OSError:
        pass  # the reader is already gone: nothing waits


def sample(soak, frame, pid):
    """Notes the resident and the peak memory of the running program; nothing once it has ended."""
    values = {}
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                name, _, rest = line.partition(":")
                if name in ("VmRSS", "VmHWM"):
                    values[name] = int(rest.split()[0])
    except OSError:
        return
    if "VmRSS" in values and "VmHWM" in values:
        soak.samples.append((frame, values["VmRSS"], values["VmHWM"]))


class Soak:
    def __init__(self):
        self.problems = []
        self.frames = 0
        self.samples = []  # (frame, rss kB, peak kB)
        self.wraps = {c: 0 for c in COUNTERS}
        self.last = {c: 0 for c in COUNTERS}
        self.wrapped = False
        self.report = None
        self.exit_record = None
        self.start = None
        self.last_frame = None
        self.seconds = 0.0
        self.code = None
        self.stderr = ""
        self.screenshot_bytes = 0

    def problem(self, text):
        if len(self.problems) < 20:
            self.problems.append(text)

    def frame(self, record):
        n = record["frame"]
        if n != self.frames + 1:
            self.problem(f"frame {n} follows frame {self.frames}")
        self.frames = n
        self.last_frame = record
        s = self.start
        for name, cap in CAPS.items():
            objects = record[name]
            if len(objects) > cap:
                self.problem(f"frame {n}: {name} holds {len(objects)}, more than {cap}")
            for x, y, visible in objects:
                if not visible:
                    continue
                if name == "Helicopters":
                    if not s["HeliMinY"] <= y <= s["HeliMaxY"]:
                        self.problem(f"frame {n}: a visible helicopter at y {y}, outside its band")
                elif not (0 <= x <= s["GetMaxX"] and s["FieldTop"] <= y <= s["FieldBottom"]):
                    self.problem(f"frame {n}: a visible object of {name} at ({x}, {y}), outside the field")
        for c in COUNTERS:
            value = record[c]
            if not -32768 <= value <= 32767:
                self.problem(f"frame {n}: {c} {value} is not a 16-bit value")
            if value < self.last[c]:
                # The only way down is the wrap: from near 32767 straight to near -32768.
                if self.last[c] < 32767 - 64 or value > -32768 + 64:
                    self.problem(f"frame {n}: {c} went from {self.last[c]} to {value}, which is no wrap")
                self.wraps[c] += 1
                self.wrapped = True
            self.last[c] = value
        if not self.wrapped and (record["HitCount"] > record["EnemyCount"] or record["HitCount"] > record["ShotCount"]):
            self.problem(f"frame {n}: HitCount exceeds EnemyCount or ShotCount before any wrap")


def play(binary, script, frames, tmp):
    """Plays the script on one build, checking every frame as the trace arrives."""
    soak = Soak()
    trace = os.path.join(tmp, "trace.fifo")
    screenshot = os.path.join(tmp, "end.png")
    for path in (trace, screenshot):
        if os.path.exists(path):
            os.unlink(path)
    os.mkfifo(trace)
    env = dict(os.environ)
    # Leaks are checked at the end; a small quarantine keeps freed memory from standing in for growth.
    env["ASAN_OPTIONS"] = os.environ.get("SOAK_ASAN_OPTIONS", "detect_leaks=1:quarantine_size_mb=4:halt_on_error=1")
    env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1"
    began = time.monotonic()
    proc = subprocess.Popen([binary, "--headless", "--script", script, "--frames", str(frames), "--trace", trace,
                             "--screenshot", screenshot], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    threading.Thread(target=unblock_when_done, args=(proc, trace), daemon=True).start()
    number = re.compile(rb'^\{"event":"frame","frame":(\d+),')
    with open(trace, "rb") as records:
        for line in records:
            if number.match(line) is None:
                record = json.loads(line)
                if record["event"] == "start":
                    soak.start = record
                    sample(soak, 0, proc.pid)
                elif record["event"] == "report":
                    soak.report = record
                    sample(soak, soak.frames, proc.pid)
                elif record["event"] == "exit":
                    soak.exit_record = record
                continue
            soak.frame(json.loads(line))
            if soak.frames % SAMPLE_EVERY == 0:
                sample(soak, soak.frames, proc.pid)
    _, err = proc.communicate()
    soak.seconds = time.monotonic() - began
    soak.code = proc.returncode
    soak.stderr = err.decode(errors="replace")
    soak.screenshot_bytes = os.path.getsize(screenshot) if os.path.exists(screenshot) else 0

    if soak.code != 0:
        soak.problem(f"exit code {soak.code}")
    if "Sanitizer" in soak.stderr or "runtime error" in soak.stderr:
        soak.problem("sanitizer report:\n" + soak.stderr[-4000:])
    if soak.frames != frames:
        soak.problem(f"the game ended after {soak.frames} frames, not {frames}")
    if soak.report is None:
        soak.problem("no report was drawn")
    if soak.exit_record != {"event": "exit", "code": 0}:
        soak.problem(f"exit record {soak.exit_record}")
    if soak.screenshot_bytes == 0:
        soak.problem("no screenshot of the report")
    if frames >= MUST_WRAP_FROM:
        for c in ("EnemyCount", "ShotCount"):
            if soak.wraps[c] == 0:
                soak.problem(f"{c} never wrapped")
    return soak


def summary(name, soak, frames, allowed_kb):
    """Prints the figures of one run and judges its memory; returns its faults."""
    # Samples of the frame loop only: the program runs up to a pipe's worth of records ahead of this
    # reader, so the sample taken at the last frame already sees the report and its screenshot.
    flat = [(f, rss, peak) for f, rss, peak in soak.samples if FLAT_FROM <= f < frames]
    growth = flat[-1][2] - flat[0][2] if flat else 0
    if flat and growth > allowed_kb:
        soak.problem(f"peak memory grew by {growth} kB from frame {flat[0][0]} to frame {flat[-1][0]}")
    last = soak.last_frame or {}
    print(f"soak [{name}]: {soak.frames} frames in {soak.seconds:.0f} s "
          f"({1e6 * soak.seconds / max(soak.frames, 1):.0f} us a frame); exit code {soak.code}; "
          f"stderr {len(soak.stderr)} bytes; screenshot {soak.screenshot_bytes} bytes")
    print(f"soak [{name}]: counters at the end: " + ", ".join(f"{c} {last.get(c)}" for c in COUNTERS) +
          f"; FrameDelay {last.get('FrameDelay')}; helicopters left {len(last.get('Helicopters', []))}; "
          "wraps: " + ", ".join(f"{c} {soak.wraps[c]}" for c in COUNTERS))
    if soak.report:
        print(f"soak [{name}]: report: " + ", ".join(
            f"{k} {soak.report[k]}" for k in ("EnemyRate", "ShotRate", "HitCount", "EnemyCount", "ShotCount", "Lives")))
    if flat:
        print(f"soak [{name}]: memory from frame {flat[0][0]} to frame {flat[-1][0]}: resident {flat[0][1]} -> "
              f"{flat[-1][1]} kB, peak {flat[0][2]} -> {flat[-1][2]} kB (growth {growth} kB, allowed {allowed_kb} kB); "
              f"last sample, the report under way: {soak.samples[-1][2]} kB")
    step = max(1, len(soak.samples) // 10)
    shown = dict((f, peak) for f, _, peak in soak.samples[::step] + soak.samples[-1:])
    print(f"soak [{name}]: peak memory (kB) by frame: " + ", ".join(f"{f}: {peak}" for f, peak in shown.items()))
    for p in soak.problems:
        print(f"soak [{name}]: FAULT: {p}", file=sys.stderr)
    return soak.problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sanitized", help="the AddressSanitizer build: leaks, faults, the rules")
    parser.add_argument("plain", nargs="?", help="the player's build: memory that must stay flat")
    parser.add_argument("--frames", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=20261222)
    args = parser.parse_args()

    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "soak.script")
        events = make_script(script, args.frames, args.seed)
        print(f"soak: {args.frames} frames of random input, {events} scripted events, input seed {args.seed}")
        runs = [("sanitized", args.sanitized, SANITIZED_GROWTH_KB)]
        if args.plain:
            runs.append(("plain", args.plain, PLAIN_GROWTH_KB))
        ends = []
        for name, binary, allowed in runs:
            soak = play(binary, script, args.frames, tmp)
            faults += summary(name, soak, args.frames, allowed)
            ends.append(soak.last_frame)
        # Both builds must have played the very same game.
        if len(ends) == 2 and ends[0] != ends[1]:
            faults.append("the two builds ended their games differently")
            print("soak: FAULT: the two builds ended their games differently", file=sys.stderr)
    print("soak: " + ("passed" if not faults else "FAILED"))
    return 0 if not faults else 1


if __name__ == "__main__":
    sys.exit(main())
