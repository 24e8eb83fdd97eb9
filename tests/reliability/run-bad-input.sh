#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the table of bad command lines, scripts and output places against the program given as $1.
exec python3 "$(dirname "$0")/bad_input.py" "$1"
