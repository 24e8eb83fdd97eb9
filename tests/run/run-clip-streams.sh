#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: a clip's progress on a terminal and none elsewhere, and a clip on the standard output, against
# the program given as $1.
exec python3 "$(dirname "$0")/outputs/clip_streams.py" "$1"
