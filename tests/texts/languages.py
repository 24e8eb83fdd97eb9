#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program in both languages: a bad option, a bad value, a bad script, a missing file, a clash between
the command line and a recording, and --help and --version, each run in English and in Czech, chosen by the
locale's variables and by --language. Every line is in the one language asked for: no word of the other
appears in it, and the two languages' lines differ. The contract's lines stay as they are in both: the
trace, a recording's comment lines and --info's keys.

    languages.py BINARY
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "py"))
from vrtulnik_test.run_env import headless_env, in_language  # noqa: E402

# Words only the one language has (as whole words, in any case); the options' own names (--headless,
# --no-pause-when-away) are the command line's, the same in both, and are left out before looking.
ENGLISH = re.compile(r"\b(the|and|is|not|cannot|unknown|option|options|usage|file|game|window|line|"
                     r"see|given|differs|from|after|controls|exit)\b", re.I)
CZECH = re.compile(r"\b(neni|nelze|neznama|volba|volby|soubor|hra|hru|okno|okne|viz|pouziti|radek|radku|"
                   r"zaznam|seminko|seminka|ovladani|prikazovy|skoncit|zadano|lisi)\b", re.I)
OPTION = re.compile(r"--[a-z][a-z-]*")


def fail(message):
    print(f"languages: FAILED: {message}")
    sys.exit(1)


def words_of(text):
    """text without the options' names, the program's name and the files' paths, which no language owns."""
    text = OPTION.sub(" ", text)
    text = re.sub(r"\S*/\S*", " ", text)
    return text.replace("vrtulnik", " ")


def run(binary, args, env, cwd):
    return subprocess.run([binary, *args], env=env, cwd=cwd, capture_output=True, text=True, timeout=60)


def main(binary):
    with tempfile.TemporaryDirectory() as d:
        bad_script = os.path.join(d, "bad.script")
        with open(bad_script, "w") as f:
            f.write("seed 5\n# a comment\n100 move 10 10\nREADME time\n")
        recording = os.path.join(d, "game.rec")
        made = run(binary, ["--headless", "--seed", "9", "--frames", "3", "--record", recording],
                   in_language(headless_env(), "cs"), d)
        if made.returncode != 0:
            fail(f"the recording was not made: {made.stderr}")
        cases = [
            ("unknown option", ["--bogus"], 2, "stderr"),
            ("bad value", ["--adapter", "cga"], 2, "stderr"),
            ("bad number", ["--seed", "x"], 2, "stderr"),
            ("bad script", ["--headless", "--script", bad_script], 2, "stderr"),
            ("missing script", ["--headless", "--script", os.path.join(d, "none")], 2, "stderr"),
            ("clash with a recording", ["--headless", "--script", recording, "--seed", "1"], 2, "stderr"),
            ("window option headless", ["--headless", "--scale", "2"], 2, "stderr"),
            ("help", ["--help"], 0, "stdout"),
            ("version", ["--version"], 0, "stdout"),
        ]
        # The language as the locale asks for it, and as --language does over a locale of the other one.
        ways = {
            "en": [("LANG=C", in_language(headless_env(), "en"), []),
                   ("--language en over cs_CZ", in_language(headless_env(), "cs"), ["--language", "en"])],
            "cs": [("LANG=cs_CZ.UTF-8", in_language(headless_env(), "cs"), []),
                   ("LANGUAGE=cs over C", dict(in_language(headless_env(), "en"), LANGUAGE="cs"), []),
                   ("--language=cs over C", in_language(headless_env(), "en"), ["--language=cs"])],
        }
        for name, args, code, stream in cases:
            said = {}
            for language, variants in ways.items():
                for how, env, extra in variants:
                    r = run(binary, extra + args, env, d)
                    text = getattr(r, stream)
                    where = f"{name}, {how}"
                    if r.returncode != code:
                        fail(f"{where}: exit {r.returncode}, not {code}: {r.stderr}")
                    if not text.strip():
                        fail(f"{where}: nothing on {stream}")
                    if stream == "stderr" and (r.stdout or len(text.splitlines()) != 1):
                        fail(f"{where}: not one line on stderr and nothing on stdout: {r.stdout!r} {text!r}")
                    other = CZECH if language == "en" else ENGLISH
                    found = other.findall(words_of(text))
                    if found:
                        fail(f"{where}: the other language's words {found} in {text!r}")
                    if said.setdefault(language, text) != text:
                        fail(f"{where}: {text!r} differs from {said[language]!r}, the same language asked otherwise")
            if name != "version" and said["en"] == said["cs"]:
                fail(f"{name}: the same text in both languages: {said['en']!r}")
            print(f"languages: {name}: en {said['en'].splitlines()[0]!r}, cs {said['cs'].splitlines()[0]!r}")

        # The contract's lines are the same bytes in both: the trace and the recording's comments and keys.
        outputs = {}
        for language in ("en", "cs"):
            # The same names in a folder of each language's own, as the recording's command line names them.
            here = os.path.join(d, language)
            os.mkdir(here)
            r = run(binary, ["--headless", "--script", recording, "--trace", "trace.jsonl", "--record", "again.rec"],
                    in_language(headless_env(), language), here)
            if r.returncode != 0:
                fail(f"replay in {language}: {r.stderr}")
            info = run(binary, ["--info", "again.rec"], in_language(headless_env(), language), here)
            with open(os.path.join(here, "trace.jsonl")) as t, open(os.path.join(here, "again.rec")) as a:
                outputs[language] = (t.read(), [line for line in a if not line.startswith("# date")],
                                     [line.split(":")[0] for line in info.stdout.splitlines()])
        if outputs["en"] != outputs["cs"]:
            fail("the trace, the recording or --info's keys differ between the languages")
        print("languages: the trace, the recording and --info's keys are the same in both languages")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]))
