# SPDX-License-Identifier: MIT
"""The environments the suites start the program in."""
import os

# Game time in a window runs this many times faster than the real clock when the variable is set: for checks
# of the window's mechanics, which prove nothing about the real clock and need not wait for it.
CLOCK_RATE_VARIABLE = "VRTULNIK_TEST_CLOCK_RATE"
FAST_CLOCK_RATE = 16


def headless_env():
    """The caller's environment without a display: a run that must not find one."""
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def with_clock_rate(env, rate):
    """env with the window's game clock rate set to rate, or without one (the real clock) when rate is None."""
    env = dict(env)
    env.pop(CLOCK_RATE_VARIABLE, None)
    if rate is not None:
        env[CLOCK_RATE_VARIABLE] = str(rate)
    return env
