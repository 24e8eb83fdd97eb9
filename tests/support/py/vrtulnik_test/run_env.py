# SPDX-License-Identifier: MIT
"""The environments the suites start the program in."""
import os

# Game time in a window runs this many times faster than the real clock when the variable is set: for checks
# of the window's mechanics, which prove nothing about the real clock and need not wait for it.
CLOCK_RATE_VARIABLE = "VRTULNIK_TEST_CLOCK_RATE"
FAST_CLOCK_RATE = 16


def headless_env():
    """The caller's environment without a display (a run that must not find one), its messages in English."""
    return in_language({k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}, "en")


def with_clock_rate(env, rate):
    """env with the window's game clock rate set to rate, or without one (the real clock) when rate is None."""
    env = dict(env)
    env.pop(CLOCK_RATE_VARIABLE, None)
    if rate is not None:
        env[CLOCK_RATE_VARIABLE] = str(rate)
    return env


# The variables the program chooses its messages' language from, in its order (the first set and not empty
# wins); a suite pins them, so that the machine's own locale cannot change what it reads.
LANGUAGE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")


def in_language(env, language):
    """env with the program's messages in language: "en" (the C locale, as a machine with none has) or "cs"."""
    env = {k: v for k, v in env.items() if k not in LANGUAGE_VARIABLES}
    env["LANG"] = "C.UTF-8" if language == "en" else "cs_CZ.UTF-8"
    return env
