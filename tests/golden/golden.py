#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Golden games: whole scripted games pinned to their trace.

    golden.py check BINARY        run every game and compare it with its .expected file
    golden.py regenerate BINARY   rewrite the .expected files (a deliberate, reviewed step)

For each NAME.script the game runs headless; NAME.expected holds the full trace records of a few
frames (screen hashes included), the last frame, the report and the exit record.
"""
import json
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
PINNED_FRAMES = {1, 2, 3, 10, 25, 50, 100, 200, 500, 1000, 2000, 5000}


def run(binary, script):
    with tempfile.TemporaryDirectory() as tmp:
        trace = pathlib.Path(tmp) / "trace.jsonl"
        proc = subprocess.run([binary, "--headless", "--script", str(script), "--trace", str(trace)],
                              capture_output=True, text=True, timeout=600)
        records = [line for line in trace.read_text().splitlines() if line]
    return proc, records


def pinned(records):
    frames = [r for r in records if json.loads(r)["event"] == "frame"]
    keep = [r for r in frames if json.loads(r)["frame"] in PINNED_FRAMES]
    if frames and frames[-1] not in keep:
        keep.append(frames[-1])
    return [records[0]] + keep + [r for r in records if json.loads(r)["event"] in ("report", "exit")]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "regenerate"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, binary = sys.argv[1], sys.argv[2]
    scripts = sorted(HERE.glob("*.script"))
    if not scripts:
        print("golden: no games found", file=sys.stderr)
        return 1
    failed = 0
    for script in scripts:
        proc, records = run(binary, script)
        expected_path = script.with_suffix(".expected")
        got = pinned(records)
        if mode == "regenerate":
            expected_path.write_text("\n".join(got) + "\n")
            print(f"golden: wrote {expected_path.name} ({len(records) - 3} frames)")
            continue
        want = [line for line in expected_path.read_text().splitlines() if line]
        problem = None
        if proc.returncode != json.loads(want[-1])["code"]:
            problem = f"exit code {proc.returncode}, expected {json.loads(want[-1])['code']}"
        else:
            for w, g in zip(want, got):
                if w != g:
                    wj, gj = json.loads(w), json.loads(g)
                    where = f"frame {wj.get('frame')}" if wj["event"] == "frame" else wj["event"]
                    diff = [k for k in wj if wj.get(k) != gj.get(k)]
                    problem = f"{where}: {', '.join(diff)} differ: expected {w[:300]} got {g[:300]}"
                    break
            if problem is None and len(want) != len(got):
                problem = f"{len(got)} pinned records, expected {len(want)}"
        if problem:
            failed += 1
            print(f"golden: {script.stem}: FAILED: {problem}")
        else:
            print(f"golden: {script.stem}: ok ({len(records) - 3} frames)")
    if mode == "check":
        print(f"{len(scripts) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
