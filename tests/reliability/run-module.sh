#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the window module's check, a table of bad modules against the program given as $1.
exec python3 "$(dirname "$0")/module.py" "$1"
