#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The determinism checker's own tests: its games are the same for a seed, hold every kind of input a
script has and are accepted by the program; its comparison names the first frame where traces part.

VRTULNIK_BINARY, when set, is the program the generated games and the whole checker are run with.
"""
import contextlib
import io
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import compare  # noqa: E402
import generate  # noqa: E402
import statcheck  # noqa: E402

BINARY = os.environ.get("VRTULNIK_BINARY")
SAMPLE_SEED = 20240611
SAMPLE_GAMES = 300

# Four frames of an EGA game with a shot fired: a real trace, as the reference of the comparisons below.
TRACE = """\
{"event":"start","adapter":"ega","GetMaxX":639,"GetMaxY":349,"seed":3,"FieldTop":50,"FieldBottom":299,"SeaTop":246,"ShipSpan":47,"BirdTop":56,"BirdSpan":190,"HeliMinY":59,"HeliMaxY":240,"FrameDelay":55}
{"event":"frame","frame":1,"time":275,"MouseX":200,"MouseY":150,"MouseButtons":0,"MouseEvent":1,"Key":39,"FrameDelay":55,"HitCount":0,"EnemyCount":0,"ShotCount":0,"LivesShown":3,"HitsShown":0,"Helicopters":[[200,150,1],[40,30,1],[70,30,1]],"Bombs":[],"Shots":[],"Ships":[],"Rockets":[],"Birds":[],"screen":"3f7e3a1b0c2d4e5f"}
{"event":"frame","frame":2,"time":550,"MouseX":200,"MouseY":150,"MouseButtons":0,"MouseEvent":16,"Key":39,"FrameDelay":55,"HitCount":0,"EnemyCount":0,"ShotCount":1,"LivesShown":3,"HitsShown":0,"Helicopters":[[200,150,1],[40,30,1],[70,30,1]],"Bombs":[],"Shots":[[173,150,1]],"Ships":[],"Rockets":[],"Birds":[],"screen":"0123456789abcdef"}
{"event":"frame","frame":3,"time":825,"MouseX":200,"MouseY":150,"MouseButtons":0,"MouseEvent":16,"Key":39,"FrameDelay":55,"HitCount":0,"EnemyCount":0,"ShotCount":1,"LivesShown":3,"HitsShown":0,"Helicopters":[[200,150,1],[40,30,1],[70,30,1]],"Bombs":[],"Shots":[[163,150,1]],"Ships":[],"Rockets":[],"Birds":[],"screen":"fedcba9876543210"}
{"event":"frame","frame":4,"time":1100,"MouseX":200,"MouseY":150,"MouseButtons":0,"MouseEvent":16,"Key":39,"FrameDelay":55,"HitCount":0,"EnemyCount":0,"ShotCount":1,"LivesShown":3,"HitsShown":0,"Helicopters":[[200,150,1],[40,30,1],[70,30,1]],"Bombs":[],"Shots":[[153,150,1]],"Ships":[],"Rockets":[],"Birds":[],"screen":"00112233445566ff"}
{"event":"report","EnemyRate":0,"ShotRate":0,"HitCount":0,"EnemyCount":0,"ShotCount":1,"Lives":3,"screen":"a9cf9ae8f0a5dffe"}
{"event":"exit","code":0}
"""


def sample():
    return [generate.make_game(SAMPLE_SEED, n) for n in range(1, SAMPLE_GAMES + 1)]


def events_of(game):
    """The (time, words) of each event line of a game's script."""
    out = []
    for line in game.text.splitlines():
        words = line.split("#", 1)[0].split()
        if words and words[0] not in ("seed", "adapter"):
            out.append((int(words[0]), words[1:]))
    return out


class GeneratorTest(unittest.TestCase):
    def test_a_seed_makes_the_same_games_and_another_seed_others(self):
        first = [generate.make_game(7, n) for n in range(1, 40)]
        again = [generate.make_game(7, n) for n in range(1, 40)]
        other = [generate.make_game(8, n) for n in range(1, 40)]
        self.assertEqual(first, again)
        self.assertEqual(len({g.text for g in first}), len(first), "two games of one run are the same")
        self.assertFalse({g.text for g in first} & {g.text for g in other})

    def test_the_sample_holds_every_kind_of_input(self):
        games = sample()
        seen = set()
        for game in games:
            text = game.text
            seen.add(("kind", game.kind))
            seen.add(("ending", game.ending))
            for option in ("--seed", "--adapter", "--frames"):
                if option in game.args:
                    seen.add(("option", option, game.args[game.args.index(option) + 1]
                              if option == "--adapter" else ""))
            if "\r\n" in text:
                seen.add(("crlf",))
            if text.startswith("# vrtulnik recording\n") or text.startswith("# vrtulnik recording\r\n"):
                self.assertTrue(text.rstrip().endswith("# end of recording"), game.name)
                seen.add(("recording",))
            if "\t" in text:
                seen.add(("tab",))
            if re.search(r"^\s*$", text, re.M):
                seen.add(("blank line",))
            if re.search(r"\S\s+#", text):
                seen.add(("trailing comment",))
            for header in re.findall(r"^(seed|adapter) (\S+)", text, re.M):
                seen.add(("header", header[0], header[1] if header[0] == "adapter" else ""))
                if header[0] == "seed" and int(header[1]) > generate.MAX_NARROW_SEED:
                    seen.add(("wide seed",))
            times = [t for t, _ in events_of(game)]
            self.assertEqual(times, sorted(times), f"game {game.name}: time goes back")
            if len(set(times)) < len(times):
                seen.add(("same time",))
            for time, words in events_of(game):
                if time == generate.MAX_TIME:
                    seen.add(("last time",))
                name = words[0]
                if name == "move":
                    seen.add(("move", "far" if int(words[1]) > 32767 else "near"))
                elif name in ("down", "up"):
                    seen.add((name, words[1]))
                elif name == "key":
                    if words[1] in ("char", "scan"):
                        seen.add(("key", words[1]))
                    elif words[1] in generate.NAMED_KEYS:
                        seen.add(("key", words[1]))
                    else:
                        self.assertEqual(len(words[1]), 1, f"game {game.name}: key {words[1]}")
                        seen.add(("key", "plain"))
                else:
                    self.assertEqual(words, ["quit"], f"game {game.name}")
                    seen.add(("quit",))
        wanted = {("kind", k[0]) for k in generate.KINDS} | {("ending", e[0]) for e in generate.ENDINGS}
        wanted |= {("option", "--seed", ""), ("option", "--frames", ""), ("option", "--adapter", "vga"),
                   ("option", "--adapter", "ega"), ("header", "seed", ""), ("header", "adapter", "vga"),
                   ("header", "adapter", "ega"), ("wide seed",), ("crlf",), ("recording",), ("tab",),
                   ("blank line",), ("trailing comment",), ("same time",), ("last time",), ("quit",),
                   ("move", "far"), ("move", "near"), ("key", "char"), ("key", "scan"), ("key", "plain")}
        wanted |= {(updown, b) for updown in ("down", "up") for b in generate.BUTTONS}
        wanted |= {("key", k) for k in generate.NAMED_KEYS}
        self.assertEqual(wanted - seen, set())

    def test_games_without_a_cut_take_few_keys_that_speed_the_game_up(self):
        # FrameDelay falls by 2 a key: without --frames a game that took many would run far more frames
        # than its script's time suggests.
        for game in sample():
            if "--frames" in game.args:
                continue
            faster = sum(1 for _, w in events_of(game) if w[0] == "key" and " ".join(w[1:]) in generate.FASTER_KEYS)
            self.assertLessEqual(faster, generate.FASTER_BUDGET, game.name)

    @unittest.skipUnless(BINARY, "VRTULNIK_BINARY is not set")
    def test_the_program_accepts_every_game_of_the_sample(self):
        # The script is read whole before the first frame, so a cut after one frame checks it all.
        with tempfile.TemporaryDirectory() as folder:
            for game in sample():
                path = pathlib.Path(folder) / "game.script"
                path.write_bytes(game.text.encode())
                args = list(game.args)
                if "--frames" in args:
                    del args[args.index("--frames"):args.index("--frames") + 2]
                done = subprocess.run([BINARY, "--headless", "--script", str(path), "--frames", "1"] + args,
                                      capture_output=True, text=True)
                self.assertEqual((done.returncode, done.stderr), (0, ""), f"game {game.name}")


class CompareTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.reference = self.write("reference.jsonl", TRACE)

    def write(self, name, text):
        path = pathlib.Path(self.folder.name) / name
        path.write_text(text, encoding="utf-8", newline="")
        return path

    def test_the_first_difference_is_named_by_frame_and_field(self):
        lines = TRACE.splitlines(keepends=True)
        cases = [
            # (what changed, other trace, line, where, field, expected, got); without a field, expected and
            # got are what the two excerpts must show
            ("a screen", TRACE.replace("fedcba9876543210", "fedcba9876543211"),
             4, "frame 3", "screen", "fedcba9876543210", "fedcba9876543211"),
            ("two frames, the first named", TRACE.replace("[163,150,1]", "[163,151,1]").replace(
                "00112233445566ff", "00112233445566fe"), 4, "frame 3", "Shots", "[[163,150,1]]", "[[163,151,1]]"),
            ("a cut after frame 2", "".join(lines[:3]), 4, "frame 3", "", '{"event":"frame","frame":3,', "no more lines"),
            ("a longer trace", TRACE + '{"event":"exit","code":0}\n', 8, "the exit record after frame 4", "",
             "no more lines", '{"event":"exit","code":0}'),
            ("the exit code", TRACE.replace('"code":0', '"code":3'), 7, "the exit record after frame 4", "code",
             "0", "3"),
            ("the report", TRACE.replace('"Lives":3', '"Lives":2'), 6, "the report record after frame 4",
             "Lives", "3", "2"),
            ("the start record", TRACE.replace('"seed":3', '"seed":4'), 1, "the start record", "seed", "3", "4"),
            ("a field missing", TRACE.replace(',"Birds":[]', "", 1), 2, "frame 1", "Birds", "[]", "nothing"),
            ("the spelling only", TRACE.replace('"MouseX":200,', '"MouseX": 200,', 1), 2, "frame 1", "",
             '"MouseX":200,', '"MouseX": 200,'),
            ("a line end", "".join(lines[:2] + [lines[2].replace("\n", "\r\n")] + lines[3:]), 3, "frame 2", "",
             '"screen":"0123456789abcdef"}', '"screen":"0123456789abcdef"}\r'),
            ("a line that is no record", TRACE.replace('{"event":"report"', '{"event":"report"]', 1), 6,
             "the report record after frame 4", "", '"report","EnemyRate"', '"report"],"EnemyRate"'),
        ]
        for what, text, line, where, field, expected, got in cases:
            with self.subTest(what):
                other = self.write("other.jsonl", text)
                found = compare.first_difference(self.reference, other)
                if field:
                    self.assertEqual(found, compare.Difference(line, where, field, expected, got))
                else:
                    self.assertEqual((found.line, found.where, found.field), (line, where, ""))
                    self.assertIn(expected, found.expected)
                    self.assertIn(got, found.got)
                self.assertNotEqual(compare.digest(self.reference)[0], compare.digest(other)[0])

    def test_the_same_trace_has_no_difference(self):
        other = self.write("other.jsonl", TRACE)
        self.assertIsNone(compare.first_difference(self.reference, other))
        self.assertEqual(compare.digest(self.reference), compare.digest(other))
        self.assertEqual(compare.digest(self.reference)[1], 7)

    def test_the_command_line_prints_the_difference_and_fails(self):
        other = self.write("other.jsonl", TRACE.replace("0123456789abcdef", "0123456789abcdee"))
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            self.assertEqual(compare.main(["compare.py", str(self.reference), str(other)]), 1)
        self.assertIn("frame 2 (line 3): screen:", out.getvalue())
        with contextlib.redirect_stdout(out):
            self.assertEqual(compare.main(["compare.py", str(self.reference), str(self.reference)]), 0)


@unittest.skipUnless(BINARY, "VRTULNIK_BINARY is not set")
class CheckerTest(unittest.TestCase):
    def run_checker(self, *builds):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            code = statcheck.main(["--seed", "5", "--games", "4", "--jobs", "2", "--work", folder.name] + list(builds))
        return code, out.getvalue(), pathlib.Path(folder.name)

    def test_two_runs_of_one_build_agree(self):
        code, out, work = self.run_checker(f"one={BINARY}", f"two={BINARY}")
        self.assertEqual(code, 0, out)
        self.assertIn("all 4 games identical", out)
        self.assertFalse((work / "games").exists())

    def test_a_build_that_draws_one_frame_differently_is_named_with_the_frame(self):
        skewed = f"skewed={sys.executable} {HERE / 'fixtures' / 'skewed_build.py'} {BINARY}"
        code, out, work = self.run_checker(f"player={BINARY}", skewed)
        self.assertEqual(code, 1, out)
        for n in range(1, 5):
            self.assertIn(f"game {n} differs (seed 5)", out)
            self.assertTrue((work / "games" / f"{n:04d}.script").exists())
        self.assertEqual(out.count("skewed differs from player at frame 2 (line 3): screen: player "), 4, out)
        self.assertIn("FAILED: 4 of 4 games differ (seed 5): 1, 2, 3, 4", out)

    def test_a_build_that_dies_once_without_a_word_is_played_again_and_one_that_always_does_differs(self):
        once = f"once={sys.executable} {HERE / 'fixtures' / 'silent_once_build.py'} {BINARY}"
        code, out, _ = self.run_checker(f"player={BINARY}", once)
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count("once ended with exit 1 and no message; played again"), 4, out)
        always = f"always={sys.executable} -c \"import sys; sys.exit(0 if '--version' in sys.argv else 1)\""
        code, out, _ = self.run_checker(f"player={BINARY}", always)
        self.assertEqual(code, 1, out)
        self.assertIn("always ended differently: exit 1", out)

    def test_a_game_the_reference_refuses_stops_the_run(self):
        # A program that refuses every script stands for a generator whose games are not valid.
        refusing = f"refusing={sys.executable} -c \"import sys; sys.exit(2 if '--script' in sys.argv else 0)\""
        code, out, _ = self.run_checker(refusing, f"player={BINARY}")
        self.assertEqual(code, 2, out)
        self.assertIn("generator fault", out)

    def test_a_build_that_cannot_start_is_a_fault_before_any_game(self):
        code, out, _ = self.run_checker(f"player={BINARY}", "missing=/nonexistent/vrtulnik")
        self.assertEqual(code, 2, out)
        self.assertIn("missing (/nonexistent/vrtulnik) does not run", out)


if __name__ == "__main__":
    unittest.main()
