#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: record a real window game under Xvfb and replay it; $1 is the program.
exec python3 "$(dirname "$0")/window_replay.py" "$1"
