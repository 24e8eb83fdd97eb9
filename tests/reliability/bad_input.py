#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Bad input, one row a case: every bad command line, script or output place stops the program before
anything starts, with one line on stderr that names the option or the file (and the line), nothing on
stdout, exit code 2, no output file left behind, whole or half-written, and every file that was there
before untouched.

    bad_input.py BINARY

Each row also asks for every output the program can write (trace, recording, screenshots) into an empty
directory, unless the row itself is about that option; the directory must still be empty afterwards.
The rows about permissions run as user nobody when this runs as root, since permissions do not bind the
superuser; without setpriv they are skipped, saying so. A row about another user's file needs root to
make that file, and is skipped otherwise.

After the table, the outputs that must work where they are aimed: the trace on standard output (a pipe,
and a file the shell opened), a recording that survives SIGKILL as NAME.part and replays up to its cut, and
/dev/stdout in a mount namespace of its own, where a program that replaced the link would show it.
"""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "py"))
from vrtulnik_test.run_env import headless_env  # noqa: E402
from vrtulnik_test.trace import parse_records as trace_records  # noqa: E402

NOBODY = 65534
OTHER_OWNER = "other owner"
ROW_TIMEOUT = 60


def rows(d):
    """(name, arguments, what stderr must name, runs as: False as is, True as nobody, OTHER_OWNER as nobody
    over a file of root's); d is the scratch directory."""
    s = lambda name: os.path.join(d, "in", name)  # noqa: E731 - the scripts of the rows
    o = lambda name: os.path.join(d, "out", name)  # noqa: E731 - where the outputs would go
    missing = os.path.join(d, "no-such-dir")
    locked = os.path.join(d, "locked")  # a directory nobody may write to
    game = s("game.script")
    verify = s("v.jsonl")  # the trace of game.script
    fifo = os.path.join(d, "fifo", "t.fifo")  # a pipe nobody reads: opening it would wait for ever
    return [
        ("unknown option", ["--bogus"], "'--bogus'", False),
        ("unknown option with a value", ["--speed=3"], "'--speed'", False),
        ("missing value at the end", ["--headless", "--seed"], "--seed", False),
        ("missing value before an option", ["--script", "--headless"], "--script", False),
        ("seed below its range", ["--seed", "-1"], "--seed", False),
        ("seed above its range", ["--seed", "18446744073709551616"], "--seed", False),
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
        # A name reaches the message as one line: control bytes and bidirectional overrides escaped, the
        # player's own letters as they are.
        ("trace named with control bytes", ["--headless", "--trace", missing + "/a\nb\x1b[31m"],
         missing + "/a\\x0ab\\x1b[31m: cannot create", False),
        ("recording named with control bytes", ["--headless", "--record", missing + "/r\rx\udc9b.txt"],
         missing + "/r\\x0dx\\x9b.txt: cannot create", False),
        ("screenshot named with a C1 byte in UTF-8", ["--headless", "--screenshot", missing + "/e\u0085.png"],
         missing + "/e\\xc2\\x85.png: cannot create", False),
        ("shot named with a bidirectional override", ["--headless", "--shot", "2:" + missing + "/\u202egnp.s"],
         missing + "/\\xe2\\x80\\xaegnp.s: cannot create", False),
        ("recording in a missing Czech folder", ["--headless", "--record", d + "/Nahr\u00e1vky/hra.rec"],
         d + "/Nahr\u00e1vky/hra.rec: cannot create", False),
        ("trace onto a directory", ["--headless", "--trace", os.path.join(d, "in")], os.path.join(d, "in") + ": ",
         False),
        ("screenshot onto a directory", ["--headless", "--screenshot", os.path.join(d, "in")],
         os.path.join(d, "in") + ": ", False),
        ("trace not writable", ["--headless", "--trace", locked + "/t.jsonl"], locked + "/t.jsonl: ", True),
        ("recording not writable", ["--headless", "--record", locked + "/r.txt"], locked + "/r.txt: ", True),
        ("screenshot not writable", ["--headless", "--screenshot", locked + "/e.png"], locked + "/e.png: ", True),
        ("shot not writable", ["--headless", "--shot", "1:" + locked + "/s.png"], locked + "/s.png: ", True),
        # Outputs that would clobber what the run reads or writes elsewhere.
        ("script as the trace", ["--headless", "--script", game, "--trace", game],
         f"--script {game} and --trace {game} are the same file", False),
        ("trace verified against itself", ["--headless", "--script", game, "--trace", verify, "--verify", verify],
         f"--verify {verify} and --trace {verify} are the same file", False),
        ("trace and recording one file", ["--headless", "--script", game, "--trace", o("same"), "--record", o("same")],
         f"--trace {o('same')} and --record {o('same')} are the same file", False),
        ("shot and screenshot one file",
         ["--headless", "--script", game, "--shot", "1:" + o("o.png"), "--screenshot", o("o.png")],
         f"--screenshot {o('o.png')} and --shot 1:{o('o.png')} are the same file", False),
        ("two shots one file", ["--headless", "--script", game, "--shot", "1:" + o("o.png"), "--shot", "2:out/./o.png"],
         f"--shot 1:{o('o.png')} and --shot 2:out/./o.png are the same file", False),
        ("trace - and recording /dev/stdout",
         ["--headless", "--script", game, "--trace", "-", "--record", "/dev/stdout"],
         "--trace - and --record /dev/stdout are the same file", False),
        # A pipe as output is opened only once every input and every other output has passed.
        ("pipe as trace, missing trace to verify", ["--headless", "--trace", fifo, "--verify", s("none.jsonl")],
         s("none.jsonl") + ": ", False),
        ("pipe as trace, missing script", ["--headless", "--trace", fifo, "--script", s("none.script")],
         s("none.script") + ": ", False),
        ("pipe as trace, bad recording place", ["--headless", "--trace", fifo, "--record", missing + "/r.txt"],
         missing + "/r.txt: ", False),
        # A file there is replaced only by whom its permissions let write it.
        ("read-only file in a writable folder", ["--headless", "--trace", os.path.join(d, "open", "readonly.jsonl")],
         os.path.join(d, "open", "readonly.jsonl") + ": cannot write: Permission denied", True),
        ("another user's read-only file in a sticky folder",
         ["--headless", "--trace", os.path.join(d, "sticky", "theirs.jsonl")],
         os.path.join(d, "sticky", "theirs.jsonl") + ": cannot write: Permission denied", OTHER_OWNER),
        ("another user's writable file in a sticky folder",
         ["--headless", "--record", os.path.join(d, "sticky", "shared.txt")],
         os.path.join(d, "sticky", "shared.txt") + ": cannot write: Operation not permitted", OTHER_OWNER),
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
    "game.script": b"seed 3\n0 move 300 200\n100 key esc\n",
}


def as_nobody():
    """The command prefix that drops the superuser's rights, [] when not root, None when impossible."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None
    return [setpriv, f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--"]


def prepare(d, binary):
    for sub in ("in", "out", "locked", "open", "sticky", "fifo"):
        os.makedirs(os.path.join(d, sub))
    for name, text in SCRIPTS.items():
        with open(os.path.join(d, "in", name), "wb") as f:
            f.write(text)
    subprocess.run([binary, "--headless", "--script", os.path.join(d, "in", "game.script"), "--trace",
                    os.path.join(d, "in", "v.jsonl")], check=True, capture_output=True, env=headless_env())
    os.mkfifo(os.path.join(d, "fifo", "t.fifo"))
    for name, mode in (("open/readonly.jsonl", 0o444), ("sticky/theirs.jsonl", 0o444), ("sticky/shared.txt", 0o666)):
        with open(os.path.join(d, name), "wb") as f:
            f.write(b"kept\n")
        os.chmod(os.path.join(d, name), mode)
    os.chmod(os.path.join(d, "in", "secret.script"), 0o000)
    os.chmod(os.path.join(d, "locked"), 0o555)
    # Nobody must reach the inputs and the output directory, but not write to "locked".
    for path in (d, os.path.join(d, "in"), os.path.join(d, "out"), os.path.join(d, "open"), os.path.join(d, "fifo")):
        os.chmod(path, 0o777)
    os.chmod(os.path.join(d, "sticky"), 0o1777)
    os.chmod(os.path.join(d, "fifo", "t.fifo"), 0o666)


def rebuild(d, binary):
    """Empties d and prepares it again."""
    for name in os.listdir(d):
        path = os.path.join(d, name)
        if os.path.isdir(path) and not os.path.islink(path):
            os.chmod(path, 0o755)
            shutil.rmtree(path)
        else:
            os.unlink(path)
    prepare(d, binary)


def snapshot(d):
    """Everything under d but the output directory: each entry's type, mode, owner, size, time and contents."""
    seen = {}
    for root, dirs, files in os.walk(d):
        dirs[:] = [x for x in dirs if os.path.join(root, x) != os.path.join(d, "out")]
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            what = (info.st_mode, info.st_uid, info.st_size, info.st_mtime_ns, info.st_ino)
            if os.path.islink(path):
                what += (os.readlink(path),)
            elif os.path.isfile(path) and os.access(path, os.R_OK):
                with open(path, "rb") as f:
                    what += (hashlib.sha256(f.read()).hexdigest(),)
            seen[os.path.relpath(path, d)] = what
    return seen


def outputs_for(args, d):
    """Every output the row does not itself name, aimed at the directory that must stay empty."""
    o = os.path.join(d, "out")
    extra = []
    for option, value in (("--trace", "t.jsonl"), ("--record", "r.txt"), ("--screenshot", "e.png")):
        if not any(a == option or a.startswith(option + "=") for a in args):
            extra += [option, os.path.join(o, value)]
    return extra + ["--shot", "1:" + os.path.join(o, "s1.png")]


def run_table(binary, d):
    """The rows; returns (passed, failed, skipped)."""
    nobody = as_nobody()
    failed = skipped = passed = 0
    env = headless_env()
    for name, args, names, runs_as in rows(d):
        prefix = []
        if runs_as == OTHER_OWNER and os.geteuid() != 0:
            print(f"bad input: SKIP {name}: making another user's file needs root")
            skipped += 1
            continue
        if runs_as:
            if nobody is None:
                print(f"bad input: SKIP {name}: running as root without setpriv, permissions do not bind")
                skipped += 1
                continue
            prefix = nobody
        full = args + outputs_for(args, d)
        before = snapshot(d)
        problems = []
        try:
            proc = subprocess.run(prefix + [binary] + full, capture_output=True, env=env, timeout=ROW_TIMEOUT, cwd=d)
        except subprocess.TimeoutExpired:
            proc = None
            problems.append(f"still running after {ROW_TIMEOUT} s (a pipe opened before the fault was found?)")
        err = proc.stderr.decode(errors="replace") if proc else ""
        if proc:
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
        after = snapshot(d)
        if after != before:
            changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
            problems.append(f"files touched: {changed}")
            # The next rows start from whole inputs again.
            rebuild(d, binary)
        if problems:
            failed += 1
            print(f"bad input: FAIL {name}: {' '.join(full)}")
            for p in problems:
                print(f"    {p}")
            print(f"    stderr: {err!r}")
        else:
            passed += 1
            print(f"bad input: ok   {name}: {err.rstrip()}")
    return passed, failed, skipped


class Skip(Exception):
    """A check that cannot run here, with the reason."""


def whole_trace_problems(text):
    try:
        records = trace_records(text)
    except ValueError as e:
        return [f"not pure JSON Lines: {e}: {text[:200]!r}"]
    events = [r.get("event") for r in records]
    if len(events) < 3 or events[0] != "start" or events[-1] != "exit" or "frame" not in events:
        return [f"not a whole trace: {events[:3]} ... {events[-2:]}"]
    return []


def check_trace_on_stdout(binary, d):
    """--trace - gives pure JSON Lines on a pipe, the console line on stderr; /dev/stdout onto a file the
    shell opened writes at the shell's offset, between what the shell wrote before and after."""
    game = os.path.join(d, "in", "game.script")
    work = tempfile.mkdtemp(dir=d)
    problems = []
    proc = subprocess.run([binary, "--headless", "--script", game, "--trace", "-"], capture_output=True,
                          env=headless_env(), timeout=ROW_TIMEOUT, cwd=work)
    if proc.returncode != 0:
        problems.append(f"--trace -: exit code {proc.returncode}")
    problems += ["--trace -: " + p for p in whole_trace_problems(proc.stdout.decode(errors="replace"))]
    if proc.stderr != b"External graphics driver registered.\n":
        problems.append(f"--trace -: stderr is {proc.stderr[:200]!r}, expected the console line")
    out = os.path.join(work, "out.txt")
    with open(out, "wb") as f:
        f.write(b"before\n")
        f.flush()
        proc = subprocess.run([binary, "--headless", "--script", game, "--trace", "/dev/stdout"], stdout=f,
                              stderr=subprocess.PIPE, env=headless_env(), timeout=ROW_TIMEOUT, cwd=work)
        os.write(f.fileno(), b"after\n")
    with open(out, "rb") as f:
        text = f.read().decode(errors="replace")
    lines = text.splitlines()
    if proc.returncode != 0:
        problems.append(f"--trace /dev/stdout: exit code {proc.returncode}")
    if len(lines) < 2 or lines[0] != "before" or lines[-1] != "after":
        problems.append(f"--trace /dev/stdout: the shell's lines are gone: {text[:80]!r} ... {text[-80:]!r}")
    else:
        problems += ["--trace /dev/stdout: " + p for p in whole_trace_problems("\n".join(lines[1:-1]))]
    if os.listdir(work) != ["out.txt"]:
        problems.append(f"files left: {os.listdir(work)}")
    return problems


def check_recording_survives_sigkill(binary, d):
    """A game killed with SIGKILL leaves its recording as NAME.part, whole frames of it; --allow-cut replays
    it, and its trace is the killed game's, frame for frame, up to the cut."""
    work = tempfile.mkdtemp(dir=d)
    script = os.path.join(work, "long.script")
    # Past x 32767 the helicopter is off the screen, where nothing reaches it: a game that lasts, with an
    # event every 100 ms of game time.
    with open(script, "w") as f:
        f.write("seed 9\n" + "".join(f"{100 * i} move {40000 + i % 100} {i % 480}\n" for i in range(200000)))
    record = os.path.join(work, "rec.txt")
    part = record + ".part"
    proc = subprocess.Popen([binary, "--headless", "--script", script, "--frames", "4294967295", "--record", record],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=headless_env(), cwd=work)
    deadline = time.monotonic() + ROW_TIMEOUT
    while (not os.path.exists(part) or os.path.getsize(part) < 64 * 1024) and time.monotonic() < deadline:
        if proc.poll() is not None:
            return [f"the game ended by itself ({proc.returncode}) before it was killed"]
        time.sleep(0.001)
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    problems = []
    if sorted(os.listdir(work)) != ["long.script", "rec.txt.part"]:
        return [f"after SIGKILL the folder holds {sorted(os.listdir(work))}, expected the part file only"]
    with open(part, "rb") as f:
        cut = f.read()
    if not cut.endswith(b"\n") or cut.count(b"\n") < 100:
        problems.append(f"the part file does not end with whole frames: ...{cut[-60:]!r}")
    refused = subprocess.run([binary, "--headless", "--script", part], capture_output=True, env=headless_env(),
                             timeout=ROW_TIMEOUT)
    if refused.returncode != 2 or b"cut short" not in refused.stderr or part.encode() not in refused.stderr:
        problems.append(f"without --allow-cut: exit {refused.returncode}, stderr {refused.stderr!r}")
    replay = os.path.join(work, "replay.jsonl")
    proc = subprocess.run([binary, "--headless", "--script", part, "--allow-cut", "--trace", replay],
                          capture_output=True, env=headless_env(), timeout=ROW_TIMEOUT)
    if proc.returncode != 0:
        return problems + [f"--allow-cut: exit {proc.returncode}, stderr {proc.stderr!r}"]
    with open(replay) as f:
        replayed = [line for line in f if '"event":"frame"' in line or '"event":"start"' in line]
    frames = len(replayed) - 1
    # The same game again, as far as the replay went.
    full = os.path.join(work, "full.jsonl")
    subprocess.run([binary, "--headless", "--script", script, "--frames", str(frames), "--trace", full],
                   capture_output=True, env=headless_env(), timeout=ROW_TIMEOUT, check=True)
    with open(full) as f:
        original = [line for line in f if '"event":"frame"' in line or '"event":"start"' in line]
    if frames < 100:
        problems.append(f"the replay ran {frames} frames only")
    if replayed != original[:len(replayed)]:
        first = next(i for i, (a, b) in enumerate(zip(replayed, original)) if a != b)
        problems.append(f"the replay differs from the killed game at record {first}")
    return problems + check_cut_recording_kept_aside(binary, work, record, cut)


def check_cut_recording_kept_aside(binary, work, record, cut):
    """The next --record under the name keeps the cut recording: moved to the first free NAME.part.N, one
    line saying where; --info and --allow-cut read it there as any cut recording."""
    part = record + ".part"
    with open(part + ".1", "wb") as f:
        f.write(b"an older cut\n")
    short = os.path.join(work, "short.script")
    with open(short, "w") as f:
        f.write("seed 9\n0 move 300 200\n100 key esc\n")
    again = subprocess.run([binary, "--headless", "--script", short, "--record", record], capture_output=True,
                           env=headless_env(), timeout=ROW_TIMEOUT, cwd=work)
    aside = part + ".2"
    problems = []
    err = again.stderr.decode(errors="replace")
    if again.returncode != 0 or err.count("\n") != 1 or aside not in err:
        problems.append(f"a second --record: exit {again.returncode}, stderr {err!r}, expected one line naming {aside}")
    names = sorted(os.listdir(work))
    if names != sorted(["long.script", "short.script", "rec.txt", "rec.txt.part.1", "rec.txt.part.2", "replay.jsonl",
                        "full.jsonl"]):
        return problems + [f"after a second --record the folder holds {names}"]
    with open(aside, "rb") as f:
        if f.read() != cut:
            problems.append(f"{aside} is not the cut recording")
    with open(part + ".1", "rb") as f:
        if f.read() != b"an older cut\n":
            problems.append("the older cut was written over")
    info = subprocess.run([binary, "--info", aside], capture_output=True, env=headless_env(), timeout=ROW_TIMEOUT)
    if info.returncode != 0 or b"\nend: missing, the recording was cut short" not in info.stdout:
        problems.append(f"--info {aside}: exit {info.returncode}, {info.stdout[-200:]!r} {info.stderr!r}")
    replay = subprocess.run([binary, "--headless", "--script", aside, "--allow-cut", "--frames", "50"],
                            capture_output=True, env=headless_env(), timeout=ROW_TIMEOUT)
    if replay.returncode != 0:
        problems.append(f"--allow-cut {aside}: exit {replay.returncode}, stderr {replay.stderr!r}")
    return problems


def check_dev_stdout_in_a_namespace(binary, d):
    """In a mount namespace of its own with a scratch /dev, --trace /dev/stdout > FILE as root writes FILE
    through the descriptor and leaves the link /dev/stdout a link, and /dev holds nothing new."""
    if os.geteuid() != 0:
        raise Skip("a mount namespace of one's own needs root")
    unshare = shutil.which("unshare")
    if unshare is None:
        raise Skip("unshare is not installed")
    probe = subprocess.run([unshare, "-m", "true"], capture_output=True)
    if probe.returncode != 0:
        raise Skip("this machine does not allow unshare -m: " + probe.stderr.decode(errors="replace").strip())
    scratch = tempfile.mkdtemp(dir=d)
    os.symlink("/proc/self/fd", os.path.join(scratch, "fd"))
    for n, name in enumerate(("stdin", "stdout", "stderr")):
        os.symlink(f"/proc/self/fd/{n}", os.path.join(scratch, name))
    subprocess.run(["cp", "-a", "/dev/null", os.path.join(scratch, "null")], check=True)
    before = sorted(os.listdir(scratch))
    out = os.path.join(d, "ns-out.jsonl")
    game = os.path.join(d, "in", "game.script")
    inner = (f"mount --make-rprivate / && mount --bind '{scratch}' /dev && "
             f"'{binary}' --headless --script '{game}' --trace /dev/stdout > '{out}'")
    proc = subprocess.run([unshare, "-m", "sh", "-c", inner], capture_output=True, env=headless_env(),
                          timeout=ROW_TIMEOUT)
    if proc.returncode != 0 and b"mount" in proc.stderr:
        raise Skip("cannot bind a scratch /dev here: " + proc.stderr.decode(errors="replace").strip())
    problems = []
    if proc.returncode != 0:
        problems.append(f"exit code {proc.returncode}, stderr {proc.stderr!r}")
    if not os.path.islink(os.path.join(scratch, "stdout")):
        problems.append("/dev/stdout is no longer a link")
    if sorted(os.listdir(scratch)) != before:
        problems.append(f"/dev now holds {sorted(os.listdir(scratch))}")
    with open(out, "rb") as f:
        problems += whole_trace_problems(f.read().decode(errors="replace"))
    return problems


CHECKS = [
    ("the trace on standard output", check_trace_on_stdout),
    ("a recording killed with SIGKILL replays up to its cut", check_recording_survives_sigkill),
    ("/dev/stdout in a mount namespace of its own", check_dev_stdout_in_a_namespace),
]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="vrtulnik-bad-input-") as d:
        prepare(d, binary)
        passed, failed, skipped = run_table(binary, d)
        for name, check in CHECKS:
            try:
                problems = check(binary, d)
            except Skip as reason:
                print(f"outputs: SKIP {name}: {reason}")
                skipped += 1
                continue
            if problems:
                failed += 1
                print(f"outputs: FAIL {name}")
                for p in problems:
                    print(f"    {p}")
            else:
                passed += 1
                print(f"outputs: ok   {name}")
    print(f"bad input: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
