#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: a recording played in a window under Xvfb, driven by the viewer's keys; $1 is the program.
exec python3 "$(dirname "$0")/playback_keys.py" "$1"
