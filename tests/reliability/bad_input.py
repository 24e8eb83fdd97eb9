#!/usr/bin/env python3
"""Bad input, one row a case: every bad command line, script or output place stops the program before
anything starts, with one line on stderr that names the option or the file (and the line), nothing on
stdout, exit code 2, and no output file left behind, whole or half-written.

    bad_input.py BINARY

Each row also asks for every output the program can write (trace, recording, screenshots) into an empty
directory, unless the row itself is about that option; the directory must still be empty afterwards.
The rows about permissions run as user nobody when this runs as root, since permissions do not bind the
superuser; without setpriv they are skipped, saying so.
"""
import os
import shutil
import subprocess
import sys
import tempfile

NOBODY = 65534


def rows(d):
    """(name, arguments, what stderr must name, runs as nobody); d is the scratch directory."""
    s = lambda name: os.path.join(d, "in", name)  # noqa: E731 - the scripts of the rows
    o = lambda name: os.path.join(d, "out", name)  # noqa: E731 - where the outputs would go
    missing = os.path.join(d, "no-such-dir")
    locked = os.path.join(d, "locked")  # a directory nobody may write to
    return [
        ("unknown option", ["--bogus"], "'--bogus'", False),
        ("unknown option with a value", ["--speed=3"], "'--speed'", False),
        ("missing value at the end", ["--headless", "--seed"], "--seed", False),
        ("missing value before an option", ["--script", "--headless"], "--script", False),
        ("seed below its range", ["--seed", "-1"], "--seed", False),
        ("seed above its range", ["--seed", "4294967296"], "--seed", False),
        ("frames not a number", ["--frames", "x"], "--frames", False),
        ("frames zero", ["--frames", "0"], "--frames", False),
        ("shot without a file", ["--shot", "5"], "--shot", False),
        ("shot with frame zero", ["--shot", "0:" + o("s.png")], "--shot", False),
        ("scale zero", ["--scale", "0"], "--scale", False),
        ("scale above its range", ["--scale", "17"], "--scale", False),
        ("adapter unknown", ["--adapter", "cga"], "--adapter", False),
        ("option given twice", ["--seed", "1", "--seed", "2"], "--seed", False),
        ("flag with a value", ["--headless=yes"], "--headless", False),
        ("stray argument", ["game.txt"], "'game.txt'", False),
        ("missing script", ["--headless", "--script", s("none.script")], s("none.script") + ": ", False),
        ("unreadable script", ["--headless", "--script", s("secret.script")], s("secret.script") + ": ", True),
        ("directory as a script", ["--headless", "--script", os.path.join(d, "in")], os.path.join(d, "in") + ": ",
         False),
        ("script with a NUL byte", ["--headless", "--script", s("nul.script")], s("nul.script") + ":2: ", False),
        ("overlong line", ["--headless", "--script", s("long.script")], s("long.script") + ":3: ", False),
        ("bad event name", ["--headless", "--script", s("event.script")], s("event.script") + ":2: ", False),
        ("event name in capitals", ["--headless", "--script", s("capitals.script")], s("capitals.script") + ":1: ",
         False),
        ("times going back", ["--headless", "--script", s("back.script")], s("back.script") + ":3: ", False),
        ("time past its range", ["--headless", "--script", s("late.script")], s("late.script") + ":1: ", False),
        ("x past 65535", ["--headless", "--script", s("far_x.script")], s("far_x.script") + ":1: ", False),
        ("y past 65535", ["--headless", "--script", s("far_y.script")], s("far_y.script") + ":2: ", False),
        ("key name that does not exist", ["--headless", "--script", s("key.script")], s("key.script") + ":2: ", False),
        ("raw key out of range", ["--headless", "--script", s("char.script")], s("char.script") + ":1: ", False),
        ("header after an event", ["--headless", "--script", s("header.script")], s("header.script") + ":2: ", False),
        ("seed differing from the script's", ["--headless", "--script", s("seeded.script"), "--seed", "5"],
         s("seeded.script"), False),
        ("missing trace to verify", ["--headless", "--verify", s("none.jsonl")], s("none.jsonl") + ": ", False),
        ("trace in a missing directory", ["--headless", "--trace", missing + "/t.jsonl"], missing + "/t.jsonl: ", False),
        ("recording in a missing directory", ["--headless", "--record", missing + "/r.txt"], missing + "/r.txt: ",
         False),
        ("screenshot in a missing directory", ["--headless", "--screenshot", missing + "/e.png"], missing + "/e.png: ",
         False),
        ("shot in a missing directory", ["--headless", "--shot", "2:" + missing + "/s.png"], missing + "/s.png: ",
         False),
        ("trace onto a directory", ["--headless", "--trace", os.path.join(d, "in")], os.path.join(d, "in") + ": ",
         False),
        ("screenshot onto a directory", ["--headless", "--screenshot", os.path.join(d, "in")],
         os.path.join(d, "in") + ": ", False),
        ("trace not writable", ["--headless", "--trace", locked + "/t.jsonl"], locked + "/t.jsonl: ", True),
        ("recording not writable", ["--headless", "--record", locked + "/r.txt"], locked + "/r.txt: ", True),
        ("screenshot not writable", ["--headless", "--screenshot", locked + "/e.png"], locked + "/e.png: ", True),
        ("shot not writable", ["--headless", "--shot", "1:" + locked + "/s.png"], locked + "/s.png: ", True),
    ]


SCRIPTS = {
    "nul.script": b"0 move 1 2\n10 key \0\n",
    "long.script": b"seed 1\n0 move 1 2\n# " + b"x" * 5000 + b"\n",
    "event.script": b"0 move 1 2\n10 jump 3\n",
    "capitals.script": b"0 MOVE 1 2\n",
    "back.script": b"0 move 1 2\n500 down left\n499 up left\n",
    "late.script": b"9223372036854775808 move 1 2\n",
    "far_x.script": b"0 move 65536 2\n",
    "far_y.script": b"0 move 1 2\n5 move 1 99999999999999999999\n",
    "key.script": b"0 key a\n10 key escape\n",
    "char.script": b"0 key char 256\n",
    "header.script": b"0 move 1 2\nseed 4\n",
    "seeded.script": b"seed 4\n0 move 1 2\n",
    "secret.script": b"0 move 1 2\n",
}


def as_nobody():
    """The command prefix that drops the superuser's rights, [] when not root, None when impossible."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None
    return [setpriv, f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--"]


def prepare(d):
    os.makedirs(os.path.join(d, "in"))
    os.makedirs(os.path.join(d, "out"))
    os.makedirs(os.path.join(d, "locked"))
    for name, text in SCRIPTS.items():
        with open(os.path.join(d, "in", name), "wb") as f:
            f.write(text)
    os.chmod(os.path.join(d, "in", "secret.script"), 0o000)
    os.chmod(os.path.join(d, "locked"), 0o555)
    # Nobody must reach the inputs and the output directory, but not write to "locked".
    for path in (d, os.path.join(d, "in"), os.path.join(d, "out")):
        os.chmod(path, 0o777)


def outputs_for(args, d):
    """Every output the row does not itself name, aimed at the directory that must stay empty."""
    o = os.path.join(d, "out")
    extra = []
    for option, value in (("--trace", "t.jsonl"), ("--record", "r.txt"), ("--screenshot", "e.png")):
        if not any(a == option or a.startswith(option + "=") for a in args):
            extra += [option, os.path.join(o, value)]
    return extra + ["--shot", "1:" + os.path.join(o, "s1.png")]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    nobody = as_nobody()
    failed = skipped = passed = 0
    with tempfile.TemporaryDirectory(prefix="vrtulnik-bad-input-") as d:
        prepare(d)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for name, args, names, needs_nobody in rows(d):
            prefix = []
            if needs_nobody:
                if nobody is None:
                    print(f"bad input: SKIP {name}: running as root without setpriv, permissions do not bind")
                    skipped += 1
                    continue
                prefix = nobody
            full = args + outputs_for(args, d)
            proc = subprocess.run(prefix + [binary] + full, capture_output=True, env=env, timeout=120, cwd=d)
            err = proc.stderr.decode(errors="replace")
            problems = []
            if proc.returncode != 2:
                problems.append(f"exit code {proc.returncode}, expected 2")
            if proc.stdout:
                problems.append(f"stdout is not empty: {proc.stdout[:200]!r}")
            if err.count("\n") != 1 or not err.endswith("\n"):
                problems.append("stderr is not exactly one line")
            if names not in err:
                problems.append(f"stderr does not name {names!r}")
            if not err.startswith("vrtulnik: "):
                problems.append("stderr does not start with the program's name")
            left = sorted(os.listdir(os.path.join(d, "out")))
            if left:
                problems.append(f"files left behind: {left}")
                for f in left:
                    os.unlink(os.path.join(d, "out", f))
            if problems:
                failed += 1
                print(f"bad input: FAIL {name}: {' '.join(full)}")
                for p in problems:
                    print(f"    {p}")
                print(f"    stderr: {err!r}")
            else:
                passed += 1
                print(f"bad input: ok   {name}: {err.rstrip()}")
    print(f"bad input: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
