#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: --verify against references that cannot be read, a signal-ended game replayed, a long reference
# in flat memory and a shot past the end, against the program $1.
exec python3 "$(dirname "$0")/verify.py" "$1"
