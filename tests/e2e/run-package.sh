#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: made as `make package` makes it, checked by lintian and the validators, installed and
# removed with dpkg (as root); the program given as $1 names the build it is made beside.
set -euo pipefail
exec python3 "$(dirname "$0")/test_package.py" "$1"
