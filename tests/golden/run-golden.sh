#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the golden games against the program given as $1.
exec python3 "$(dirname "$0")/golden.py" check "$1"
