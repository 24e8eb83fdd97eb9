#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real-window suite: its own X server and window manager, the program given as $1.
set -euo pipefail
exec python3 "$(dirname "$0")/test_window.py" "$1"
