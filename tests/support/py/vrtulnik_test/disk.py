# SPDX-License-Identifier: MIT
"""A small file system of a test's own, to fill up: a tmpfs mounted on a folder for the length of one test."""

import os
import shutil
import subprocess


def mount_small_tmpfs(test, folder, size="128k"):
    """Makes folder and mounts a tmpfs of size on it, unmounted when test ends; skips test where that
    cannot be done (it needs root and mount)."""
    if os.geteuid() != 0 or shutil.which("mount") is None:
        test.skipTest("mounting a small tmpfs needs root")
    os.mkdir(folder)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder], capture_output=True)
    if mounted.returncode != 0:
        test.skipTest("cannot mount a tmpfs here: " + mounted.stderr.decode(errors="replace").strip())
    test.addCleanup(subprocess.run, ["umount", folder], capture_output=True)
