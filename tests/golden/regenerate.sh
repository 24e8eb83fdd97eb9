#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rewrites the golden games' expected outcomes with the program given as $1. Review the diff.
set -euo pipefail
python3 "$(dirname "$0")/make_scripts.py"
exec python3 "$(dirname "$0")/golden.py" regenerate "$1"
