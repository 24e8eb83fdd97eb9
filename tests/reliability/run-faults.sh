#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: a full disk under every output and signals mid-game and in the report, against the program $1;
# the test classes to run follow it, all of them when none is named.
exec python3 "$(dirname "$0")/faults.py" "$@"
