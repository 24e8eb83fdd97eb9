#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed files: cmake --install of the build that holds the program given as $1.
set -euo pipefail
exec python3 "$(dirname "$0")/test_install.py" "$1"
