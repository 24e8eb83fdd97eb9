#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: kept games in real windows under Xvfb (kept, resumed, taken over); $1 is the program.
exec python3 "$(dirname "$0")/kept_games.py" "$1"
