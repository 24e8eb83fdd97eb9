# SPDX-License-Identifier: MIT
"""Waiting for something a real window or process shows, with a deadline."""
import time


def waiter(fail, interval=0.05):
    """A wait_for(what, probe, timeout=60) that returns probe()'s first true result, asked every interval
    seconds, and calls fail("gave up waiting for WHAT") at the deadline."""

    def wait_for(what, probe, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            result = probe()
            if result:
                return result
            if time.monotonic() > deadline:
                fail(f"gave up waiting for {what}")
            time.sleep(interval)

    return wait_for
