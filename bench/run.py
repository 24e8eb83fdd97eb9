#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs every benchmark of the game and prints one table: figure, goal, measured, how measured.

    bench/run.py [--release DIR] [--count DIR] [--windows DIR] [--doc docs/performance.md] [--quick]
                 [--only headless|footprint|clips|verify|seeks|scores|window|browser|windows]

--release is a Release build with the benchmarks (build-release/), --count the same sources built with
VRTULNIK_COUNT_PIXELS=ON (build-bench-count/). --doc rewrites the table and the machine in that file.
--quick shortens the window run and the repeats (for trying the harness, not for the figures).
--only runs one group; scores is the hall of fame shown the first time and again from its verdicts; clips is
the part of headless that measures the GIF clips alone; verify is the part
of headless that measures the replays of kept games (--check, --verify-all); footprint is the
part of headless that needs neither valgrind nor the counting build: the libraries a headless run loads, its start-up and its peak memory. --windows is the Windows build
(build-windows/, with `make windows-package`): its rows (the packages' sizes, the start-up under Wine) are
measured when it holds vrtulnik.exe.
"""
import argparse
import datetime
import gzip
import os
import pathlib
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support" / "py"))
sys.path.insert(0, str(ROOT / "bench"))
import busy_game  # noqa: E402

WINDOW_SECONDS = 30
HEADLESS_FRAMES = busy_game.FRAMES
# The clip row: a game of GIF_MINUTES minutes of game time is a GIF in at most GIF_GOAL_S seconds.
GIF_MINUTES = 5
GIF_GOAL_S = 10


class Row:
    def __init__(self, figure, goal, measured, how, met):
        self.figure, self.goal, self.measured, self.how, self.met = figure, goal, measured, how, met


def wall(cmd, repeats, env=None):
    """The best wall time of several runs, in seconds (the least disturbed one)."""
    best = None
    for _ in range(repeats):
        t0 = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    return best


def time_v(cmd, env=None):
    """Runs cmd under /usr/bin/time -v; its fields as a dict."""
    r = subprocess.run(["/usr/bin/time", "-v", *cmd], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                       env=env)
    if r.returncode != 0:
        raise RuntimeError(f"{cmd[0]} failed: {r.stderr[-500:]}")
    fields = {}
    for line in r.stderr.splitlines():
        if ":" in line:
            k, _, v = line.strip().rpartition(": ")
            fields[k] = v
    return fields


def elapsed_seconds(text):
    parts = [float(p) for p in text.split(":")]
    s = 0.0
    for p in parts:
        s = s * 60 + p
    return s


def percentile(values, p):
    v = sorted(values)
    if not v:
        return float("nan")
    k = (len(v) - 1) * p / 100
    lo = int(k)
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (k - lo)


def read_timing(path):
    pauses, presents = [], []
    if not path.exists():
        return pauses, presents
    for line in path.read_text().splitlines():
        kind, begin, end, value = line.split()
        (pauses if kind == "pause" else presents).append((int(begin), int(end), int(value)))
    return pauses, presents


# --- the hall of fame -----------------------------------------------------------------------------------

SCORES_GAMES = 1000
SCORES_SEEDS = 5
SCORES_GAME_S = 180


def kept_game_script(seed, seconds):
    """A game of at most seconds of game time: the pointer wandering with both buttons held, Esc at the end
    and a key for the report, so that the recording is of a finished game."""
    rng = random.Random(seed)
    lines = [f"seed {seed}", "adapter vga", "0 down left", "0 down right"]
    t = 0
    while t < seconds * 1000:
        lines.append(f"{t} move {rng.randrange(20, 620)} {rng.randrange(60, 400)}")
        t += 55
    lines += [f"{t} key esc", f"{t + 1000} key space"]
    return "\n".join(lines) + "\n"


def kept_games_folder(release, tmp, games, seeds, seconds):
    """A state folder whose games/ holds games recordings, copies of a few real ones played with different
    seeds, each copy's date line its own so that every file has its own hash; the XDG_STATE_HOME to use."""
    state = tmp / "scores-state"
    folder = state / "vrtulnik" / "games"
    folder.mkdir(parents=True)
    recordings = []
    for seed in range(1, seeds + 1):
        script = tmp / f"kept-{seed}.script"
        script.write_text(kept_game_script(seed, seconds))
        out = tmp / f"kept-{seed}.txt"
        subprocess.run([str(release / "vrtulnik"), "--headless", "--script", str(script), "--record", str(out)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        recordings.append(out.read_text().splitlines(keepends=True))
    base = datetime.datetime(2026, 1, 1)
    for n in range(games):
        when = base + datetime.timedelta(minutes=n)
        lines = [f"# date: {when:%Y-%m-%dT%H:%M:%S}Z\n" if line.startswith("# date:") else line
                 for line in recordings[n % seeds]]
        (folder / f"{when:%Y-%m-%d_%H-%M-%S}.txt").write_text("".join(lines))
    return state


def scores_rows(release, tmp, repeats):
    state = kept_games_folder(release, tmp, SCORES_GAMES, SCORES_SEEDS, SCORES_GAME_S)
    env = dict(os.environ, XDG_STATE_HOME=str(state), HOME=str(tmp), LANG="C")
    cmd = [str(release / "vrtulnik"), "--scores"]
    firsts, seconds = [], []
    for _ in range(repeats):
        (state / "vrtulnik" / "verdicts").unlink(missing_ok=True)
        t0 = time.perf_counter()
        first = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env)
        firsts.append(time.perf_counter() - t0)
        t0 = time.perf_counter()
        second = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env)
        seconds.append(time.perf_counter() - t0)
        if first.stdout != second.stdout or "\n10. " not in first.stdout:
            raise RuntimeError("the two showings differ, or the table is not full:\n" + first.stdout + second.stdout)
    t_first, t_second = min(firsts), min(seconds)
    ratio = t_second / t_first
    return [Row("hall of fame from the cache", "the second showing <= 1/10 of the first",
                f"{ratio:.3f} of it ({t_second * 1000:.0f} ms against {t_first * 1000:.0f} ms)",
                f"`vrtulnik --scores` over {SCORES_GAMES:,} kept games ({SCORES_SEEDS} real recordings of "
                f"{SCORES_GAME_S} s of game played with different seeds, each copied with its own date line), "
                f"the first showing with no verdicts kept against the second, whole runs, best of {repeats} each",
                ratio <= 0.1)]


# --- headless -------------------------------------------------------------------------------------------

def headless_rows(release, count, tmp, repeats, pairs):
    binary = str(release / "vrtulnik")
    script = tmp / "busy.script"
    script.write_text(busy_game.script_text(busy_game.DETOURS))
    game = ["--headless", "--script", str(script), "--frames", str(HEADLESS_FRAMES)]
    rows = []

    t_plain = wall([binary, *game], repeats)
    fps = HEADLESS_FRAMES / t_plain
    rows.append(Row("headless speed", ">= 100,000 frames/s", f"{fps:,.0f} frames/s",
                    f"{HEADLESS_FRAMES:,}-frame busy game (bench/busy_game.py), no trace, one process on one thread, "
                    f"whole run timed, best of {repeats}",
                    fps >= 100_000))

    ipp = instructions_per_pixel(binary, count, game, tmp)
    if ipp is None:
        rows.append(Row("instructions per pixel", "<= 8", "not measured (no valgrind or no counting build)",
                        "callgrind, pixel counter", False))
    else:
        ir, pixels, per = ipp
        rows.append(Row("instructions per pixel", "<= 8", f"{per:.2f} ({ir / HEADLESS_FRAMES:,.0f} instr., "
                        f"{pixels / (HEADLESS_FRAMES - 1):,.0f} pixels a frame)",
                        "callgrind Ir inside Hra::RunFrame / pixel writes counted by the VRTULNIK_COUNT_PIXELS build",
                        per <= 8))

    trace = tmp / "busy.jsonl"
    t_trace = wall([binary, *game, "--trace", str(trace)], repeats)
    ratio = t_trace / t_plain
    rows.append(Row("trace cost", "<= 2.0x the frame time", f"{ratio:.2f}x ({HEADLESS_FRAMES / t_trace:,.0f} frames/s)",
                    "the same game with --trace FILE, best of each", ratio <= 2.0))

    # A clip is made as fast as the game runs headless: five minutes of game time, written as a GIF at scale 1.
    clip_frames = min(HEADLESS_FRAMES, GIF_MINUTES * 60_000 // 275)
    clip = tmp / "busy.gif"
    t_gif = wall([binary, "--headless", "--script", str(script), "--frames", str(clip_frames), "--gif", str(clip)],
                 repeats)
    rows.append(Row("GIF clip, headless", f"{GIF_MINUTES} min of game in <= {GIF_GOAL_S} s",
                    f"{t_gif:.2f} s for {clip_frames * 275 / 60_000:.1f} min ({clip.stat().st_size / 1e6:.1f} MB)",
                    f"the busy game's first {clip_frames:,} frames with --gif FILE, whole run timed, best of {repeats}",
                    t_gif <= GIF_GOAL_S))

    rows += clip_rows(release, tmp, script, repeats, t_plain)
    rows += verify_rows(release, tmp, script, repeats)
    rows += footprint_rows(release, tmp, script, repeats, pairs)
    return rows


# What proving a kept game costs: --check of a long recording against the same recording played headless
# without a trace, and --verify-all of a folder of games against replaying them one after another.

CHECK_GOAL = 1.10
VERIFY_GAMES = 60
VERIFY_FRAMES = 3000


def best_alternately(a, b, repeats):
    """The best wall times of two commands run one after the other, repeats times, in seconds."""
    best_a = best_b = None
    for _ in range(repeats):
        t_a, t_b = wall(a, 1), wall(b, 1)
        best_a = t_a if best_a is None else min(best_a, t_a)
        best_b = t_b if best_b is None else min(best_b, t_b)
    return best_a, best_b


def verify_rows(release, tmp, script, repeats):
    binary = str(release / "vrtulnik")
    record = tmp / "busy.rec"
    subprocess.run([binary, "--headless", "--script", str(script), "--frames", str(HEADLESS_FRAMES), "--record",
                    str(record)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Run alternately, so that a machine busy with something else weighs on both alike.
    t_plain, t_check = best_alternately([binary, "--headless", "--script", str(record)],
                                        [binary, "--check", str(record)], 3 * repeats)
    ratio = t_check / t_plain
    rows = [Row("--check cost", f"<= {CHECK_GOAL:.2f}x --headless --script", f"{ratio:.2f}x ({t_check * 1000:.0f} ms "
                f"against {t_plain * 1000:.0f} ms)",
                f"the {HEADLESS_FRAMES:,}-frame busy game's recording (--record), --check FILE against --headless "
                f"--script FILE without a trace, whole runs alternately, best of {3 * repeats} each", ratio <= CHECK_GOAL)]

    # A folder of games as the kept folder holds them: the busy game's first frames, each its own file.
    folder = tmp / "kept"
    folder.mkdir()
    short = tmp / "short.rec"
    subprocess.run([binary, "--headless", "--script", str(script), "--frames", str(VERIFY_FRAMES), "--record",
                    str(short)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for i in range(VERIFY_GAMES):
        shutil.copy(short, folder / f"game-{i:03}.rec")
    t_one, t_all = best_alternately([binary, "--headless", "--script", str(short)],
                                    [binary, "--verify-all", str(folder)], 3 * repeats)
    cores = min(os.cpu_count() or 1, VERIFY_GAMES)
    ideal = VERIFY_GAMES * t_one / cores
    rows.append(Row("--verify-all over the cores", "<= 2x the headless replays' time / the cores",
                    f"{t_all / ideal:.2f}x ({t_all * 1000:.0f} ms for {VERIFY_GAMES} games; one replayed headless "
                    f"{t_one * 1000:.1f} ms, {cores} cores)",
                    f"{VERIFY_GAMES} recordings of the busy game's first {VERIFY_FRAMES:,} frames, --verify-all DIR "
                    f"against {VERIFY_GAMES} runs of --headless --script FILE divided by the cores, alternately, "
                    f"best of {3 * repeats} each",
                    t_all <= 2 * ideal))
    return rows


# What a clip costs beside the game: the whole busy game with --gif against it without, the encoder's share
# of that, and the cost at the larger scales against their pixels.

CLIP_GOAL = 100
SCALE_FRAMES = 1000


def clip_rows(release, tmp, script, repeats, t_plain=None):
    binary = str(release / "vrtulnik")
    game = [binary, "--headless", "--script", str(script), "--frames", str(HEADLESS_FRAMES)]
    if t_plain is None:
        t_plain = wall(game, repeats)
    t_gif = wall([*game, "--gif", str(tmp / "cost.gif")], repeats)
    ratio = t_gif / t_plain
    share = encoder_share(binary, script, tmp)
    share_text = "encoder's share not measured (no valgrind)" if share is None else \
        f"{share * 100:.0f} % of its instructions in the GIF encoder"
    rows = [Row("GIF clip cost", f"<= {CLIP_GOAL}x the run without it",
                f"{ratio:.0f}x ({t_gif:.2f} s against {t_plain:.3f} s; {share_text})",
                f"the {HEADLESS_FRAMES:,}-frame busy game with --gif FILE at scale 1 against it without, whole runs, "
                f"best of {repeats} each; the share: callgrind Ir inside GifWriter::Put of {SCALE_FRAMES:,} frames "
                "over the run's", ratio <= CLIP_GOAL)]
    short = [binary, "--headless", "--script", str(script), "--frames", str(SCALE_FRAMES)]
    base = wall(short, repeats)
    costs = {}
    for scale in (1, 2, 4, 8):
        costs[scale] = wall([*short, "--gif", str(tmp / "scale.gif"), "--gif-scale", str(scale)], repeats) - base
    per_pixel = {scale: costs[scale] / (scale * scale) / costs[1] for scale in (2, 4, 8)}
    rows.append(Row("GIF clip at larger scales", "cost per pixel at scale 2, 4 and 8 <= scale 1's",
                    ", ".join(f"scale {s}: {costs[s]:.2f} s, {per_pixel[s]:.2f} of scale 1's a pixel" for s in (2, 4, 8))
                    + f" (scale 1: {costs[1]:.2f} s)",
                    f"the busy game's first {SCALE_FRAMES:,} frames with --gif-scale N, less the run without a clip, "
                    f"best of {repeats}", max(per_pixel.values()) <= 1.0))
    return rows


def encoder_share(binary, script, tmp):
    """The share of a clip's instructions spent in the GIF encoder (its LZW included), by callgrind."""
    if shutil.which("valgrind") is None:
        return None
    run = [binary, "--headless", "--script", str(script), "--frames", str(SCALE_FRAMES), "--gif", str(tmp / "share.gif")]
    totals = []
    for toggle in ([], ["--toggle-collect=*GifWriter::Put*"]):
        out = tmp / "clip.callgrind"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *toggle, "--dump-instr=no",
                        "--compress-strings=no", *run], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        for line in out.read_text().splitlines():
            if line.startswith("summary:") or line.startswith("totals:"):
                ir = int(line.split()[1])
        totals.append(ir)
    return totals[1] / totals[0]


# What a headless run costs the machine besides its frames: the libraries it loads, its start-up against
# a trivial program's, its peak memory.

STARTUP_PAIRS = 200
MEMORY_FRAMES = 3000
WINDOW_LIBRARIES = ("libSDL2", "vrtulnik-window.so")


def trivial_program(release, tmp):
    """A hello-world built here with the build's own C++ compiler at -O2: what any C++ program costs."""
    compiler = "g++"
    cache = release / "CMakeCache.txt"
    if cache.exists():
        m = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.+)$", cache.read_text(), re.M)
        if m:
            compiler = m.group(1).strip()
    source = tmp / "hello.cpp"
    source.write_text('#include <iostream>\n\nint main() {\n    std::cout << "Hello, world!\\n";\n}\n')
    exe = tmp / "hello"
    subprocess.run([compiler, "-O2", "-o", str(exe), str(source)], check=True)
    return exe


def spawn_ns(cmd):
    """Exec to exit of cmd in nanoseconds, its output thrown away (posix_spawn: little of the harness counts)."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
        t0 = time.perf_counter_ns()
        pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        t = time.perf_counter_ns() - t0
    finally:
        os.close(devnull)
    if status != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed ({status})")
    return t


def paired_medians(a, b, pairs):
    """Medians of a's and b's times over pairs run alternately (a b, b a, ...), so that the machine's load
    falls on both alike; a few pairs first warm the caches."""
    ta, tb = [], []
    for _ in range(5):
        spawn_ns(a)
        spawn_ns(b)
    for i in range(pairs):
        if i % 2:
            tb.append(spawn_ns(b))
            ta.append(spawn_ns(a))
        else:
            ta.append(spawn_ns(a))
            tb.append(spawn_ns(b))
    return statistics.median(ta), statistics.median(tb)


def loaded_objects(cmd, tmp):
    """Every shared object the dynamic loader maps for cmd, at start or later by dlopen (LD_DEBUG=files)."""
    log = tmp / "ld-debug"
    for old in tmp.glob("ld-debug.*"):
        old.unlink()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, LD_DEBUG="files", LD_DEBUG_OUTPUT=str(log)))
    names = []
    for f in tmp.glob("ld-debug.*"):
        for m in re.finditer(r"\bfile=(\S+) \[\d+\];\s+(?:needed by|dynamically loaded by)", f.read_text()):
            if m.group(1) not in names:
                names.append(m.group(1))
    return names


def peak_rss_kb(cmd, repeats):
    """The median of several runs' "Maximum resident set size" (/usr/bin/time -v), in KB."""
    return statistics.median(int(time_v(cmd)["Maximum resident set size (kbytes)"]) for _ in range(repeats))


def footprint_rows(release, tmp, script, repeats, pairs):
    binary = str(release / "vrtulnik")
    busy = [binary, "--headless", "--script", str(script), "--frames", str(MEMORY_FRAMES)]
    rows = []

    loaded = loaded_objects(busy, tmp)
    window = [n for n in loaded if any(w in n for w in WINDOW_LIBRARIES)]
    short = ", ".join(pathlib.Path(n).name.split(".so")[0] for n in loaded)
    if not any(pathlib.Path(n).name.startswith("libc.so") for n in loaded):
        # No libc in the log: the loader wrote nothing (LD_DEBUG ignored), so nothing was checked.
        rows.append(Row("a headless run loads no SDL", "no libSDL2, no vrtulnik-window.so",
                        "not measured (LD_DEBUG=files wrote no log)", "", False))
    else:
        rows.append(Row("a headless run loads no SDL", "no libSDL2, no vrtulnik-window.so",
                        f"loaded {', '.join(window)}" if window else f"none of them ({len(loaded)} libraries: {short})",
                        f"LD_DEBUG=files on the {MEMORY_FRAMES:,}-frame busy game: every object the loader maps, "
                        "at start or by dlopen", not window))

    hello = trivial_program(release, tmp)
    one = [binary, "--headless", "--frames", "1", "--seed", "1"]
    t_hello, t_one = paired_medians([str(hello)], one, pairs)
    ratio = t_one / t_hello
    rows.append(Row("start-up, headless", "<= 2.5x a trivial C++ program's",
                    f"{ratio:.2f}x ({t_one / 1e6:.2f} ms against {t_hello / 1e6:.2f} ms)",
                    "exec to exit of `vrtulnik --headless --frames 1 --seed 1` and of a hello-world (std::cout) that "
                    f"the bench builds with the build's g++ -O2, {pairs} pairs run alternately, ratio of the medians",
                    ratio <= 2.5))

    rss = peak_rss_kb(busy, repeats)
    rss_hello = peak_rss_kb([str(hello)], repeats)
    rows.append(Row("memory, headless", "<= 5 MB peak RSS", f"{rss / 1024:.1f} MB (the hello-world: "
                    f"{rss_hello / 1024:.1f} MB)",
                    f"/usr/bin/time -v \"Maximum resident set size\" of the busy game's script with --frames "
                    f"{MEMORY_FRAMES:,}, median of {repeats}", rss <= 5 * 1024))
    return rows


def instructions_per_pixel(binary, count, game, tmp):
    counted = count / "vrtulnik"
    if shutil.which("valgrind") is None or not counted.exists():
        return None
    out = tmp / "callgrind.out"
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--toggle-collect=*Hra::RunFrame*",
                    "--dump-instr=no", "--compress-strings=no", binary, *game],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ir = None
    for line in out.read_text().splitlines():
        if line.startswith("summary:") or line.startswith("totals:"):
            ir = int(line.split()[1])
    pixels = {}
    for frames in (HEADLESS_FRAMES, 1):
        f = tmp / f"pixels{frames}"
        args = [a if a != str(HEADLESS_FRAMES) else str(frames) for a in game]
        subprocess.run([str(counted), *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, VRTULNIK_PIXELS=str(f)))
        pixels[frames] = int(f.read_text().split()[1])
    # The start-up's clear screen and the report are written in both runs; their difference is the frames'.
    frame_pixels = pixels[HEADLESS_FRAMES] - pixels[1]
    per_frame_ir = ir * (HEADLESS_FRAMES - 1) / HEADLESS_FRAMES
    return ir, frame_pixels, per_frame_ir / frame_pixels


def micro_rows(release):
    """The Google Benchmark programs, summed up: what a figure and a present cost the program itself."""
    import json
    rows = []
    wanted = {
        "bench_primitives": ("drawing, per call", "BM_FigureSprite/", "BM_LineShort", "BM_OutTextXY48"),
        "bench_present": ("present work, per call", "BM_FindChangedTiles", "BM_PaintTileAtScale2"),
    }
    for program, (figure, *names) in wanted.items():
        exe = release / "bench" / program
        if not exe.exists():
            rows.append(Row(figure, "(no goal)", "not measured (built without Google Benchmark)", program, None))
            continue
        r = subprocess.run([str(exe), "--benchmark_format=json", "--benchmark_min_time=0.2"], capture_output=True,
                           text=True, check=True)
        parts = []
        for b in json.loads(r.stdout)["benchmarks"]:
            if any(b["name"].startswith(n) for n in names) and not b["name"].endswith("/1"):
                label = b.get("label") or b["name"].removeprefix("BM_")
                parts.append(f"{label} {b['real_time']:.0f} {b['time_unit']}")
        rows.append(Row(figure, "(no goal: for profiling)", ", ".join(parts), f"bench/{program}.cpp (Google Benchmark)",
                        None))
    return rows


def seek_rows(release, tmp):
    """A playback's seek back in an hour's recording against one in a minute's, and what the kept frame ends
    hold for the hour (bench/bench_seek.cpp)."""
    import json
    exe = release / "bench" / "bench_seek"
    if not exe.exists():
        return [Row("seek back, an hour against a minute", "<= 2x", "not measured (built without Google Benchmark)",
                    "bench/bench_seek.cpp", None)]
    script = tmp / "busy.script"
    script.write_text(busy_game.script_text(busy_game.DETOURS))
    env = dict(os.environ, VRTULNIK_BENCH_SCRIPT=str(script))
    r = subprocess.run([str(exe), "--benchmark_format=json"], capture_output=True, text=True, check=True, env=env)
    runs = {}
    for b in json.loads(r.stdout)["benchmarks"]:
        minutes, keep = (int(v) for v in b["name"].split("/")[1:3])
        runs[minutes, keep] = b
    ms = {k: b["real_time"] for k, b in runs.items()}
    ratio = ms[60, 1] / ms[1, 1]
    before = ms[60, 0] / ms[1, 0]
    hour = runs[60, 1]
    mb = hour["kept_bytes"] / 1e6
    heap = (hour["heap_bytes"] - runs[60, 0]["heap_bytes"]) / 1e6
    how = ("the busy game cut at 1 and 60 minutes, played on the play engine on a clock that stands until it "
           "waits, four seeks back by 10 s from 5 s before its end, each from the key to the landing, mean of 3 runs")
    return [
        Row("seek back, an hour's recording against a minute's", "<= 2x",
            f"{ratio:.2f}x ({ms[60, 1]:.3f} ms against {ms[1, 1]:.3f} ms; run again from the start instead: "
            f"{ms[60, 0]:.1f} ms against {ms[1, 0]:.2f} ms, {before:.0f}x)", how, ratio <= 2),
        Row("state kept for an hour of playback", "a few MB (<= 4 MB)",
            f"{mb:.2f} MB counted in {hour['kept']:.0f} frame ends (one every 10 s of game time); "
            f"{heap:.2f} MB more of the heap than without them", "the same hour's run: the store's count, and "
            "glibc's mallinfo2 allocated bytes at its end less those of the run that keeps nothing", heap <= 4),
    ]


# --- window ---------------------------------------------------------------------------------------------

def window_script(seconds):
    """The busy game's events for the first `seconds` of game time, then a quit."""
    end = seconds * 1000
    lines = [f"seed {busy_game.SEED}", "adapter vga"]
    lines += [f"{t} {e}" for t, e in busy_game.events(busy_game.DETOURS) if t < end]
    lines.append(f"{end} quit")
    return "\n".join(lines) + "\n"


def move_pointer(x, window, stop):
    """Keeps the OS pointer moving over the window, as a player's hand does."""
    i = 0
    while not stop.is_set():
        x.xdotool("mousemove", "--window", window, 40 + (i * 37) % 1200, 40 + (i * 23) % 880, check=False)
        i += 1
        time.sleep(0.01)


def game_window(x, timeout=30):
    """The game's window on the session's display (by its title; the game runs under /usr/bin/time)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = x.xdotool("search", "--name", "^Vrtulnik", check=False).split()
        if found:
            return int(found[0])
        time.sleep(0.1)
    raise RuntimeError("no game window appeared")


def window_rows(release, tmp, seconds, starts):
    from vrtulnik_test.xserver import XServer
    binary = str(release / "vrtulnik")
    script = tmp / "window.script"
    script.write_text(window_script(seconds))
    timing = tmp / "window.timing"
    rows = []
    with XServer() as x:
        env = dict(x.env, VRTULNIK_TIMING=str(timing))
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%e %U %S %M", "-o", str(tmp / "window.time"), binary,
                                 "--scale", "2", "--script", str(script)], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        stop = threading.Event()
        mover = None
        try:
            window = game_window(x)
            mover = threading.Thread(target=move_pointer, args=(x, window, stop), daemon=True)
            mover.start()
            # The playback keeps its last picture until a key: one is pressed, again and again, once the
            # title says it has reached its end ("x" is none of the playback's keys).
            deadline = time.time() + seconds + 60
            while proc.poll() is None and time.time() < deadline:
                title = x.xdotool("getwindowname", window, check=False)
                at = re.search(r"prehravani (\S+) / (\S+),", title)
                if at and at.group(1) == at.group(2):
                    x.xdotool("key", "--clearmodifiers", "x", check=False)
                time.sleep(0.2)
            _, err = proc.communicate(timeout=60)
        finally:
            stop.set()
            if proc.poll() is None:
                proc.kill()
            if mover:
                mover.join()
        if proc.returncode != 0:
            raise RuntimeError(f"the window game ended with {proc.returncode}: {err[-500:]}")
        wall_s, user, system, rss = (tmp / "window.time").read_text().split()[-4:]
        cpu = (float(user) + float(system)) / float(wall_s)
        pauses, presents = read_timing(timing)
        play = [p for p in pauses if p[2] == 55]
        overshoot = [(e - b) / 1e6 - 55 for b, e, _ in play]
        latency = [(e - b) / 1e6 for b, e, _ in presents]

        rows.append(Row("CPU while playing in a window", "<= 2 % of one core", f"{cpu * 100:.1f} %",
                        f"busy game played back at scale 2 under Xvfb+openbox for {seconds} s, pointer moving: "
                        "(user + sys) / wall of /usr/bin/time", cpu <= 0.02))
        mean = statistics.fmean(overshoot) if overshoot else float("nan")
        p99 = percentile(overshoot, 99)
        rows.append(Row("pause precision", "Delay(55) overshoot mean <= 0.1 ms, p99 <= 0.5 ms",
                        f"mean {mean:.3f} ms, p99 {p99:.3f} ms ({len(overshoot)} pauses)",
                        "the same run, VRTULNIK_TIMING: each pause against the steady clock", mean <= 0.1 and p99 <= 0.5))
        med = statistics.median(latency) if latency else float("nan")
        rows.append(Row("drawing to screen", "median <= 1 ms", f"median {med:.3f} ms, p99 {percentile(latency, 99):.3f} ms",
                        "the same run: from the present's call after the last drawing to its return", med <= 1.0))

        first = []
        for i in range(starts):
            log = tmp / f"start{i}.timing"
            t0 = time.monotonic_ns()
            subprocess.run([binary, "--scale", "2", "--frames", "1", "--seed", "1"], env=dict(x.env, VRTULNIK_TIMING=str(log)),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            _, pres = read_timing(log)
            if pres:
                first.append((pres[0][1] - t0) / 1e6)
        med_first = statistics.median(first) if first else float("nan")
        rows.append(Row("start-up, window", "<= 150 ms", f"{med_first:.0f} ms",
                        f"exec to the return of the first present under Xvfb, median of {len(first)}", med_first <= 150))
        rows.append(Row("memory, window", "<= 80 MB peak RSS", f"{int(rss) / 1024:.1f} MB",
                        "/usr/bin/time, the window run above", int(rss) <= 80 * 1024))
    return rows


# --- browser --------------------------------------------------------------------------------------------

def browser_rows(tmp, seconds):
    web = ROOT / "build-web" / "site"
    wasm, js = web / "vrtulnik.wasm", web / "vrtulnik.js"
    playwright = ROOT / "tests" / "web" / "node_modules" / "playwright-core"
    if not wasm.exists() or not js.exists():
        return [Row("browser", ".wasm + .js <= 100 KB gzipped; first frame <= 300 ms; overshoot mean <= 1 ms",
                    "not measured (no browser build yet)", "make web, then bench/web_bench.mjs", False)]
    size = sum(len(gzip.compress(f.read_bytes(), 9)) for f in (wasm, js))
    rows = [Row("browser size", "<= 100 KB gzipped", f"{size / 1024:.1f} KB "
                f"(.wasm {wasm.stat().st_size / 1024:.0f} KB, .js {js.stat().st_size / 1024:.0f} KB raw)",
                "build-web/site/vrtulnik.wasm + vrtulnik.js, gzip -9", size <= 100 * 1024)]
    if not playwright.exists() or shutil.which("node") is None or not pathlib.Path("/usr/bin/chromium").exists():
        rows.append(Row("browser first frame, pauses", "<= 300 ms; overshoot mean <= 1 ms",
                        "not measured (no Chromium or playwright-core: make test installs them)", "", False))
        return rows
    site = web
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", str(site),
                               str(port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        import urllib.request
        for _ in range(100):
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{port}/index.html", timeout=1)
                break
            except OSError:
                time.sleep(0.1)
        r = subprocess.run(["node", str(ROOT / "bench" / "web_bench.mjs"), f"http://127.0.0.1:{port}/", str(seconds)],
                           capture_output=True, text=True, timeout=300)
    finally:
        server.terminate()
        server.wait()
    m = re.search(r"first_frame_ms (\S+) overshoot_mean_ms (\S+) pauses (\d+)", r.stdout)
    if not m:
        rows.append(Row("browser first frame, pauses", "<= 300 ms; overshoot mean <= 1 ms",
                        "not measured (the harness failed)", (r.stderr or r.stdout)[-200:].replace("\n", " "), False))
        return rows
    first, over = float(m.group(1)), float(m.group(2))
    rows.append(Row("browser first frame", "<= 300 ms after navigation", f"{first:.0f} ms",
                    "headless Chromium (Debian's) via playwright-core, page firstDrawMs, median of 5 loads",
                    first <= 300))
    rows.append(Row("browser pause precision", "Delay overshoot mean <= 1 ms", f"{over:.2f} ms ({m.group(3)} pauses)",
                    f"the same page on the real clock for {seconds} s: frame-record intervals less five pauses",
                    over <= 1.0))
    return rows


# --- output ---------------------------------------------------------------------------------------------

def project_version():
    return re.search(r"project\(vrtulnik VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)


def windows_rows(windows, tmp, pairs):
    """The Windows packages' sizes, and the start-up of a headless run under Wine against a hello-world built the
    same way (MinGW-w64 g++ -O2, the static runtime) and run in the same started prefix."""
    from vrtulnik_test import wine
    rows = []
    name = f"vrtulnik-{project_version()}-win64"
    for figure, file in (("Windows installer size", f"{name}-setup.exe"), ("Windows zip size", f"{name}.zip")):
        path = windows / file
        measured = f"{path.stat().st_size / 1024 / 1024:.2f} MB ({path.stat().st_size:,} bytes)" if path.exists() \
            else "not measured (make windows-package)"
        rows.append(Row(figure, "(no goal)", measured, f"build-windows/{file} from `make windows-package`: the two "
                        "programs and the module stripped, README, LICENSE and the libraries' licences", None))
    if wine.missing_tools():
        rows.append(Row("start-up, headless, under Wine", "<= 2.5x a trivial program's under Wine",
                        "not measured (no wine64)", "", False))
        return rows
    source = tmp / "hello.cpp"
    source.write_text('#include <iostream>\n\nint main() {\n    std::cout << "Hello, world!\\n";\n}\n')
    hello = tmp / "hello.exe"
    subprocess.run(["x86_64-w64-mingw32-g++-posix", "-O2", "-static", "-o", str(hello), str(source)], check=True)
    with wine.WinePrefix(str(tmp), "wine-bench") as prefix:
        saved = dict(os.environ)
        os.environ.update(prefix.env)
        try:
            one = prefix.command(windows / "vrtulnik.exe", "--headless", "--frames", "1", "--seed", "1")
            t_hello, t_one = paired_medians(prefix.command(hello), one, pairs)
        finally:
            os.environ.clear()
            os.environ.update(saved)
    ratio = t_one / t_hello
    rows.append(Row("start-up, headless, under Wine", "<= 2.5x a trivial program's under Wine",
                    f"{ratio:.2f}x ({t_one / 1e6:.1f} ms against {t_hello / 1e6:.1f} ms)",
                    "exec to exit of `wine64 vrtulnik.exe --headless --frames 1 --seed 1` and of a hello-world "
                    "(std::cout) built with x86_64-w64-mingw32-g++-posix -O2 -static, in one prefix with its server "
                    f"kept running, {pairs} pairs run alternately, ratio of the medians", ratio <= 2.5))
    return rows


def table(rows):
    lines = ["| figure | goal | measured | met | how measured |", "|---|---|---|---|---|"]
    for r in rows:
        met = "-" if r.met is None else ("yes" if r.met else "NO")
        lines.append(f"| {r.figure} | {r.goal} | {r.measured} | {met} | {r.how} |")
    return "\n".join(lines)


def machine():
    model = "unknown"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    try:
        load = open("/proc/loadavg").read().split()[0]
    except OSError:
        load = "unknown"
    return f"{os.cpu_count()} cores (nproc), {model}, load average {load} at the end"


def write_doc(path, text):
    begin, end = "<!-- bench table begin -->", "<!-- bench table end -->"
    doc = path.read_text() if path.exists() else f"{begin}\n{end}\n"
    if begin not in doc:
        doc += f"\n{begin}\n{end}\n"
    head, rest = doc.split(begin, 1)
    _, tail = rest.split(end, 1)
    path.write_text(f"{head}{begin}\n{text}\n{end}{tail}")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--release", default=str(ROOT / "build-release"))
    p.add_argument("--count", default=str(ROOT / "build-bench-count"))
    p.add_argument("--doc")
    p.add_argument("--quick", action="store_true")
    p.add_argument("--windows", default=str(ROOT / "build-windows"))
    p.add_argument("--only", choices=["headless", "footprint", "clips", "verify", "seeks", "scores", "window", "browser",
                                      "windows"])
    a = p.parse_args()
    release, count = pathlib.Path(a.release), pathlib.Path(a.count)
    repeats = 2 if a.quick else 5
    pairs = 40 if a.quick else STARTUP_PAIRS
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        if a.only in (None, "headless"):
            rows += headless_rows(release, count, tmp, repeats, pairs)
            rows += micro_rows(release)
        if a.only in (None, "headless", "seeks"):
            rows += seek_rows(release, tmp)
        if a.only in ("footprint", "clips", "verify"):
            script = tmp / "busy.script"
            script.write_text(busy_game.script_text(busy_game.DETOURS))
            if a.only == "footprint":
                rows += footprint_rows(release, tmp, script, repeats, pairs)
            elif a.only == "verify":
                rows += verify_rows(release, tmp, script, repeats)
            else:
                rows += clip_rows(release, tmp, script, repeats)
        if a.only in (None, "scores"):
            rows += scores_rows(release, tmp, 2 if a.quick else 3)
        if a.only in (None, "window"):
            try:
                rows += window_rows(release, tmp, 5 if a.quick else WINDOW_SECONDS, 3 if a.quick else 9)
            except RuntimeError as e:
                rows.append(Row("window figures", "see docs/performance.md", f"not measured ({e})", "Xvfb", False))
        if a.only in (None, "browser"):
            rows += browser_rows(tmp, 4 if a.quick else 15)
        # The Windows rows only where the Windows build has been made (make windows-package).
        if a.only in (None, "windows") and (pathlib.Path(a.windows) / "vrtulnik.exe").exists():
            rows += windows_rows(pathlib.Path(a.windows), tmp, 20 if a.quick else STARTUP_PAIRS)
    text = table(rows)
    stamp = datetime.date.today().isoformat()
    print(text)
    print(f"\nmachine: {machine()}; {stamp}")
    if a.doc:
        write_doc(pathlib.Path(a.doc), f"{text}\n\nMachine: {machine()}. Measured {stamp}.")


if __name__ == "__main__":
    main()
