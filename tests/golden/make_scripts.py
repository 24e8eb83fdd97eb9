#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the golden games' scripts. Deterministic: the same files every time."""
import pathlib
import random

HERE = pathlib.Path(__file__).resolve().parent
FRAME = 275  # milliseconds of game time per frame at the starting speed


def write(name, seed, adapter, about, events):
    lines = [f"# {about}", f"seed {seed}", f"adapter {adapter}"]
    lines += [f"{t} {e}" for t, e in sorted(events, key=lambda te: te[0])]
    (HERE / f"{name}.script").write_text("\n".join(lines) + "\n")


def esc_vga():
    rng = random.Random(11)
    ev, t = [], 0
    while t < 60 * FRAME:
        ev.append((t, f"move {rng.randrange(150, 500)} {rng.randrange(60, 345)}"))
        if rng.random() < 0.3:
            button = rng.choice(["left", "right"])
            ev.append((t + 20, f"down {button}"))
            ev.append((t + 20 + rng.randrange(280, 600), f"up {button}"))
        t += rng.randrange(100, 700)
    ev.append((t + 1000, "key esc"))
    write("esc_vga", 11, "vga", "moves and clicks, ended with Esc", ev)


def lost_ega():
    ev, t, y, dy = [], 0, 60, 7
    # The helicopter hovers in the birds' path at the left edge until all three are lost.
    while t < 1500 * FRAME:
        ev.append((t, f"move 40 {y}"))
        y += dy
        if y > 240 or y < 59:
            dy = -dy
            y += 2 * dy
        t += 150
    write("lost_ega", 22, "ega", "hovering in the birds' path until all helicopters are lost", ev)


def buttons_sweep_vga():
    ev, t, step = [(0, "down left"), (5, "down right")], 10, 0
    while t < 400 * FRAME:
        x = (step * 37) % 700
        y = [0, 30, 59, 200, 344, 345, 479, 500, 32767, 32768, 65535][step % 11]
        ev.append((t, f"move {x} {y}"))
        step += 1
        t += 50
    ev += [(t, "up left"), (t + 5, "up right"), (t + 600, "key esc")]
    write("buttons_sweep_vga", 33, "vga", "both buttons held while the pointer sweeps across and outside the band", ev)


def keys_ega():
    ev = [(0, "move 300 150")]
    t = 1000
    for k in ["a"] * 6 + ["A"] * 3 + ["z", "Z"]:
        ev.append((t, f"key {k}"))
        t += 400
    # Bursts: several keys inside one frame; only the first acts, an Esc in the middle is lost.
    ev += [(t, "key z"), (t + 1, "key esc"), (t + 2, "key a")]
    t += 2000
    ev += [(t, "key up"), (t + 3, "key up"), (t + 6, "key down")]
    t += 2000
    ev += [(t, "move 635 100")]
    for i in range(4):
        ev.append((t + 500 + 400 * i, "key right"))
    t += 3000
    ev += [(t, "move 5 100")]
    for i in range(4):
        ev.append((t + 500 + 400 * i, "key left"))
    t += 3000
    ev += [(t, "move 100 60")]
    for i in range(3):
        ev.append((t + 500 + 400 * i, "key up"))
    t += 2500
    ev += [(t, "key f1"), (t + 400, "key char 200"), (t + 800, "key q"), (t + 1200, "key scan 72")]
    t += 3000
    # An extended key with scan code 155 wraps to Esc and ends the game.
    ev += [(t, "key scan 155")]
    write("keys_ega", 44, "ega", "speed keys, key bursts, arrows at the screen edges, a wrapped Esc", ev)


def bombing_vga():
    rng = random.Random(55)
    ev, t = [], 0
    while t < 1200 * FRAME:
        ev.append((t, f"move {rng.randrange(0, 640)} {rng.randrange(250, 345)}"))
        if rng.random() < 0.5:
            ev.append((t + 10, "down left"))
            ev.append((t + 10 + rng.randrange(300, 900), "up left"))
        elif rng.random() < 0.3:
            ev.append((t + 10, "down right"))
            ev.append((t + 10 + rng.randrange(300, 900), "up right"))
        t += rng.randrange(300, 1100)
    ev.append((t + 500, "key esc"))
    write("bombing_vga", 55, "vga", "bombing from low in the band until rockets take all three helicopters", ev)


if __name__ == "__main__":
    esc_vga()
    lost_ega()
    buttons_sweep_vga()
    keys_ega()
    bombing_vga()
