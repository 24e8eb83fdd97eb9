#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the program given as $1 speaks English or Czech, never a mixture of the two.
exec python3 "$(dirname "$0")/languages.py" "$1"
