#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the build refuses includes that cross the layers, and SDL stays in the window's module.
# $1 is the program inside its build folder.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exec python3 "$here/test_layers.py" "$root" "$program"
