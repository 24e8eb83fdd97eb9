#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real-window suite: its own X server and window manager, the program given as $1; the groups to run
# (test_window.py's classes) follow it, all of them when none is named.
set -euo pipefail
exec python3 "$(dirname "$0")/test_window.py" "$@"
