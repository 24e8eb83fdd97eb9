#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Plays the same generated games on several builds and requires every trace to be the same bytes.

    statcheck.py [--seed S] [--games N] [--jobs J] [--work DIR] NAME=COMMAND...

The first build is the reference. Each game is played headless on every build, with its script and
options and a trace (screen hashes included); the traces must be identical byte for byte, and so must
the exit codes and the standard output. Games run in parallel, one job a game. Without --seed a fresh
seed is taken and printed first, so that a failing run can be repeated with it. A game the reference
refuses is a fault of the generator and stops the run. For a game that differs the report names its
number and the run's seed, keeps its script and traces in DIR/games/, and names the builds that differ
and the first frame at which they do. A build whose process ends with a failing code and says nothing (one
the system could not start or keep: Wine's loader, now and then, under load) plays that game once more, and
the run says so. Exit 0 when every game agreed, 1 when one differed, 2 on a fault.
"""
import argparse
import concurrent.futures
import dataclasses
import os
import pathlib
import secrets
import shlex
import shutil
import subprocess
import sys
import threading

# The checker runs from the source tree, which it leaves as it found it.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import compare  # noqa: E402
import generate  # noqa: E402

# A game of 40,000 frames takes some seconds on the slowest build; one that takes this long hangs.
TIMEOUT_S = 900
# After this many differing games the rest are not started: one broken build would fail them all.
MAX_FAILURES = 10


class GeneratorFault(Exception):
    """A game the reference refused or could not play: the generator, not a build, is wrong."""


@dataclasses.dataclass
class Build:
    name: str
    command: list


@dataclasses.dataclass
class Played:
    build: Build
    code: int
    stdout: bytes
    stderr: bytes
    trace: pathlib.Path


def parse_seed(text):
    try:
        seed = int(text, 10)
    except ValueError:
        seed = -1
    if not 0 <= seed <= generate.MASK64:
        raise argparse.ArgumentTypeError(f"'{text}' is not a seed (0 to {generate.MASK64})")
    return seed


def parse_count(text):
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"'{text}' is not a number from 1")
    return int(text)


def parse_build(text):
    name, sep, command = text.partition("=")
    if not sep or not name or not command.strip():
        raise argparse.ArgumentTypeError(f"'{text}' is not NAME=COMMAND")
    return Build(name, shlex.split(command))


def can_run(build):
    """Empty when the build's program starts and answers --version, else why not."""
    try:
        done = subprocess.run(build.command + ["--version"], stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        return str(error)
    return "" if done.returncode == 0 else f"--version: exit {done.returncode}: {done.stderr.decode(errors='replace').strip()}"


def play(build, game, folder):
    trace = folder / f"{game.name}.{build.name}.jsonl"
    command = build.command + ["--headless", "--script", str(folder / f"{game.name}.script"),
                               "--trace", str(trace)] + game.args
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        return Played(build, -1, b"", f"did not end within {TIMEOUT_S} s".encode(), trace)
    return Played(build, done.returncode, done.stdout, done.stderr, trace)


def how_it_ended(played):
    text = played.stderr.decode(errors="replace").strip()
    return f"exit {played.code}" + (f": {text}" if text else "")


def played_to_a_word(build, game, folder):
    """Plays game on build; a process that ended with a failing code and said nothing (one the system could
    not start or keep, as Wine's loader now and then under load) is played once more, and that is said.
    The program itself says why whenever it fails, so a failure with its message is never played again."""
    played = play(build, game, folder)
    if played.code in (0, -1) or played.stderr:
        return played
    print(f"statcheck: game {game.number}: {build.name} ended with exit {played.code} and no message; "
          "played again", file=sys.stderr, flush=True)
    played.trace.unlink(missing_ok=True)
    return play(build, game, folder)


def check_game(game, builds, folder):
    """Plays game on every build; returns (frames, None) when all agree, else (frames, report lines)."""
    reference = play(builds[0], game, folder)
    others = [played_to_a_word(build, game, folder) for build in builds[1:]]
    if reference.code != 0 or reference.stderr or not reference.trace.exists():
        raise GeneratorFault(f"game {game.number} (seed {game.run_seed}): {folder / game.name}.script "
                             f"{shlex.join(game.args)}: {reference.build.name} refused it ({how_it_ended(reference)})")
    want, lines = compare.digest(reference.trace)
    frames = max(0, lines - 3)
    problems = []
    for other in others:
        if other.code != reference.code or other.stderr or not other.trace.exists():
            problems.append(f"{other.build.name} ended differently: {how_it_ended(other)}")
            continue
        if compare.digest(other.trace)[0] != want:
            found = compare.first_difference(reference.trace, other.trace)
            problems.append(f"{other.build.name} differs from {reference.build.name} at "
                            + found.describe(reference.build.name, other.build.name))
        elif other.stdout != reference.stdout:
            problems.append(f"{other.build.name} printed other output than {reference.build.name}")
    if not problems:
        for played in [reference] + others:
            played.trace.unlink(missing_ok=True)
    return frames, problems or None


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=parse_seed, help="the run's seed (default: a fresh one, printed)")
    parser.add_argument("--games", type=parse_count, default=1000)
    parser.add_argument("--jobs", type=parse_count, default=os.cpu_count() or 1)
    parser.add_argument("--work", type=pathlib.Path, default=pathlib.Path("build-statcheck"),
                        help="where the games and the traces of differing games are kept")
    parser.add_argument("builds", nargs="+", type=parse_build, metavar="NAME=COMMAND",
                        help="the builds; the first is the reference")
    options = parser.parse_args(argv)
    if len(options.builds) < 2:
        parser.error("give at least two builds")
    for build in options.builds:
        if why := can_run(build):
            print(f"statcheck: {build.name} ({shlex.join(build.command)}) does not run: {why}", file=sys.stderr)
            return 2
    seed = options.seed if options.seed is not None else secrets.randbits(32)
    print(f"statcheck: seed {seed} (STATCHECK_SEED={seed} plays these games again)", flush=True)

    folder = options.work / "games"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    games = [generate.make_game(seed, n) for n in range(1, options.games + 1)]
    for game in games:
        (folder / f"{game.name}.script").write_bytes(game.text.encode())
    names = ", ".join(b.name for b in options.builds)
    print(f"statcheck: {len(games)} games on {names}, {options.jobs} at a time", flush=True)

    lock = threading.Lock()
    stop = threading.Event()
    state = {"done": 0, "frames": 0, "longest": 0}
    failures = []
    step = max(1, len(games) // 20)

    def run(game):
        if stop.is_set():
            return
        frames, problems = check_game(game, options.builds, folder)
        with lock:
            state["done"] += 1
            state["frames"] += frames
            state["longest"] = max(state["longest"], frames)
            if problems:
                failures.append((game, problems))
                print(f"statcheck: game {game.number} differs (seed {seed}): {folder / game.name}.script "
                      f"{shlex.join(game.args)}", flush=True)
                for line in problems:
                    print(f"  {line}", flush=True)
                if len(failures) >= MAX_FAILURES:
                    stop.set()
            if state["done"] % step == 0 or state["done"] == len(games):
                print(f"statcheck: {state['done']}/{len(games)} games, {state['frames']} frames, "
                      f"{len(failures)} differ", flush=True)

    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = [pool.submit(run, game) for game in games]
        try:
            for future in concurrent.futures.as_completed(futures):
                future.result()
        except GeneratorFault as fault:
            stop.set()
            print(f"statcheck: generator fault: {fault}", file=sys.stderr, flush=True)
            return 2

    if failures:
        print(f"statcheck: FAILED: {len(failures)} of {state['done']} games differ (seed {seed}): "
              + ", ".join(str(game.number) for game, _ in sorted(failures, key=lambda f: f[0].number)))
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    print(f"statcheck: all {len(games)} games identical on {names} ({state['frames']} frames, the longest "
          f"{state['longest']}; seed {seed})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
