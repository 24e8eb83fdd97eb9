#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the place of a kept game in the window's title after its report, under Xvfb; $1 is the program.
exec python3 "$(dirname "$0")/hall_of_fame_title.py" "$1"
